// Start-up as a whole: over the built resources to the title screen and out through a close
// request with the options saved; the last player; a refused full screen; damaged data.
#include "shell/ShellFixture.h"

#include "board/BoardSeams.h"
#include "data/BBArchive.h"
#include "data/DataFolders.h"
#include "data/TTSCFile.h"
#include "level/LevelSeams.h"
#include "level/TPointsManager.h"
#include "magic/TRingOfSpells.h"
#include "modes/ModesSeams.h"
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/System.h"
#include "profiles/ProfileDefaults.h"
#include "profiles/TProfileManager.h"
#include "services/GameFlags.h"
#include "services/MouseSeams.h"
#include "services/OptionsSeam.h"
#include "services/ResourceManifest.h"
#include "services/TDeltaTime.h"
#include "services/TMouse.h"
#include "services/TSongManager.h"
#include "services/TSpark.h"
#include "shell/GameHooks.h"
#include "shell/MainFlow.h"
#include "shell/ShellScreens.h"
#include "shell/StartUp.h"
#include "shell/TLoading.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"
#include "support/WatchedPipe.h"
#include "widgets/SharedAssets.h"
#include "widgets/SharedImageIds.h"
#include "widgets/TContainer.h"
#include "widgets/TFont.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <optional>
#include <stdexcept>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace vsm::test {

namespace {

class StartUpGame : public ShellFixture {
  protected:
    // Runs the whole program as main does: start-up, the main flow, and the exit hook after the
    // program ended, which must end with `status` (1 when its exit save cannot be written). Returns
    // the frame at which the title screen was reached (-1 for never).
    int RunProgram(int status = 0) {
        int titleFrame = -1;
        shellScreens.titleShow = [&] {
            titleFrame = control->Frame();
            // The player closes the window at the title.
            FrameInput close;
            close.terminate = true;
            control->SetScript(std::vector<FrameInput>{close});
            return TShellScreens().titleShow();
        };
        control->SetScript(std::vector<FrameInput>(2000));
        EXPECT_EQ(Run(), status);
        return titleFrame;
    }
    // The program as main runs it; returns its exit code.
    static int Run() {
        return ::vsm::RunProgram([] {
            StartUp();
            MainFlow();
        });
    }
    std::string OptionsFile() const { return userHome + "/vessamoor/data/options.tsc"; }
    TTSCFilePtr SavedOptions() const {
        TTSCFilePtr doc = CreateTSCFile();
        LoadTSCFile(doc, OptionsFile());
        return doc;
    }
};

TEST_F(StartUpGame, AFirstRunOverTheBuiltGameReachesTheTitleAndSavesTheOptionsOnClose) {
    UseBuiltResources();
    // Start-up must fill every hook itself, not inherit them from the fixture's assembly.
    mouseSeams = TMouseSeams();
    boardSeams = TBoardSeams();
    levelSeams = TLevelSeams();
    ringSeams = TRingSeams();
    modesSeams = TModesSeams();
    for (const TGameHook& hook : GameHooks())
        ASSERT_FALSE(hook.isSet()) << hook.name;
    const int titleFrame = RunProgram();
    EXPECT_GT(titleFrame, 100); // after the loading screen's fades and the end effect
    EXPECT_EQ(gameState, 0);
    // Seeded from the wall clock, not from the run's own clock, which starts near zero.
    EXPECT_GT(RndSeed(), 100000u);

    // Everything the loading screen promises the other screens.
    for (int id : {DATA_SCROLL_TOP, DATA_SCROLL_MIDDLE, DATA_SCROLL_BOTTOM, DATA_ROPE, DATA_LOADING_TEXT}) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(data.GetImage(id));
    }
    for (int id = DATA_FONT_TITLE_28; id <= DATA_FONT_CAPITALS_16; ++id) {
        SCOPED_TRACE(id);
        EXPECT_TRUE(data.GetTTFont(id));
    }
    EXPECT_TRUE(fonts[0] && fonts[1]);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(SparkImage(i)) << i;
    EXPECT_TRUE(mouse.cursor);
    for (const char* song : {"sfx/glyndra-song.ogg", "sfx/glyndra-map.ogg", "sfx/ringo.ogg"}) {
        MusicFilePtr entry = songManager.findSong(song);
        EXPECT_TRUE(entry && entry->s) << song;
    }
    EXPECT_EQ(loading.stage, 3);
    EXPECT_FLOAT_EQ(deltaTime.dFps, 60);
    // The loading screen keeps only the caption the story viewer draws.
    EXPECT_TRUE(!loading.img && !loading.logo && !loading.ballOne && !loading.ballTwo);
    EXPECT_EQ(loading.loadingText, data.GetImage(DATA_LOADING_TEXT));

