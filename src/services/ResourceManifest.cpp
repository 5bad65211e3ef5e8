// ResourceManifest: the list of files the build ships in the resources folder, and the check of
// a folder against it at start.
#include "services/ResourceManifest.h"

#include "platform/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace vsm {

// From CMakeLists.txt, where the build writes the manifest under this name.
const char* const RESOURCES_MANIFEST = VSM_RESOURCES_MANIFEST;

namespace {

// The manifest of a full install is tens of kilobytes; a larger file is no manifest.
constexpr int64_t kManifestBytes = int64_t(4) << 20;

// How many faulty files a message names one by one: a box with hundreds of lines helps nobody.
constexpr size_t kNamedFaults = 5;

std::string Plural(size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

std::string Why(int error) {
    if (error == ENOENT || error == ENOTDIR) return "missing";
    if (error == EISDIR) return "not a file";
    return std::string("cannot be read: ") + std::strerror(error);
}

// Fills check from the manifest's text, or says in manifestProblem why it cannot be used.
void ReadManifest(const std::string& text, ResourcesCheck& check, std::vector<std::string>& paths) {
    long long declared = -1;
    size_t start = 0, lineNo = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (declared < 0) {
            char* after = nullptr;
            if (line.rfind("files ", 0) == 0) declared = std::strtoll(line.c_str() + 6, &after, 10);
            if (declared < 0 || !after || *after != '\0') {
                check.manifestProblem = "does not start with its count of files";
                return;
            }
            continue;
        }
        if (!StaysInside(line)) {
            check.manifestProblem = "names a path outside its folder on line " + std::to_string(lineNo);
            return;
        }
        paths.push_back(line);
    }
    if (declared < 0) {
        check.manifestProblem = "is empty";
    } else if (static_cast<size_t>(declared) != paths.size()) {
        // Cut short by a copy that stopped half-way, most likely.
        check.manifestProblem =
            "counts " + std::to_string(declared) + " files but names " + std::to_string(paths.size());
    }
}

} // namespace

ResourcesCheck CheckResources(const std::string& folder) {
    ResourcesCheck check;
    check.folder = folder;
    if (!check.folder.empty() && check.folder.back() != '/') check.folder += '/';
    const std::string manifest = check.folder + RESOURCES_MANIFEST;
    if (const int refusal = ReadRefusal(manifest); refusal != 0) {
        check.manifestProblem = Why(refusal);
        return check;
    }
    const auto bytes = LoadFileBytes(manifest, kManifestBytes);
    if (!bytes) {
        check.manifestProblem = "cannot be read";
        return check;
    }
    std::vector<std::string> paths;
    ReadManifest(std::string(bytes->begin(), bytes->end()), check, paths);
    if (!check.manifestProblem.empty()) return check;
    check.listed = paths.size();
    for (const std::string& path : paths)
        if (const int refusal = ReadRefusal(check.folder + path); refusal != 0)
            check.faults.push_back({path, refusal});
    return check;
}

std::string ResourcesCheckMessage(const ResourcesCheck& check) {
    if (check.Complete()) return "";
    const std::string remedy =
        "\nReinstall the game, or set VSM_RESOURCES to a complete copy of its resources.";
    if (!check.manifestProblem.empty())
        return "Vessamoor cannot start: the list of its resources' files, " + check.folder +
               RESOURCES_MANIFEST + ", " + check.manifestProblem + "." + remedy;
    size_t missing = 0;
    for (const ResourcesCheck::Fault& fault : check.faults)
        if (Why(fault.error) == "missing") ++missing;
    const size_t unreadable = check.faults.size() - missing;
    std::string counted;
    if (missing > 0) counted = std::to_string(missing) + (missing == 1 ? " is" : " are") + " missing";
    if (missing > 0 && unreadable > 0) counted += " and ";
    if (unreadable > 0) counted += std::to_string(unreadable) + " cannot be read";
    std::string text = "Vessamoor cannot start: of the " + Plural(check.listed, "file", "files") +
                       " of its resources in " + check.folder + ", " + counted + ":";
    for (size_t i = 0; i < check.faults.size() && i < kNamedFaults; ++i)
        text += "\n" + check.faults[i].path + " (" + Why(check.faults[i].error) + ")";
    if (check.faults.size() > kNamedFaults)
        text += "\nand " + std::to_string(check.faults.size() - kNamedFaults) + " more";
    return text + remedy;
}

} // namespace vsm
