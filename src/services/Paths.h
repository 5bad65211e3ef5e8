// Paths: the resources folder bDir from which every asset path is formed.
#pragma once

#include <string>
#include <vector>

namespace vsm {

// The resources folder, ending in "/"; every asset path is bDir + "gfx/...", "sfx/..." etc.
extern std::string bDir;

// Where the resources were looked for, in order, and where they were found.
struct ResourcesLookup {
    std::vector<std::string> places; // each ending in "/"
    std::string found;               // the first place that holds the resources; "" for none
};

// The installed data folder relative to the folder of the executable at appFile:
// "../share/games/vessamoor" from a folder named "games" (the layout that keeps games apart),
// else "../share/vessamoor". The install's folders are held to this rule when the build is
// configured, so one built game serves either layout.
std::string InstalledDataFrom(const std::string& appFile);
// Looks for the resources of the executable at appFile, its real path: a place holds them when
// it holds the folders gfx, sfx and data and the manifest (RESOURCES_MANIFEST). env is the value of
// VSM_RESOURCES: when set and not empty it is the only place, since a folder named on purpose
// must not be passed over for another. Otherwise the "resources" folder beside the executable
// (a build folder), then InstalledDataFrom relative to the executable's folder (an installed
// copy, wherever its prefix was moved to).
ResourcesLookup LookForResources(const std::string& appFile, const char* env);
// LookForResources for the running executable and $VSM_RESOURCES.
ResourcesLookup LookForOwnResources();
// What the player is told when lookup found nothing: every place looked at, what a place must
// hold, and what to do (set or unset VSM_RESOURCES, reinstall).
std::string ResourcesNotFoundMessage(const ResourcesLookup& lookup);
// Returns the resources folder, ending in "/": what LookForOwnResources finds. When no place
// holds them, ResourcesNotFoundMessage goes through Print (once for the same places) and the
// first place is returned, so that the loads that fail name a path under it.
std::string ResourcesFolder();
// Returns the path of file in the resources folder, inside the subfolder folder when that is
// not empty; ResourcesFolder() + folder + "/" + file.
std::string GetBundleResourceURL(const std::string& file, const std::string& folder);
// The application-bundle form of the rule, from the executable's path appFile: the path up to
// and including the "." of the first ".debug.app/" (else of the first ".app/"; else nothing),
// then "app/Contents/Resources/", then folder + "/" when folder is not empty, then file.
std::string BundleResourceURL(const std::string& appFile, const std::string& file, const std::string& folder);

} // namespace vsm