    // Every hook of the one list is filled.
    for (const TGameHook& hook : GameHooks())
        EXPECT_TRUE(hook.isSet()) << hook.name;

    // The exit hook wrote the options document: the defaults, no player yet.
    TTSCFilePtr doc = SavedOptions();
    EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "screenMode", 0), 1);
    EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "musicVol", 0), 5);
    EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "soundVol", 0), 7);
    EXPECT_EQ(doc->GetKeyList("Settings").size(), 4u);
    EXPECT_TRUE(control->notifications.empty());
    // The window carries the game's icon.
    ASSERT_TRUE(control->windowIcon);
    EXPECT_EQ(PixmapWidth(control->windowIcon), 64);
    EXPECT_EQ(PixmapHeight(control->windowIcon), 64);
}

TEST_F(StartUpGame, AMissingWindowIconIsOneLineAndTheGamePlaysOn) {
    // The test's pictures are the built ones but for the window's icon.
    const std::filesystem::path gfx = resources + "gfx";
    const std::filesystem::path built = std::filesystem::read_symlink(gfx);
    std::filesystem::remove(gfx);
    std::filesystem::create_directory(gfx);
    for (const std::filesystem::directory_entry& entry : std::filesystem::directory_iterator(built))
        if ("gfx/" + entry.path().filename().string() != WINDOW_ICON)
            std::filesystem::create_symlink(entry.path(), gfx / entry.path().filename());
    ASSERT_FALSE(std::filesystem::exists(resources + WINDOW_ICON));
    std::vector<std::string> lines;
    SetPrintListener([&](const std::string& line) {
        if (line.find("icon") != std::string::npos) lines.push_back(line);
    });
    const int titleFrame = RunProgram();
    SetPrintListener(nullptr);
    EXPECT_GE(titleFrame, 0) << "the title screen is reached";
    EXPECT_EQ(lines, std::vector<std::string>{"window icon not found: " + resources + WINDOW_ICON +
                                              "; the window has none"});
    EXPECT_FALSE(control->windowIcon);
    EXPECT_TRUE(control->notifications.empty()) << "no box for an icon";
}

// A test replays a game by the seed it sets in VSM_SEED (the fixture starts without one).
TEST_F(StartUpGame, TheSeedATestSetsIsTheGeneratorsSeed) {
    setenv("VSM_SEED", "7", 1);
    RunProgram();
    EXPECT_EQ(RndSeed(), 7u);
}

TEST_F(StartUpGame, TheLastPlayerIsSelectedAndLoaded) {
    Assemble(); // a store over the same folder, as an earlier run left it
    ASSERT_EQ(CreateNewProfile("Ann"), 1);
    ASSERT_EQ(CreateNewProfile("Bob"), 1);
    profile.SetNumber("gameState", 2, 1);
    ASSERT_TRUE(SaveText("Settings{\n\tscreenMode=2\n\tlastProfile=\"Bob\"\n}\n", OptionsFile()));

    RunProgram();
    ASSERT_TRUE(profile.selectedProfile);
    EXPECT_EQ(profile.selectedProfile->name, "Bob");
    EXPECT_EQ(gameState, 2); // Bob's game state was loaded
    EXPECT_EQ(GetTSCStringKey(SavedOptions(), "Settings", "lastProfile", 0), "Bob");
}

TEST_F(StartUpGame, APipeOrAHugeOptionsFileIsSetAsideUnread) {
    UseBuiltResources();
    const std::string data = userHome + "/vessamoor/data";
    std::filesystem::create_directories(data);
    for (bool pipe : {true, false}) {
        SCOPED_TRACE(pipe ? "a pipe" : "a huge file");
        std::filesystem::remove(OptionsFile());
        std::filesystem::remove(OptionsFile() + ".damaged");
        std::unique_ptr<WatchedPipe> watched;
        if (pipe) {
            watched = std::make_unique<WatchedPipe>(OptionsFile());
        } else {
            { std::ofstream(OptionsFile(), std::ios::binary); }
            std::filesystem::resize_file(OptionsFile(), uintmax_t(8) << 30); // sparse: takes no room
        }
        EXPECT_GE(RunProgram(), 0) << "the title screen is reached";
        if (watched) {
            EXPECT_FALSE(watched->Opened()) << "the pipe is never opened";
        }
        EXPECT_TRUE(std::filesystem::exists(OptionsFile() + ".damaged")) << "the player's file is kept aside";
        EXPECT_EQ(GetTSCNumberKey(SavedOptions(), "Settings", "musicVol", 0), 5) << "the defaults are saved";
    }
}

