// ResourceManifest: the list of files the build ships in the resources folder, and the check of
// a folder against it at start.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace vsm {

// The manifest's name at the top of the resources folder. Its first line that is not a comment
// ("#") is "files <count>"; then one path a line, relative to the folder.
extern const char* const RESOURCES_MANIFEST;

// What CheckResources found.
struct ResourcesCheck {
    // A file the manifest lists that cannot be used: its path relative to the folder and why
    // (ENOENT missing, EACCES not permitted, EISDIR no regular file, as ReadRefusal says).
    struct Fault {
        std::string path;
        int error = 0;
        bool operator==(const Fault&) const = default;
    };
    std::string folder;          // the folder checked, ending in "/"
    std::string manifestProblem; // why the manifest itself cannot be used; "" when it can
    size_t listed = 0;           // the files it lists
    std::vector<Fault> faults;   // in the manifest's order
    bool Complete() const { return manifestProblem.empty() && faults.empty(); }
};

// Reads folder's manifest and tries every file it lists for reading (nothing is read). A
// manifest that cannot be read, lacks its count, names a path that leaves the folder or names
// fewer or more files than it counts is told in manifestProblem, and nothing is tried. Prints
// nothing.
ResourcesCheck CheckResources(const std::string& folder);

// The message for the player when the check failed: how many of the listed files are missing
// or cannot be read, where, the first few of them with why, and what to do; or why the
// manifest cannot be used. "" when the check found nothing wrong.
std::string ResourcesCheckMessage(const ResourcesCheck& check);

} // namespace vsm
