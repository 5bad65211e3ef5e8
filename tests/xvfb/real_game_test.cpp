// The real executable under Xvfb: a first start with an empty per-user folder, the first player's
// name, the title menu, an endless game with pieces placed, the pause menu, back to the title and
// out through Exit. The clicking is done by play_endless.sh; this test checks what the run left:
// the screenshots and the per-user documents, read back with the game's own readers.
#include "GameScript.h"
#include "data/TTSCFile.h"
#include "platform/Graphics.h"
#include "profiles/THiscores.h"
#include "profiles/TProfileManager.h"
#include "services/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <utility>

namespace vsm::test {
namespace {

// Counts the non-empty cells of a saved board layer ("x:y:v" entries).
int FilledCells(const std::vector<std::string>& entries) {
    int filled = 0;
    for (const std::string& e : entries) {
        const size_t at = e.rfind(':');
        if (at != std::string::npos && std::atoi(e.c_str() + at + 1) != 0) ++filled;
    }
    return filled;
}

TEST(RealGameGl, EndlessGameFromAnEmptyUserFolder) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";

    const std::string work = ScratchDir("xvfb-run");
    const std::string script = SourceDir() + "/tests/xvfb/play_endless.sh";
    SCOPED_TRACE(SeedNamed());
    const std::string command = std::string("VSM_SEED=") + REAL_GAME_SEED + " bash " + Quoted(script) + " " +
                                Quoted(VSM_GAME_EXE) + " " + Quoted(ResourcesDir()) + " " + Quoted(work) +
                                " Rowan";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    if (WEXITSTATUS(raw) == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    ASSERT_EQ(WEXITSTATUS(raw), 0) << "the play-through failed; screenshots in " << work << "/shots"
                                   << GameEnding(work);

    // Every stop's screenshot is the game's whole 800x600 picture, and a picture, not a blank
    // or single-colour window.
    for (const char* name :
         {"name-prompt", "main-menu", "level-list", "endless", "pause-menu", "exit-question"}) {
        SCOPED_TRACE(name);
        const PixmapPtr shot = LoadPixmap(work + "/shots/" + name + ".png");
        ASSERT_TRUE(shot);
        EXPECT_EQ(shot->width, 800);
        EXPECT_EQ(shot->height, 600);
        std::set<uint32_t> colours;
        int darkest = 255 * 3, brightest = 0;
        for (uint32_t p : shot->pixels) {
            colours.insert(p & 0xFFFFFFu);
            const int sum = static_cast<int>(((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF));
            darkest = std::min(darkest, sum);
            brightest = std::max(brightest, sum);
        }
        EXPECT_GE(colours.size(), 1000u);
        EXPECT_GE(brightest - darkest, 300);
    }

    const std::string user = work + "/home/vessamoor";

    // The options document reads back and names the player made on this first start; the profile
    // holds the endless game left from the pause menu, with the placed pieces on its board.
    TProfileManager store = SavedPlayers(user, "rowan");
    TTSCFile options;
    ASSERT_NO_THROW(options.Load(user + "/data/options.tsc"));
    EXPECT_TRUE(options.TryGetNumberKey("Settings", "screenMode", 0).has_value());
    EXPECT_TRUE(options.TryGetNumberKey("Settings", "musicVol", 0).has_value());
    ASSERT_EQ(store.GetProfilesList(), std::vector<std::string>{"rowan"});
    ASSERT_EQ(store.SelectProfile("rowan"), 1);
    EXPECT_EQ(store.GetNumber("endlessResume"), 1);
    EXPECT_EQ(store.GetString("endlessLevel"), "level_endless_01.tsc");
    int filled = 0;
    for (const char* layer : {"endless1", "endless2", "endless3"}) {
        const auto entries = store.GetList(layer);
        ASSERT_TRUE(entries.has_value());
        filled += FilledCells(*entries);
    }
    EXPECT_GE(filled, 3) << "no piece reached the saved board";
}

// Runs a script that takes the game's display or window away once its title is up, its options
// document removed: the game must end by itself through its exit save, which writes the document
// again, with the status Xlib's handler ends it with (1).
void ExpectTheExitSaveWhenTaken(const char* script, const std::string& args = "") {
    const std::string work = ScratchDir("xvfb-taken");
    const int status = RunGameScript(script, work, args);
    if (status == SKIP_STATUS) GTEST_SKIP() << "Xvfb or xdotool is not installed";
    ASSERT_EQ(status, 0) << "1: still running 30 s after; 2: never reported its title up; 3: no display or "
                            "window; 4: ended without its exit save"
                         << GameEnding(work);
    EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 1) << GameEnding(work);
}

// A display that goes away (the X server ends, a remote session drops) must not leave the game
// running: Xlib ends the program, and nothing may block on the dead connection after that. The game
// saves before it ends, as on a close request. The display goes only once the game reports its
// title up, so the game was surely connected.
TEST(RealGameGl, SavesAndEndsWhenItsDisplayGoesAway) {
    if (!ToolInstalled("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    ExpectTheExitSaveWhenTaken("lose_display.sh");
}

// Another X client destroying the game's window drops the game's connection: the game saves as on a
// close request before it ends. The X library may meet the dropped connection at its write, between
// its wait for the connection and the write itself, a moment a few microseconds wide: there a write
// to the closed socket must fail as a broken connection, not end the process (SIGPIPE). In the
// second case that moment is widened to a tenth of a second once the title is up, in the game alone
// (x_write_gap.c): before the signal was kept from ending the game, 8 of 8 such runs lost their save
// (8 of 21 with 2 ms from the start).
TEST(RealGameGl, ItsWindowDestroyedByAnotherClientSavesBeforeItEnds) {
    for (const char* tool : {"Xvfb", "xdotool"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    for (const char* preload : {"", VSM_X_WRITE_GAP}) {
        SCOPED_TRACE(*preload ? "the moment before the X library's write widened" : "as it comes");
        ExpectTheExitSaveWhenTaken("kill_window.sh", *preload ? Quoted(preload) : "");
        if (IsSkipped() || HasFatalFailure()) return;
    }
}

// Started as `vessamoor 2>&1 | true` (or by a launcher whose log reader has gone), the game prints
// to a pipe whose reader has ended: each line fails, and the game plays on. It shows its title, a
// player is named, and a close request or SIGTERM ends it as on any desktop: status 0, the options
// written again, the player's profile there. Before, its first line ended it (SIGPIPE), unsaved.
TEST(RealGameGl, WithItsOutputGoneItPlaysOnAndSavesAsItEnds) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "python3"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    for (const char* how : {"close", "term"}) {
        SCOPED_TRACE(how);
        const std::string work = ScratchDir(std::string("xvfb-output-gone-") + how);
        const int status = RunGameScript("closed_output.sh", work, how);
        if (status == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
        ASSERT_EQ(status, 0)
            << "1: a step was not seen, or still running 30 s after it was asked to end; 3: no "
               "display or window; 4: ended without its exit save (screenshots in "
            << work << "/shots)" << GameEnding(work);
        EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 0) << GameEnding(work);
        TProfileManager store = SavedPlayers(work + "/home/vessamoor", "mira");
        EXPECT_EQ(store.GetProfilesList(), std::vector<std::string>{"mira"});
    }
}

// The first campaign level as the script that ended the game in it (end_in_level.sh,
// started_blocked.sh) left it, in the profile "mira" of its work folder: the options name that
// player, the pieces placed are counted, and they are on the board or, where random pieces met and
// cleared, in the score (the level's start holds neither).
void ExpectTheLevelKept(const std::string& work) {
    TProfileManager store = SavedPlayers(work + "/home/vessamoor", "mira");
    ASSERT_EQ(store.SelectProfile("mira"), 1);
    const std::string log = "\nthe game's output:\n" + FileText(work + "/game.log");
    EXPECT_GE(store.GetNumber("levelUsedBlocks"), 2) << "the placed pieces are not in the save" << log;
    int filled = 0;
    for (const char* layer : {"davar1", "davar2", "davar3"}) {
        const auto entries = store.GetList(layer);
        ASSERT_TRUE(entries.has_value()) << "no board saved" << log;
        filled += FilledCells(*entries);
    }
    if (store.GetNumber("pointsActual") == 0) {
        EXPECT_GE(filled, 2) << "the placed pieces are not on the saved board" << log;
    }
}

// A session that ends while a level is played (the terminal the game was started from closed: a
// hang-up) and another X client destroying the game's window (the connection kept: Xlib reports
// errors on the window, whose default handling ends the process) each end the game in the middle
// of the first campaign level. Before it ends it must save as on a close request: the options
// document removed in the level is back, and the profile holds the level's board with the placed
// pieces, where Play finds the level to resume.
TEST(RealGameGl, EndedInTheMiddleOfALevelItKeepsTheLevel) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "python3"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    struct Case {
        const char* how;
        int status; // the game's own
    };
    // The destroyed window ends the game from inside Xlib, as a failure.
    const Case cases[] = {{"hangup", 0}, {"destroy", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const std::string work = ScratchDir(std::string("xvfb-level-") + c.how);
        const std::string script = SourceDir() + "/tests/xvfb/end_in_level.sh";
        SCOPED_TRACE(SeedNamed());
        const std::string command = std::string("VSM_SEED=") + REAL_GAME_SEED + " bash " + Quoted(script) +
                                    " " + Quoted(VSM_GAME_EXE) + " " + Quoted(ResourcesDir()) + " " +
                                    Quoted(work) + " " + c.how;
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        if (WEXITSTATUS(raw) == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
        ASSERT_EQ(WEXITSTATUS(raw), 0) << "1: the level was not reached or the game still ran 30 s after; 2: "
                                          "never reported its title up; 3: no display or window; 4: ended "
                                          "without its exit save (screenshots in "
                                       << work << "/shots)" << GameEnding(work);
        EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), c.status) << GameEnding(work);

        ExpectTheLevelKept(work);
    }
}

// Started by a launcher that left SIGTERM, SIGINT and SIGHUP blocked in the mask it handed on (one
// that waits for its own signals through signalfd or sigwait and forgets to unblock them before it
// starts the game), the game hears each of them as when a desktop starts it: at the title, and
// SIGTERM in the middle of the first level, it saves and ends with status 0. The options removed
// before the signal are written again and name the player, whose profile and the hiscore table read
// back; in the level, the level is kept. The script checks that the game was handed that mask.
// Before, it played on deaf, the signal pending, until a session's end killed it unsaved.
TEST(RealGameGl, StartedWithItsClosingSignalsBlockedItHearsThemAndSaves) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    struct Case {
        const char* signal;
        const char* where;
    };
    const Case cases[] = {{"TERM", "title"}, {"INT", "title"}, {"HUP", "title"}, {"TERM", "level"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("SIG") + c.signal + " at the " + c.where);
        SCOPED_TRACE(SeedNamed());
        const std::string work = ScratchDir(std::string("xvfb-blocked-") + c.signal + "-" + c.where);
        const std::string script = SourceDir() + "/tests/xvfb/started_blocked.sh";
        const std::string command = std::string("VSM_SEED=") + REAL_GAME_SEED + " bash " + Quoted(script) +
                                    " " + Quoted(VSM_GAME_EXE) + " " + Quoted(ResourcesDir()) + " " +
                                    Quoted(work) + " " + c.signal + " " + c.where;
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        if (WEXITSTATUS(raw) == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
        ASSERT_EQ(WEXITSTATUS(raw), 0)
            << "1: a step was not seen, or still running 30 s after the signal; 2: never reported its title "
               "up; 3: no display or window; 4: ended without its exit save; 5: not started with the three "
               "signals blocked (screenshots in "
            << work << "/shots)" << GameEnding(work);
        EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 0) << GameEnding(work);

        const std::string user = work + "/home/vessamoor";
        TProfileManager store = SavedPlayers(user, "mira");
        EXPECT_EQ(store.GetProfilesList(), std::vector<std::string>{"mira"});
        ASSERT_TRUE(std::filesystem::exists(user + "/data/hiscores.dat"));
        EXPECT_FALSE(THiscores::Create(user + "/data/hiscores.dat").GetScores(1, 10).empty());
        if (std::string(c.where) == "level") ExpectTheLevelKept(work);
    }
}

// A first start asks for full screen. An X server with no window manager never grants it: the
// window keeps its 800x600 size while SDL takes it for the screen's. The game must see that and
// carry on in an 800x600 window (and remember the window mode), not draw a picture scaled for a
// screen it does not cover. The window is read once the title is up.
TEST(RealGameGl, ARefusedFullScreenGivesAWindowOfTheGamesSize) {
    for (const char* tool : {"Xvfb", "xdotool", "python3"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string work = ScratchDir("xvfb-refused");
    const std::string script = SourceDir() + "/tests/xvfb/window_at_title.sh";
    const std::string command = "bash " + Quoted(script) + " " + Quoted(VSM_GAME_EXE) + " " +
                                Quoted(ResourcesDir()) + " " + Quoted(work) + " 1024x768";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    if (WEXITSTATUS(raw) == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    ASSERT_EQ(WEXITSTATUS(raw), 0) << "1: still running after the close request; 2: never reported its title "
                                      "up; 3: no display or window"
                                   << GameEnding(work);
    EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 0) << GameEnding(work);
    const std::string geometry = FileText(work + "/geometry");
    EXPECT_NE(geometry.find("WIDTH=800\n"), std::string::npos) << geometry;
    EXPECT_NE(geometry.find("HEIGHT=600\n"), std::string::npos) << geometry;
    TTSCFile options;
    ASSERT_NO_THROW(options.Load(work + "/home/vessamoor/data/options.tsc"));
    EXPECT_EQ(options.TryGetNumberKey("Settings", "screenMode", 0), std::optional<float>(2));
}

// A screen smaller than the game (640x480), with no window manager: the window opens as large as
// the screen and no larger, at its corner, with the picture scaled into it, and the game says so
// once. The clicking script finds the name prompt, the main menu, the "Change player" button and
// the options window where the scaled picture has them and reaches each by clicks at the scaled
// places; switching full screen off and on in the options keeps the window on the screen.
TEST(RealGameGl, OnAScreenSmallerThanTheGameTheWindowFitsIt) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string work = ScratchDir("xvfb-small");
    const std::string script = SourceDir() + "/tests/xvfb/small_screen.sh";
    const std::string command = "bash " + Quoted(script) + " " + Quoted(VSM_GAME_EXE) + " " +
                                Quoted(ResourcesDir()) + " " + Quoted(work);
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    if (WEXITSTATUS(raw) == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    const std::string log = FileText(work + "/game.log");
    EXPECT_EQ(WEXITSTATUS(raw), 0) << "1: a step was not seen; 2: never reported its title up; 3: no display "
                                      "or window (see "
                                   << work << "/shots)\nthe game's output:\n"
                                   << log;
    for (const char* when : {"start", "window", "full"}) {
        SCOPED_TRACE(when);
        const std::string geometry = FileText(work + "/geometry-" + when);
        for (const char* want : {"\nX=0\n", "\nY=0\n", "\nWIDTH=640\n", "\nHEIGHT=480\n"})
            EXPECT_NE(geometry.find(want), std::string::npos) << geometry;
    }
    const std::string told = "The screen has room for a window of 640x480, less than the game's 800x600: the "
                             "window is 640x480, the picture scaled to 80 %\n";
    const size_t at = log.find(told);
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(told, at + 1), std::string::npos) << "said more than once\n" << log;
}

// The number after `key=` in xdotool's --shell geometry, or -1 when it is not there.
int GeometryValue(const std::string& geometry, const std::string& key) {
    const size_t at = ("\n" + geometry).find("\n" + key + "=");
    return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + key.size() + 1);
}

// The box that tells a missing resources folder at start, on screens of 320x240 and 640x480 with
// no window manager, naming a folder too long for either: the box keeps its button on the screen
// and holds as many lines as the screen has room for, so that what the path loses to "..." leaves
// the cause and the remedy in. The box's font asks for twelve points: lines of 13 to 17 pixels,
// each 2 more in the box, so a box with room for another line left 19 pixels or more unused.
TEST(RealGameGl, TheStartBoxOfAMissingResourcesFolderFillsASmallScreenAndNoMore) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    std::string folder = "/home/rowan";
    for (int i = 0; i < 400; i++)
        folder += "/games";
    folder += "/vessamoor/resources";
    for (const auto& [width, height] : {std::pair{320, 240}, std::pair{640, 480}}) {
        const std::string size = std::to_string(width) + "x" + std::to_string(height);
        SCOPED_TRACE(size);
        const std::string work = ScratchDir("xvfb-start-box-" + size);
        const std::string script = SourceDir() + "/tests/xvfb/start_box.sh";
        const std::string command = "bash " + Quoted(script) + " " + Quoted(VSM_GAME_EXE) + " " +
                                    Quoted(folder) + " " + Quoted(work) + " " + size;
        const int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        if (WEXITSTATUS(raw) == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
        ASSERT_EQ(WEXITSTATUS(raw), 0)
            << "1: still running after the time it has to show its title; 3: no display" << GameEnding(work);
        const std::string err = FileText(work + "/err.log");
        EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 1) << err;
        ASSERT_TRUE(std::filesystem::exists(work + "/box.png")) << "no box was shown\n" << err;
        EXPECT_EQ(err.find("cannot find its resources"), std::string::npos)
            << "a box, and its text on standard error";
        const std::string geometry = FileText(work + "/geometry");
        const int x = GeometryValue(geometry, "X"), y = GeometryValue(geometry, "Y");
        const int w = GeometryValue(geometry, "WIDTH"), h = GeometryValue(geometry, "HEIGHT");
        EXPECT_GE(x, 0) << geometry;
        EXPECT_GE(y, 0) << geometry;
        EXPECT_LE(x + w, width) << geometry;
        EXPECT_LE(y + h, height) << "the box's button is below the screen's bottom\n" << geometry;
        EXPECT_LT(height - h, 19) << "the screen had room for more lines (see " << work << "/box.png)\n"
                                  << geometry;
    }
}

// With no display to open a window on, the game says so in its own words and fails: it must not
// run unseen on a fallback driver nor end as if all went well.
TEST(RealGameGl, WithNoDisplayItEndsWithOneLineAndAFailingStatus) {
    for (const char* driver : {"SDL_VIDEODRIVER=x11", "-u SDL_VIDEODRIVER"}) {
        SCOPED_TRACE(driver);
        const std::string work = std::filesystem::absolute(ScratchDir("no-display")).string();
        // A runtime folder as a desktop session has one (private), so the libraries stay quiet.
        std::filesystem::permissions(work, std::filesystem::perms::owner_all);
        const std::string command =
            "cd " + Quoted(work) + " && env -u DISPLAY -u WAYLAND_DISPLAY " + driver +
            " XDG_RUNTIME_DIR=" + Quoted(work) + " XDG_DATA_HOME=" + Quoted(work + "/home") +
            " VSM_RESOURCES=" + Quoted(ResourcesDir()) + " ALSOFT_DRIVERS=null timeout 60 " +
            Quoted(VSM_GAME_EXE) + " >out.log 2>err.log";
        const int raw = std::system(("bash -c " + Quoted(command)).c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 1) << "124 means it was still running after 60 s";
        EXPECT_EQ(FileText(work + "/err.log"), "Graphics initiation error! The game will close.\n");
    }
}

// A display that cannot give the game a GL context (the X server refuses it, as it refuses a game
// whose address-space limit kept the GL driver from loading) fails the display's making. The game
// must say so in its own message, not end in Xlib's lines, and end with a failing status, without
// an exit save: it never got as far as loading anything to save.
TEST(RealGameGl, AGraphicsContextTheDisplayRefusesEndsInTheGamesMessage) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string work = ScratchDir("xvfb-no-context");
    const std::string script = SourceDir() + "/tests/xvfb/refuse_context.sh";
    const std::string command = "bash " + Quoted(script) + " " + Quoted(VSM_GAME_EXE) + " " +
                                Quoted(ResourcesDir()) + " " + Quoted(work);
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    if (WEXITSTATUS(raw) == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    if (WEXITSTATUS(raw) == 5) GTEST_SKIP() << "this X server made the GL context it was to refuse";
    ASSERT_EQ(WEXITSTATUS(raw), 0)
        << "1: still running after the time it has to show its title; 3: no display" << GameEnding(work);
    const std::string out = FileText(work + "/out.log"), err = FileText(work + "/err.log");
    const std::string said = "\nits output:\n" + out + "\nits errors:\n" + err;
    EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 1) << said;
    EXPECT_EQ(err.find("X Error"), std::string::npos) << said;
    // The refusal reaches the game's own error handler ("X error while the game's window was
    // made") or, when it comes in while the video library's handler watches the context being made,
    // that library's error text: either way the box below tells it.
    // The message box, or where none can be shown, its text on standard error.
    const std::string message = "Graphics initiation error! The game will close.\n";
    if (std::filesystem::exists(work + "/box.png")) {
        const PixmapPtr box = LoadPixmap(work + "/box.png");
        ASSERT_TRUE(box);
        std::set<uint32_t> colours;
        for (uint32_t p : box->pixels)
            colours.insert(p & 0xFFFFFFu);
        EXPECT_GE(colours.size(), 3u) << "a blank screen where the box was";
        EXPECT_EQ(err.find(message), std::string::npos) << "a box shown, and its text on standard error too";
    } else {
        EXPECT_NE(err.find(message), std::string::npos) << said;
    }
    EXPECT_EQ(out.find("The game ends on an error"), std::string::npos) << "an exit save" << said;
    // Written as the options were read, before the display was asked for.
    EXPECT_TRUE(std::filesystem::exists(work + "/home/vessamoor/data/options.tsc"));
}

// The wait for the game is bounded by the clock, not by a count of the script's turns: on a
// machine so loaded that each turn takes seconds (here every pause the script makes takes 3 s), a
// game that never ends is given up on once its time has passed, after a turn or two, not after
// as many turns as that time holds at a fifth of a second each (10 for the 2 s here). The turns
// are counted by the pauses the script asks for.
TEST(RealGameGl, TheWaitForTheRefusedContextsMessageIsBoundedByTheClock) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string tools = ScratchDir("slow-turns");
    const std::string pauses = tools + "/pauses";
    for (const auto& [name, text] :
         {std::pair<std::string, std::string>{"bin/sleep",
                                              "echo \"$1\" >>" + Quoted(pauses) + "\nexec /bin/sleep 3\n"},
          {"never-ends", "exec /bin/sleep 600\n"}}) {
        std::filesystem::create_directories(std::filesystem::path(tools + "/" + name).parent_path());
        std::ofstream(tools + "/" + name) << "#!/bin/sh\n" << text;
        std::filesystem::permissions(tools + "/" + name, std::filesystem::perms::owner_all);
    }
    const std::string work = ScratchDir("xvfb-slow-turns");
    const std::string script = SourceDir() + "/tests/xvfb/refuse_context.sh";
    const std::string command = "PATH=" + Quoted(tools + "/bin") + ":\"$PATH\" bash " + Quoted(script) + " " +
                                Quoted(tools + "/never-ends") + " " + Quoted(ResourcesDir()) + " " +
                                Quoted(work) + " 2";
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    if (WEXITSTATUS(raw) == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    EXPECT_EQ(WEXITSTATUS(raw), 1) << "3: no display";
    // The waiting loop's pauses are a fifth of a second; the display's start pauses for less.
    std::istringstream asked(FileText(pauses));
    int turns = 0;
    for (std::string line; std::getline(asked, line);)
        turns += line == "0.2" ? 1 : 0;
    EXPECT_LE(turns, 2) << "the script's wait counts turns, not seconds";
}

} // namespace
} // namespace vsm::test
