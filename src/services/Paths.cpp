// Paths: the resources folder bDir from which every asset path is formed.
#include "services/Paths.h"

#include "platform/Files.h"
#include "platform/System.h"
#include "services/ResourceManifest.h"

#include <cstdlib>

namespace vsm {

std::string bDir;

namespace {

std::string WithSlash(std::string dir) {
    if (dir.empty() || dir.back() != '/') dir += '/';
    return dir;
}

// The manifest marks the game's data: a folder of empty gfx, sfx and data (a build folder never
// filled, a per-user folder of the same name) is passed over for one further down the list.
bool HoldsResources(const std::string& dir) {
    for (const char* sub : {"gfx", "sfx", "data"})
        if (FileType(dir + sub) != FILETYPE_DIR) return false;
    return FileType(dir + RESOURCES_MANIFEST) == FILETYPE_FILE;
}

// dir + "/" + relative with the leading "../" steps taken off dir, so the path names the folder
// plainly ("/opt/game/share/vessamoor/", not "/opt/game/bin/../share/vessamoor/").
std::string FolderFrom(std::string dir, std::string relative) {
    while (relative.rfind("../", 0) == 0 || relative == "..") {
        dir = ExtractDir(dir);
        relative.erase(0, relative.size() > 2 ? 3 : 2);
    }
    return WithSlash(dir + "/" + relative);
}

} // namespace

std::string InstalledDataFrom(const std::string& appFile) {
    return StripDir(ExtractDir(appFile)) == "games" ? "../share/games/vessamoor" : "../share/vessamoor";
}

ResourcesLookup LookForResources(const std::string& appFile, const char* env) {
    ResourcesLookup lookup;
    if (env && *env) {
        lookup.places.push_back(WithSlash(env));
    } else {
        const std::string exeDir = ExtractDir(appFile);
        lookup.places.push_back(exeDir + "/resources/");
        lookup.places.push_back(FolderFrom(exeDir, InstalledDataFrom(appFile)));
    }
    for (const std::string& place : lookup.places) {
        if (HoldsResources(place)) {
            lookup.found = place;
            break;
        }
    }
    return lookup;
}

ResourcesLookup LookForOwnResources() {
    return LookForResources(AppFile(), std::getenv("VSM_RESOURCES"));
}

std::string ResourcesNotFoundMessage(const ResourcesLookup& lookup) {
    const std::string held = std::string("gfx, sfx, data and ") + RESOURCES_MANIFEST;
    if (lookup.places.size() == 1)
        return "Vessamoor cannot find its resources: the folder " + lookup.places[0] +
               " named by VSM_RESOURCES does not hold " + held +
               ".\nSet VSM_RESOURCES to the folder that holds them, or leave it unset.";
    std::string message = "Vessamoor cannot find its resources: neither " + lookup.places[0];
    for (size_t i = 1; i < lookup.places.size(); ++i)
        message += " nor " + lookup.places[i];
    return message + " holds " + held +
           ".\nReinstall the game, or set VSM_RESOURCES to the folder that holds them.";
}

std::string ResourcesFolder() {
    const ResourcesLookup lookup = LookForOwnResources();
    if (!lookup.found.empty()) return lookup.found;
    const std::string message = ResourcesNotFoundMessage(lookup);
    // Start-up tells this in a box and ends before asking; anything else that asks (a tool, a
    // test) learns it here, or a missing folder only shows as a flood of loads that fail.
    static std::string reported;
    if (message != reported) {
        Print(message);
        reported = message;
    }
    return lookup.places[0];
}

std::string GetBundleResourceURL(const std::string& file, const std::string& folder) {
    std::string path = ResourcesFolder();
    if (!folder.empty()) path += folder + "/";
    return path + file;
}

std::string BundleResourceURL(const std::string& appFile, const std::string& file,
                              const std::string& folder) {
    size_t at = appFile.find(".debug.app/");
    if (at == std::string::npos) at = appFile.find(".app/");
    // A development bundle "X.debug.app" reads the resources of "X.app" beside it.
    std::string path = at == std::string::npos ? std::string() : appFile.substr(0, at + 1);
    path += "app/Contents/Resources/";
    if (!folder.empty()) path += folder + "/";
    return path + file;
}

} // namespace vsm
