// Resource paths, text splitting and cutting, shadowed text, and the reset of every global.
#include "ServicesFixture.h"

#include "services/ResourceManifest.h"
#include "support/TestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>

namespace vsm::test {
namespace {

// Checks the helpers the services share: cutting and replacing text, finding the resources folder,
// drawing shadowed text, and resetting the globals. The text and path rules are plain functions
// tested from tables of input and expected output. The folder lookup runs on real directory trees
// built in a scratch folder, and its last test changes the process environment and puts it back.
// The final two tests need the headless machine: one reads back recorded text draws, the other
// dirties the globals and checks that ResetServicesGlobals restores the start-up values that the
// other service tests build on.
TEST(SplitStringTest, PiecesBetweenOneCharacterSeparatorsKeepingEmptyOnes) {
    struct Case {
        std::string text, separator;
        std::vector<std::string> pieces;
    };
    // A text with n separators gives n + 1 pieces, so "," gives two empty ones; the empty text is
    // the exception and gives none. The arrow is several bytes long in UTF-8 but still counts as
    // one character.
    const Case cases[] = {
        {"1:2:3", ":", {"1", "2", "3"}},
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a", ""}},
        {",a", ",", {"", "a"}},
        {",", ",", {"", ""}},
        {"", ",", {}},
        {"abc", ",", {"abc"}},
        {"a::b", "::", {"a::b"}}, // only a one-character separator can match
        {"a,b", "", {"a,b"}},
        {"żółw→kot→", "→", {"żółw", "kot", ""}}, // whole UTF-8 characters
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\" on \"" + c.separator + "\"");
        EXPECT_EQ(splitString(c.text, c.separator), c.pieces);
    }
}

// Both ends are included, so 2..4 of "hello" is "ell". A range that is reversed or reaches outside
// the text gives an empty string and is not clipped: 2..6 does not give "ello".
TEST(PosTest, CharactersFromToCountedFromOne) {
    struct Case {
        std::string text;
        int from, to;
        std::string cut;
    };
    const Case cases[] = {
        {"hello", 2, 4, "ell"},  {"hello", 1, 5, "hello"}, {"hello", 3, 3, "l"}, {"hello", 0, 2, ""},
        {"hello", 2, 6, ""},     {"hello", 4, 2, ""},      {"", 1, 1, ""},       {"hello", -5, 1, ""},
        {"zażółć", 3, 5, "żół"}, // counted in characters, never cutting one in half
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + std::to_string(c.from) + ".." + std::to_string(c.to));
        EXPECT_EQ(Pos(c.text, c.from, c.to), c.cut);
    }
}

TEST(ReplaceAllTest, EveryOccurrenceLeftToRightWithoutRescanningTheReplacement) {
    struct Case {
        std::string text, from, to, result;
    };
    // Had the search gone on inside the replacement, "aaa" with a -> aa would never finish. An
    // empty search string leaves the text unchanged.
    const Case cases[] = {
        {"level_01.tsc", "level_", "lp-", "lp-01.tsc"},
        {"/a/level_x/level_01.tsc", "level_", "lp-", "/a/lp-x/lp-01.tsc"},
        {"aaa", "a", "aa", "aaaaaa"}, // what was put in is not looked at again
        {"abc", "", "x", "abc"},
        {"", "a", "b", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text + " " + c.from + " -> " + c.to);
        EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.result);
    }
}

// The path is cut at its last ".app", and a ".debug" just before that is dropped:
// /Apps/My.app/x.debug.app/bin becomes /Apps/My.app/x.app. An empty folder adds no slash of its
// own, so the file follows Resources/ directly.
TEST(ResourcePathTest, BundleRuleFindsTheReleaseBundleFromADevelopmentOne) {
    struct Case {
        std::string app, file, folder, url;
    };
    const Case cases[] = {
        {"/Apps/Game.app/Contents/MacOS/Game", "", "", "/Apps/Game.app/Contents/Resources/"},
        {"/Apps/Game.debug.app/Contents/MacOS/Game", "", "", "/Apps/Game.app/Contents/Resources/"},
        {"/Apps/Game.app/Contents/MacOS/Game", "a.png", "gfx", "/Apps/Game.app/Contents/Resources/gfx/a.png"},
        {"/Apps/My.app/x.debug.app/bin", "f", "", "/Apps/My.app/x.app/Contents/Resources/f"},
        {"/usr/bin/game", "f", "", "app/Contents/Resources/f"}, // no bundle: relative
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.app);
        EXPECT_EQ(BundleResourceURL(c.app, c.file, c.folder), c.url);
    }
}

