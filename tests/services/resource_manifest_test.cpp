// The resources held to their manifest: what a copy that lost, hid or cut short its files is
// told, and the manifest itself damaged.
#include "services/ResourceManifest.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vsm::test {
namespace {

namespace fs = std::filesystem;

// Builds a small resources folder with its manifest, damages it in one way per case, and compares
// the message from CheckResources and ResourcesCheckMessage with the exact text expected.
// MakeShipped writes the intact folder from this list, a case's harm changes it, and the loop at
// the end fills the folder's path into the expected text. The order here is the manifest's order,
// and the expected messages name files in that order, so a path added or moved changes both the
// counts and the texts below.
const std::vector<std::string> kShipped = {"data/davar_levels_lp.bca",
                                           "data/settings_lp.bca",
                                           "gfx/a.png",
                                           "gfx/b.png",
                                           "gfx/gui/c.png",
                                           "gfx/gui/d.png",
                                           "gfx/gui/e.png",
                                           "sfx/f.ogg"};

// A resources folder holding every shipped file, and its manifest.
std::string MakeShipped() {
    // The trailing slash is needed because paths are joined to the folder by plain concatenation,
    // here and in the harms, and "@manifest.txt" in the expected texts relies on it too.
    const std::string folder = ScratchDir("manifest") + "/";
    std::ofstream manifest(folder + RESOURCES_MANIFEST);
    // The comment line ahead of the count makes the "complete" case also check that comments may
    // come before it.
    manifest << "# a comment\nfiles " << kShipped.size() << "\n";
    for (const std::string& path : kShipped) {
        fs::create_directories(fs::path(folder + path).parent_path());
        // The temporary stream closes at the end of the statement, leaving a one-byte file. The
        // manifest's stream closes when the function returns, before a harm can touch the file.
        std::ofstream(folder + path) << "x";
        manifest << path << "\n";
    }
    return folder;
}

// Replaces the whole manifest and leaves the listed files in place, so what is reported comes from
// the manifest alone.
void WriteManifest(const std::string& folder, const std::string& text) {
    std::ofstream(folder + RESOURCES_MANIFEST, std::ios::trunc) << text;
}

TEST(ResourceManifestTest, EveryListedFileMissingOrUnreadableIsCountedAndTheFirstFewNamed) {
    // The folder stands for "@" in what is told after "Vessamoor cannot start: "; "" for nothing.
    const std::string remedy =
        "\nReinstall the game, or set VSM_RESOURCES to a complete copy of its resources.";
    // The harm receives the folder with its trailing slash. The told text is only the part that
    // differs between cases; the common opening and the remedy are added in the loop.
    struct Case {
        const char* what;
        std::function<void(const std::string&)> harm;
        std::string told;
    };
    // Files are reported in manifest order, not grouped by kind: with gfx/gui closed and sfx/f.ogg
    // removed, the three unreadable files come before the missing one, although the summary counts
    // the missing first. In the manifest cut short, the broken "data/sett" still counts as a name,
    // hence 2 of 8.
    const Case cases[] = {
        {"complete", [](const std::string&) {}, ""},
        {"a file more than listed, a player's own",
         [](const std::string& f) { std::ofstream(f + "gfx/mine.png"); }, ""},
        {"one file missing", [](const std::string& f) { fs::remove(f + "gfx/b.png"); },
         "of the 8 files of its resources in @, 1 is missing:\ngfx/b.png (missing)"},
        // A data package half unpacked: more than the box names one by one.
        {"empty gfx",
         [](const std::string& f) {
             fs::remove_all(f + "gfx");
             // The folder exists again but is empty, which loses five files. Five is exactly as
             // many as are named, so no "and more" line follows.
             fs::create_directory(f + "gfx");
         },
         "of the 8 files of its resources in @, 5 are missing:\ngfx/a.png (missing)\ngfx/b.png "
         "(missing)\ngfx/gui/c.png (missing)\ngfx/gui/d.png (missing)\ngfx/gui/e.png (missing)"},
        {"the first few named, the rest counted",
         [](const std::string& f) {
             fs::remove_all(f + "gfx");
             // Makes a sixth loss on top of the five under gfx: five are named and this one, last
             // in the manifest, becomes "and 1 more".
             fs::remove(f + "sfx/f.ogg");
         },
         "of the 8 files of its resources in @, 6 are missing:\ngfx/a.png (missing)\ngfx/b.png "
         "(missing)\ngfx/gui/c.png (missing)\ngfx/gui/d.png (missing)\ngfx/gui/e.png (missing)\nand 1 more"},
        {"an archive the player may not read",
         [](const std::string& f) { fs::permissions(f + "data/settings_lp.bca", fs::perms::none); },
         "of the 8 files of its resources in @, 1 cannot be read:\ndata/settings_lp.bca (cannot be read: "
         "Permission denied)"},
        {"a folder the player may not enter, and a file missing",
         [](const std::string& f) {
             // The three files inside still exist but cannot be reached, so they must be told as
             // unreadable and not as missing.
             fs::permissions(f + "gfx/gui", fs::perms::none);
             fs::remove(f + "sfx/f.ogg");
         },
         "of the 8 files of its resources in @, 1 is missing and 3 cannot be read:\ngfx/gui/c.png (cannot be "
         "read: Permission denied)\ngfx/gui/d.png (cannot be read: Permission denied)\ngfx/gui/e.png "
         "(cannot be read: Permission denied)\nsfx/f.ogg (missing)"},
        {"a folder where a file belongs",
         [](const std::string& f) {
             fs::remove(f + "gfx/a.png");
             // The path exists, so it is not missing; it is counted among the unreadable with a
             // reason of its own.
             fs::create_directory(f + "gfx/a.png");
         },
         "of the 8 files of its resources in @, 1 cannot be read:\ngfx/a.png (not a file)"},
        {"the manifest missing", [](const std::string& f) { fs::remove(f + RESOURCES_MANIFEST); },
         "the list of its resources' files, @manifest.txt, missing."},
        {"the manifest unreadable",
         [](const std::string& f) { fs::permissions(f + RESOURCES_MANIFEST, fs::perms::none); },
         "the list of its resources' files, @manifest.txt, cannot be read: Permission denied."},
        {"the manifest cut short",
         [](const std::string& f) { WriteManifest(f, "files 8\ndata/davar_levels_lp.bca\ndata/sett"); },
         "the list of its resources' files, @manifest.txt, counts 8 files but names 2."},
        {"the manifest empty", [](const std::string& f) { WriteManifest(f, ""); },
         "the list of its resources' files, @manifest.txt, is empty."},
        {"the manifest without its count", [](const std::string& f) { WriteManifest(f, "gfx/a.png\n"); },
         "the list of its resources' files, @manifest.txt, does not start with its count of files."},
        {"a path out of the folder",
         [](const std::string& f) { WriteManifest(f, "files 1\n../../etc/passwd\n"); },
         "the list of its resources' files, @manifest.txt, names a path outside its folder on line 2."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each case, because the harm alters the folder.
        const std::string folder = MakeShipped();
        c.harm(folder);
        std::string told;
        // An intact copy must give an empty message, so the opening and the remedy are added only
        // where something is told.
        if (!c.told.empty()) {
            told = "Vessamoor cannot start: " + c.told + remedy;
            // Replaces every "@", as a text may hold more than one. The search restarts from the
            // front each time, so it ends only if the folder's own path has no "@".
            for (size_t at; (at = told.find('@')) != std::string::npos;)
                told.replace(at, 1, folder);
        }
        // Permission bits do not hold back root, so the cases that set perms::none depend on the
        // check running as an ordinary user.
        EXPECT_EQ(AsPlayer([&] { return ResourcesCheckMessage(CheckResources(folder)); }), told);
        // So that the scratch folder can be removed.
        std::error_code ignored;
        // Some harms have already deleted these paths, so errors go into the ignored code instead
        // of throwing. The owner's rights are added to whatever bits are there, which changes
        // nothing where no harm took them away.
        for (const char* path : {"gfx/gui", "data/settings_lp.bca", RESOURCES_MANIFEST})
            fs::permissions(folder + path, fs::perms::owner_all, fs::perm_options::add, ignored);
    }
}

} // namespace
} // namespace vsm::test