TEST_F(StartUpGame, AnErrorMidCampaignSavesTheOptionsButLeavesTheCampaignAtItsLastSave) {
    Assemble();
    ASSERT_EQ(CreateNewProfile("ann"), 1);
    profile.SetNumber("pointsTotal", 1000, 1);
    const std::string profileFile = userHome + "/vessamoor/profiles/ann.dat";
    const std::string lastGoodSave = LoadText(profileFile).value_or("");
    for (bool error : {true, false}) {
        SCOPED_TRACE(error ? "an error" : "a close request");
        ASSERT_TRUE(SaveText(lastGoodSave, profileFile));
        std::filesystem::remove(OptionsFile());
        // The player is in the campaign when something goes wrong half-way through a change.
        shellScreens.titleShow = [error]() -> int {
            saveToProfile = 1;
            points.total = 5555;
            if (error) throw std::runtime_error("a fault half-way through");
            End();
        };
        control->SetScript(std::vector<FrameInput>(2000));
        std::vector<std::string> lines;
        SetPrintListener([&](const std::string& line) { lines.push_back(line); });
        testing::internal::CaptureStderr();
        EXPECT_EQ(Run(), error ? 1 : 0);
        const std::string err = testing::internal::GetCapturedStderr();
        SetPrintListener(nullptr);
        EXPECT_EQ(GetTSCStringKey(SavedOptions(), "Settings", "lastProfile", 0), "ann")
            << "the options are saved";
        if (error) {
            EXPECT_EQ(LoadText(profileFile).value_or(""), lastGoodSave) << "the last good save stays";
            EXPECT_NE(err.find("Unexpected error: a fault half-way through"), std::string::npos);
            EXPECT_NE(
                std::find(
                    lines.begin(), lines.end(),
                    "The game ends on an error: the options are saved, the campaign keeps its last save"),
                lines.end());
        } else {
            TTSCFilePtr saved = CreateTSCFile();
            LoadTSCFile(saved, profileFile);
            EXPECT_EQ(GetTSCNumberKey(saved, "Profile", "pointsTotal", 0), 5555)
                << "a close saves the campaign";
        }
    }
}

TEST_F(StartUpGame, MemoryRunningOutWhileLoadingIsToldOnceInTheGamesBoxAndEndsTheGameAsFailed) {
    // The allocation that fails comes half-way through the shared assets, as a font's bytes did
    // under an address-space limit: the window is open.
    control->SetScript([](int, FrameInput&) -> bool {
        if (loading.fadingBall == 2) throw std::bad_alloc();
        return true;
    });
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    const int status = Run();
    const std::string printed = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 1) << "a script that started the game learns that it did not start";
    EXPECT_EQ(control->notifications, std::vector<std::string>{OUT_OF_MEMORY_WHILE_LOADING});
    EXPECT_NE(std::string(OUT_OF_MEMORY_WHILE_LOADING).find("ran out of memory while loading"),
              std::string::npos);
    EXPECT_EQ(err, "") << "told in the box, not again on standard error";
    // The game was never loaded: there is nothing to save (failed_start_test checks the files).
    EXPECT_EQ(printed.find("The game ends on an error"), std::string::npos) << "an exit save:\n" << printed;
}