// Makes dir hold the given subfolders of a resources folder.
void MakeFolders(const std::string& dir, std::initializer_list<const char*> subs) {
    // create_directories makes missing parents as well and accepts folders that already exist, so
    // the trees below can be built in any order.
    for (const char* sub : subs)
        std::filesystem::create_directories(dir + "/" + sub);
}

// Makes dir a resources folder: gfx, sfx, data and the manifest (listing nothing).
void MakeResources(const std::string& dir) {
    // The folders come first because opening a file for writing does not create its directory.
    MakeFolders(dir, {"gfx", "sfx", "data"});
    // The stream is a temporary, closed at the end of this statement, so the manifest is on disk
    // before any lookup.
    std::ofstream(dir + "/" + RESOURCES_MANIFEST) << "files 0\n";
}

// A folder counts as resources only with gfx, sfx, data and the manifest together. The installed
// place is found from the executable's own folder: /p/bin/vessamoor leads to /p/share/vessamoor,
// while /p/games/vessamoor leads to /p/share/games/vessamoor.
TEST(ResourcePathTest, LookedForInTheNamedFolderElseBesideTheExecutableElseInTheInstalledDataFolder) {
    const std::string root = test::ScratchDir("lookup");
    // build: a build folder with its resources, installed: a prefix with its data folder, both:
    // a prefix that was also built into, user: a prefix whose data folder is only the per-user
    // folder of the same name (~/.local/share/vessamoor: "data" and "profiles"), hollow: a prefix
    // whose bin holds the empty folders of resources never filled beside a complete data folder,
    // unlisted: the folders of the resources without their manifest, gamesonly: a prefix whose
    // data lies where the games layout puts it, bare: nothing.
    MakeResources(root + "/build/resources");
    MakeResources(root + "/installed/share/vessamoor");
    MakeResources(root + "/installed/share/games/vessamoor");
    MakeResources(root + "/gamesonly/share/games/vessamoor");
    MakeResources(root + "/both/bin/resources");
    MakeResources(root + "/both/share/vessamoor");
    MakeFolders(root + "/user/share/vessamoor", {"data", "profiles"});
    MakeFolders(root + "/hollow/bin/resources", {"gfx", "sfx", "data"});
    MakeResources(root + "/hollow/share/vessamoor");
    MakeFolders(root + "/unlisted/share/vessamoor", {"gfx", "sfx", "data"});
    // These two strings must outlive the table, whose env fields point into them through c_str().
    const std::string named = root + "/installed/share/vessamoor";
    const std::string unlisted = root + "/unlisted/share/vessamoor";
    // In env, nullptr stands for a variable that is not set. places holds the folders considered,
    // in order, and found is the first that qualifies, or empty if none does.
    struct Case {
        const char* what;
        std::string app;
        const char* env;
        std::vector<std::string> places;
        std::string found;
    };
    // places lists both candidates even when the first one already qualifies, as in the build
    // folder case. A set VSM_RESOURCES replaces the whole list with one entry, so a bad value
    // finds nothing even though /both has resources in two places.
    const Case cases[] = {
        {"a build folder",
         root + "/build/vessamoor",
         nullptr,
         {root + "/build/resources/", root + "/share/vessamoor/"},
         root + "/build/resources/"},
        {"an installed copy",
         root + "/installed/bin/vessamoor",
         nullptr,
         {root + "/installed/bin/resources/", root + "/installed/share/vessamoor/"},
         root + "/installed/share/vessamoor/"},
        {"the layout that keeps games apart",
         root + "/installed/games/vessamoor",
         nullptr,
         {root + "/installed/games/resources/", root + "/installed/share/games/vessamoor/"},
         root + "/installed/share/games/vessamoor/"},
        {"a program outside games looks in share alone",
         root + "/gamesonly/bin/vessamoor",
         nullptr,
         {root + "/gamesonly/bin/resources/", root + "/gamesonly/share/vessamoor/"},
         ""},
        {"beside the executable first",
         root + "/both/bin/vessamoor",
         nullptr,
         {root + "/both/bin/resources/", root + "/both/share/vessamoor/"},
         root + "/both/bin/resources/"},
        {"an empty VSM_RESOURCES is unset",
         root + "/installed/bin/vessamoor",
         "",
         {root + "/installed/bin/resources/", root + "/installed/share/vessamoor/"},
         root + "/installed/share/vessamoor/"},
        {"a per-user folder is no data folder",
         root + "/user/bin/vessamoor",
         nullptr,
         {root + "/user/bin/resources/", root + "/user/share/vessamoor/"},
         ""},
        {"empty folders beside the executable passed over",
         root + "/hollow/bin/vessamoor",
         nullptr,
         {root + "/hollow/bin/resources/", root + "/hollow/share/vessamoor/"},
         root + "/hollow/share/vessamoor/"},
        {"folders without their manifest are no resources",
         root + "/unlisted/bin/vessamoor",
         nullptr,
         {root + "/unlisted/bin/resources/", root + "/unlisted/share/vessamoor/"},
         ""},
        {"nowhere",
         root + "/bare/bin/vessamoor",
         nullptr,
         {root + "/bare/bin/resources/", root + "/bare/share/vessamoor/"},
         ""},
        {"VSM_RESOURCES over the others",
         root + "/both/bin/vessamoor",
         named.c_str(),
         {named + "/"},
         named + "/"},
        {"VSM_RESOURCES never passed over", root + "/both/bin/vessamoor", "/data/res", {"/data/res/"}, ""},
        {"VSM_RESOURCES naming folders without their manifest",
         root + "/both/bin/vessamoor",
         unlisted.c_str(),
         {unlisted + "/"},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ResourcesLookup lookup = LookForResources(c.app, c.env);
        EXPECT_EQ(lookup.places, c.places);
        EXPECT_EQ(lookup.found, c.found);
    }
}

TEST(ResourcePathTest, ResourcesFolderOfTheRunningGameNamesEveryPlaceLookedAtOnce) {
    // setenv may invalidate the pointer that getenv returned, so the text is copied at once.
    // Afterwards saved serves only to tell a set variable from an unset one.
    const char* saved = std::getenv("VSM_RESOURCES");
    const std::string keep = saved ? saved : "";

    // Relies on /data/res not being a resources folder on the machine that runs the tests. The
    // path is still returned, with a slash added, so callers get a usable prefix even when nothing
    // was found.
    setenv("VSM_RESOURCES", "/data/res", 1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(ResourcesFolder(), "/data/res/");
    EXPECT_EQ(GetBundleResourceURL("a.ogg", "sfx"), "/data/res/sfx/a.ogg");
    EXPECT_EQ(GetBundleResourceURL("", ""), "/data/res/");
    std::string printed = testing::internal::GetCapturedStdout();
    // Three calls were made, two of them through GetBundleResourceURL, yet the message appears
    // once.
    EXPECT_EQ(printed,
              "Vessamoor cannot find its resources: the folder /data/res/ named by VSM_RESOURCES does "
              "not hold gfx, sfx, data and manifest.txt.\nSet VSM_RESOURCES to the folder that holds "
              "them, or leave it unset.\n");

    // This test's executable has no resources beside it nor an installed data folder: the first
    // place is given, and one line names both, however often it is asked for.
    unsetenv("VSM_RESOURCES");
    // A new capture is needed because the changed environment leads to other places, which are
    // reported anew, again once for two calls.
    testing::internal::CaptureStdout();
    EXPECT_EQ(ResourcesFolder(), AppDir() + "/resources/");
    EXPECT_EQ(ResourcesFolder(), AppDir() + "/resources/");
    printed = testing::internal::GetCapturedStdout();
    // The installed folder sits beside the executable's folder, not in it. The expected
    // share/vessamoor also assumes that the test does not run from a folder called games.
    const std::string parent = ExtractDir(AppDir());
    EXPECT_EQ(printed, "Vessamoor cannot find its resources: neither " + AppDir() + "/resources/ nor " +
                           parent +
                           "/share/vessamoor/ holds gfx, sfx, data and manifest.txt.\nReinstall the game, or "
                           "set VSM_RESOURCES to the folder that holds them.\n");

    // Puts the environment back for later tests in this process. The checks above are EXPECTs, so
    // a failed one does not skip this step.
    if (saved)
        setenv("VSM_RESOURCES", keep.c_str(), 1);
    else
        unsetenv("VSM_RESOURCES");
}

using ShadowedTextTest = ServicesTest;

TEST_F(ShadowedTextTest, DrawsTwoShadowsThenTheTextAlignedOnX) {
    const std::string text = "Hiscores";
    const int width = TextWidth(text);
    // With a width of 0 the alignments would all give the same x and the cases below would prove
    // nothing.
    ASSERT_GT(width, 0);
    struct Case {
        int align, dx;
    };
    // Align 1 moves the text left by half its width and 2 by the whole width; 0 and the unlisted
    // value 3 leave it starting at x.
    for (Case c : {Case{0, 0}, Case{1, width / 2}, Case{2, width}, Case{3, 0}}) {
        SCOPED_TRACE(c.align);
        hl->ClearDrawLog();
        SetAlpha(0.5f);
        EXPECT_EQ(DrawShadowedText(text, 200, 100, nullptr, c.align, 10, 20, 30), 0);
        auto draws = Draws("text");
        // The order matters because later draws cover earlier ones: a black copy one pixel down
        // and right, a grey one (100) one pixel up and left, then the text itself in the given
        // colour.
        ASSERT_EQ(draws.size(), 3u);
        EXPECT_EQ(draws[0].x, 200 - c.dx + 1);
        EXPECT_EQ(draws[0].y, 101);
        EXPECT_EQ(draws[0].state.r, 0);
        EXPECT_EQ(draws[1].x, 200 - c.dx - 1);
        EXPECT_EQ(draws[1].y, 99);
        EXPECT_EQ(draws[1].state.g, 100);
        EXPECT_EQ(draws[2].x, 200 - c.dx);
        EXPECT_EQ(draws[2].state.b, 30);
        EXPECT_EQ(draws[2].text, text);
        EXPECT_EQ(draws[2].state.alpha, 0.5f); // alpha is used as it is
        int r, g, b;
        GetColor(r, g, b);
        // The drawing colour is white again afterwards, so the last text colour does not tint what
        // is drawn next.
        EXPECT_EQ(r + g + b, 3 * 255);
    }
}

using ServicesGlobalsTest = ServicesTest;

TEST_F(ServicesGlobalsTest, ResetBuildsTheStartUpStateAgain) {
    // From here to the reset, the globals are moved away from their start-up values. Otherwise the
    // checks below would pass even if the reset did nothing.
    sparkImages[0] = CreateImage(8, 8);
    TSpark::Create(sparkImages[0], 0, 0, 1, 10, 1, 1, 1, 1, 0);
    TCometEmiter::start(0, 0, 1, 1, 0, 0, 0.1f, 0, 0, 0, 0, 1);
    TVolcanoEmiter::Create(0, 0, 1, 1, 0.1f, 3, 1, 1, 1);
    TCaptions::addCaption(CAPTION_POINTS, 1, 0, 0, 1, 0, 0);
    TSoundQ::addSound(FakeSound("x"), 10);
    playSound2(FakeSound("y"), nullptr, 0, 1);
    songManager.loadSong("missing.ogg", 0);
    slides.addRevealedImage("a");
    mouse.x = 5;
    // Digit 0 is normally 22 wide. Caption layout reads this table, so a value left behind would
    // shift the captions of later tests.
    cyfry2Width[0] = 99;
    gfxDriverSet = 1;
    delta = 3;
    bDir = "/elsewhere/";

    ResetServicesGlobals();
    EXPECT_TRUE(SparkList.IsEmpty());
    EXPECT_TRUE(cometList.IsEmpty());
    EXPECT_TRUE(volcanoList.IsEmpty());
    EXPECT_TRUE(captions.IsEmpty());
    EXPECT_TRUE(soundQueue.IsEmpty());
    EXPECT_TRUE(songManager.songsList.IsEmpty());
    EXPECT_TRUE(slides.revealedImages.empty());
    // Empty channels and chnNo back at 0 mean that the sound played above leaves no trace.
    for (const ChannelPtr& c : channels)
        EXPECT_EQ(c, nullptr);
    for (const ImagePtr& i : sparkImages)
        EXPECT_EQ(i, nullptr);
    EXPECT_EQ(chnNo, 0);
    EXPECT_EQ(mouse.x, 0);
    EXPECT_EQ(cyfry2Width, (std::array<int, 10>{22, 10, 19, 19, 19, 19, 18, 16, 19, 19}));
    EXPECT_EQ(gfxDriverSet, 0);
    EXPECT_EQ(delta, 1.0);
    EXPECT_NEAR(deltaTime.dDelta, 1000.0f / 60, 1e-4);
    EXPECT_EQ(comet.active, 0);
    // The reset looks the folder up again instead of keeping "/elsewhere/". The closing slash is
    // part of the contract, since file paths are appended to bDir directly.
    EXPECT_EQ(bDir, ResourcesFolder());
    EXPECT_EQ(bDir.back(), '/');
}

} // namespace
} // namespace vsm::test