TEST_F(StartUpGame, StaleTemporaryFilesOfSavesAreRemovedAndNothingElse) {
    Assemble();
    ASSERT_EQ(CreateNewProfile("ann"), 1);
    const std::string home = userHome + "/vessamoor";
    const std::vector<std::string> stale = {
        home + "/data/.options.tsc.tmp-AbC123",    home + "/data/.hiscores.dat.tmp-Zz9Zz9",
        home + "/data/..save-check.tmp-a1B2c3",    home + "/profiles/.ann.dat.tmp-x1Y2z3",
        home + "/profiles/.bob.dat.new",           home + "/profiles/..bob.dat.new.tmp-q1w2e3",
        home + "/profiles/..save-check.tmp-Q9w8E7"};
    // The player's own files, and hidden files other programs keep in these folders.
    const std::vector<std::string> kept = {home + "/profiles/ann.dat",
                                           home + "/data/notes.tmp",
                                           home + "/.options.tsc.tmp-AbC123",
                                           home + "/data/.notes.new",
                                           home + "/data/.foo.tmp-ZZZZZZ",
                                           home + "/data/.ann.dat.tmp-x1Y2z3",
                                           home + "/profiles/.notes.new",
                                           home + "/profiles/.foo.tmp-ZZZZZZ",
                                           home + "/profiles/.editor.swp.tmp-aaaaaa",
                                           home + "/profiles/.options.tsc.tmp-AbC123"};
    const std::string lockFile = home + "/" + USER_FOLDER_LOCK;
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "the folder locked" : "the folder's lock not taken");
        for (const std::string& path : stale)
            ASSERT_TRUE(SaveText("Profile{}\n", path));
        for (size_t i = 1; i < kept.size(); ++i)
            ASSERT_TRUE(SaveText("mine\n", kept[i]));
        // A lock file that cannot be opened: another copy may be saving right now.
        ReleaseUserFolderLock();
        std::filesystem::remove(lockFile);
        if (!locked) std::filesystem::create_symlink(home + "/elsewhere", lockFile);
        testing::internal::CaptureStdout();
        RunProgram();
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_EQ(printed.find("Cannot lock") != std::string::npos, !locked);
        for (const std::string& path : stale)
            EXPECT_EQ(FileType(path), locked ? FILETYPE_NONE : FILETYPE_FILE) << path;
        for (const std::string& path : kept)
            EXPECT_EQ(FileType(path), FILETYPE_FILE) << path;
    }
}

TEST_F(StartUpGame, AFolderThatCannotBeWrittenIsToldAtStartOnceAndTheGamePlaysOn) {
    // The per-user folder of an earlier run now refuses every file written into it, as a
    // read-only or full disk does.
    const std::string home = userHome + "/vessamoor";
    std::filesystem::create_directories(home + "/profiles");
    std::filesystem::create_directories(home + "/data");
    SetFileFaultHook(
        [&](FileOp op, const std::string& path) { return op != FileOp::Write || path.rfind(home, 0) != 0; });
    testing::internal::CaptureStdout();
    // Nothing of the run is kept: the status says so.
    const int titleFrame = RunProgram(1);
    testing::internal::GetCapturedStdout();
    SetFileFaultHook(nullptr);
    EXPECT_GE(titleFrame, 0) << "the title screen is reached";
    // Told before the loading screen, and not again when the options are saved at the end.
    EXPECT_EQ(
        control->notifications,
        std::vector<std::string>{"Nothing can be saved in the folders\n" + home + "/profiles\n" + home +
                                 "/data\nYou can play, but your progress, your options and the hiscores will "
                                 "not be kept\nuntil they can be written to. Check that the folders exist, "
                                 "have room and can be written to."});
    EXPECT_FALSE(std::filesystem::exists(home + "/data/options.tsc"));
}

TEST_F(StartUpGame, AFolderThatCannotBeMadeIsToldInAMessageBox) {
    struct Case {
        const char* inTheWay; // below the per-user folder's parent
        bool starts;
    };
    const Case cases[] = {{"vessamoor", false}, {"vessamoor/profiles", false}, {"vessamoor/data", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.inTheWay);
        std::filesystem::remove_all(userHome);
        std::filesystem::create_directories(userHome + "/vessamoor");
        const std::string blocked = userHome + "/" + c.inTheWay;
        std::filesystem::remove_all(blocked);
        ASSERT_TRUE(SaveText("not a folder", blocked));
        control->notifications.clear();
        if (c.starts) {
            // Its options cannot be kept: the status says so.
            EXPECT_GE(RunProgram(1), 0) << "the title screen is reached";
            EXPECT_EQ(control->notifications.size(), 1u) << "told once, not again at the saves there";
        } else {
            int exitCode = 0;
            try {
                StartUp();
            } catch (const ProgramEnd& end) {
                exitCode = end.exitCode;
            }
            EXPECT_EQ(exitCode, 1);
        }
        ASSERT_FALSE(control->notifications.empty());
        EXPECT_NE(control->notifications[0].find(blocked + " (a file of that name is in the way)"),
                  std::string::npos)
            << control->notifications[0];
        EXPECT_EQ(LoadText(blocked).value_or(""), "not a folder") << "the player's file is left alone";
    }
}

TEST_F(StartUpGame, ASecondCopyOnTheSameFolderSaysSoAndDoesNotStart) {
    const std::string folder = userHome + "/vessamoor";
    std::filesystem::create_directories(folder);
    const std::string lockFile = folder + "/" + USER_FOLDER_LOCK;
    // Another copy of the game: a child process that takes the folder's lock and keeps it until
    // it is killed.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t other = ::fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        BoundChild();
        ::close(ready[0]);
        const char held = HoldUserFolderLock(lockFile) == FileLock::Held ? 'y' : 'n';
        if (::write(ready[1], &held, 1) != 1) ::_exit(2);
        for (;;)
            ::pause();
    }
    // The holder waits for ever: whatever check below fails, it must not outlive the test.
    struct Holder {
        pid_t pid;
        void Kill() {
            if (pid <= 0) return;
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            pid = 0;
        }
        ~Holder() { Kill(); }
    } holder{other};
    ::close(ready[1]);
    char held = 0;
    ASSERT_EQ(::read(ready[0], &held, 1), 1)
        << "the other copy ended before it told whether it took the lock";
    ::close(ready[0]);
    ASSERT_EQ(held, 'y');

    int exitCode = 0;
    try {
        StartUp();
    } catch (const ProgramEnd& end) {
        exitCode = end.exitCode;
    }
    RunExitHook();
    EXPECT_EQ(exitCode, 1);
    ASSERT_EQ(control->notifications.size(), 1u);
    EXPECT_NE(control->notifications[0].find("already running with the folder " + folder), std::string::npos)
        << control->notifications[0];
    EXPECT_FALSE(std::filesystem::exists(OptionsFile())) << "the second copy saves nothing";

    // The holder dies without a word: its lock file stays, and it no longer blocks.
    holder.Kill();
    ASSERT_TRUE(std::filesystem::exists(lockFile));
    control->notifications.clear();
    EXPECT_GE(RunProgram(), 0) << "the title screen is reached";
    EXPECT_TRUE(control->notifications.empty());
    EXPECT_EQ(HoldUserFolderLock(lockFile), FileLock::Held);
    ReleaseUserFolderLock();
}

TEST_F(StartUpGame, ARefusedFullScreenRunsInAWindowAndIsRemembered) {
    control->fullScreenWorks = false;
    RunProgram();
    EXPECT_EQ(options.screenMode, 2);
    EXPECT_EQ(GetTSCNumberKey(SavedOptions(), "Settings", "screenMode", 0), 2);
}

TEST_F(StartUpGame, ABrokenOrMissingArchiveIsNamedInABoxAndEndsTheGameAsFailed) {
    const std::string data = resources + "data/";
    const std::string ring = data + "ring_levels_lp.bca", puzzle = data + "puzzle_levels_lp.bca";
    auto withoutMarker = [](const std::string& path) { WriteArchive(path, {{"other.tsc", "A{}"}}); };
    auto lost = [&](const std::string& files) {
        return "Vessamoor cannot start: of the 5 files of its resources in " + resources + ", " + files +
               "\nReinstall the game, or set VSM_RESOURCES to a complete copy of its resources.";
    };
    struct Case {
        const char* what;
        std::function<void()> harm;
        std::string told;
    } cases[] = {
        {"an archive without its marker", [&] { withoutMarker(ring); }, "Files corrupted\n" + ring},
        {"two archives without their marker",
         [&] {
             withoutMarker(ring);
             withoutMarker(puzzle);
         },
         "Files corrupted\n" + puzzle + "\n" + ring},
        // The resources are held to their manifest before anything is read from them.
        {"a level archive missing", [&] { std::filesystem::remove(ring); },
         lost("1 is missing:\ndata/ring_levels_lp.bca (missing)")},
        {"one missing, one damaged",
         [&] {
             std::filesystem::remove(ring);
             withoutMarker(puzzle);
         },
         lost("1 is missing:\ndata/ring_levels_lp.bca (missing)")},
        {"the settings archive missing", [&] { std::filesystem::remove(data + "settings_lp.bca"); },
         lost("1 is missing:\ndata/settings_lp.bca (missing)")},
        {"a listed picture missing",
         [&] {
             std::ofstream manifest(resources + RESOURCES_MANIFEST, std::ios::trunc);
             manifest << "files 6\ngfx/lost.png\n";
             for (const char* archive : LP_ARCHIVES)
                 manifest << archive << "\n";
         },
         "Vessamoor cannot start: of the 6 files of its resources in " + resources +
             ", 1 is missing:\ngfx/lost.png (missing)\nReinstall the game, or set VSM_RESOURCES to a "
             "complete "
             "copy of its resources."},
        {"no manifest", [&] { std::filesystem::remove(resources + RESOURCES_MANIFEST); },
         "Vessamoor cannot find its resources: the folder " + resources +
             " named by VSM_RESOURCES does not hold gfx, sfx, data and manifest.txt.\nSet VSM_RESOURCES to "
             "the "
             "folder that holds them, or leave it unset."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData({});
        c.harm();
        control->notifications.clear();
        testing::internal::CaptureStderr();
        testing::internal::CaptureStdout();
        const int status = Run();
        const std::string printed = testing::internal::GetCapturedStdout();
        // Outside the capture, so that a failure's message is seen.
        EXPECT_EQ(status, 1) << "a script that started the game learns that it did not start";
        testing::internal::GetCapturedStderr();
        EXPECT_EQ(control->notifications, std::vector<std::string>{c.told});
        EXPECT_EQ(printed.find(".BCA"), std::string::npos) << "nothing but the box's message: " << printed;
        EXPECT_FALSE(std::filesystem::exists(userHome + "/vessamoor")) << "nothing is made or written";
    }
}

// Any number a 32-bit seed holds is taken as it is; anything else is told in one line naming
// it, and the clock seeds the game. Unset and empty are the clock's, silently.
TEST(ChooseSeedTest, ANumberIsTheSeedAndAnythingElseIsToldOnce) {
    const struct {
        const char* value;
        std::optional<uint32_t> seed; // none: told, and the clock's
    } cases[] = {{"0", 0u},          {"42", 42u},         {"0042", 42u}, {"4294967295", 4294967295u},
                 {"4294967296", {}}, {"99999999999", {}}, {"-1", {}},    {"+7", {}},
                 {" 7", {}},         {"7 ", {}},          {"12abc", {}}, {"0x10", {}},
                 {"seven", {}},      {"1.5", {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        std::vector<std::string> printed;
        SetPrintListener([&](const std::string& line) { printed.push_back(line); });
        const uint32_t seed = ChooseSeed(c.value);
        SetPrintListener(nullptr);
        if (c.seed) {
            EXPECT_EQ(seed, *c.seed);
            EXPECT_EQ(printed, std::vector<std::string>{});
        } else {
            EXPECT_EQ(printed, std::vector<std::string>{std::string("VSM_SEED=\"") + c.value +
                                                        "\" is not a number from 0 to 4294967295; the game "
                                                        "is seeded from the clock"});
        }
    }
    for (const char* unset : {static_cast<const char*>(nullptr), ""}) {
        std::vector<std::string> printed;
        SetPrintListener([&](const std::string& line) { printed.push_back(line); });
        ChooseSeed(unset);
        SetPrintListener(nullptr);
        EXPECT_EQ(printed, std::vector<std::string>{}) << (unset ? "empty" : "unset");
    }
}

TEST(BrokenArchivesMessageTest, AnArchiveThePlayerMayNotReadIsToldSoNotAsCorrupted) {
    const std::string data = ScratchDir("unreadable") + "/";
    const std::string locked = data + "ring_levels_lp.bca", damaged = data + "popups_lp.bca",
                      gone = data + "puzzle_levels_lp.bca";
    WriteArchive(locked, {{"pack.txt", "marker"}});
    WriteArchive(damaged, {{"other.tsc", "A{}"}});
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(AsPlayer([&] {
                  return BrokenArchivesMessage({locked, damaged, gone});
              }),
              "Files corrupted\n" + damaged + "\n" + locked + " cannot be read: Permission denied\n" +
                  ".BCA ArchiveFile not Found: " + gone);
}

} // namespace

} // namespace vsm::test
