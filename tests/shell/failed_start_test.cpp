// A start that fails before the game is loaded ends without a save: every file in the player's
// folder (options, profiles with a campaign and a quick game in progress, hiscores, custom levels)
// is byte for byte as it was. A start that completes saves as it ends.
#include "shell/ShellFixture.h"

#include "data/DataFolders.h"
#include "data/TTSCFile.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "profiles/ProfileDefaults.h"
#include "profiles/THiscores.h"
#include "profiles/TProfileManager.h"
#include "shell/MainFlow.h"
#include "shell/ShellScreens.h"
#include "shell/StartUp.h"
#include "shell/TLoading.h"

#include <filesystem>
#include <functional>
#include <map>
#include <new>
#include <string>
#include <vector>

namespace vsm::test {

namespace {

const char* const THREE_LEVELS = R"(Sequence{
	FirstLevel=1
	LastLevel=3
	Level1{ FileName="level_01.tsc" Type=1 }
	Level2{ FileName="level_02.tsc" Type=1 }
	Level3{ FileName="level_03.tsc" Type=1 }
}
)";

// As the player left it, keys in an order of their own: any rewrite shows, even of the same values.
const char* const OPTIONS = "Settings{\n\tlastProfile=\"bob\"\n\tstartingLevel=1\n\tsoundVol=2\n"
                            "\tmusicVol=8\n\tscreenMode=2\n}\n";

// Every file and folder below folder, by its path there, with the file's bytes.
std::map<std::string, std::string> FolderContents(const std::string& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string name = std::filesystem::relative(entry.path(), folder).string();
        contents[name] =
            entry.is_directory() ? "(folder)" : LoadText(entry.path().string()).value_or("(unread)");
    }
    return contents;
}

// The names of the files and folders made, removed or changed between the two.
std::vector<std::string> Changed(const std::map<std::string, std::string>& before,
                                 const std::map<std::string, std::string>& after) {
    std::map<std::string, std::string> all = before;
    all.insert(after.begin(), after.end());
    std::vector<std::string> changed;
    for (const auto& [name, bytes] : all) {
        const auto was = before.find(name), is = after.find(name);
        if (was == before.end() || is == after.end() || was->second != is->second) changed.push_back(name);
    }
    return changed;
}

class FailedStart : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        WriteData({{"sequencer.tsc", THREE_LEVELS}});
        // The folder as earlier runs left it, written by the game's own stores.
        Assemble();
        ASSERT_EQ(CreateNewProfile("ann"), 1);
        ASSERT_EQ(CreateNewProfile("bob"), 1);
        // Bob is half-way through the campaign's first level and has an endless game to resume.
        profile.SetNumber("gameState", 1, 0);
        profile.SetNumber("pointsActual", 250, 0);
        profile.SetNumber("pointsTotal", 4321, 0);
        profile.SetNumber("endlessResume", 1, 0);
        profile.SetNumber("endlessPoints", 900, 0);
        profile.SetString("endlessLevel", "endless_01.tsc", 1);
        ASSERT_EQ(hiscore.add("bob", 900, 0, 2, "12 Dec 2026", "endless_01.tsc"), 0);
        ASSERT_TRUE(SaveText(OPTIONS, OptionsFile()));
        std::filesystem::create_directories(Home() + "/custom-levels");
        ASSERT_TRUE(SaveText("Settings{ Level{ Number=1 } }\n", Home() + "/custom-levels/mine.tsc"));
        ASSERT_TRUE(SaveText("", Home() + "/" + USER_FOLDER_LOCK));
    }
    void TearDown() override {
        ReleaseUserFolderLock();
        ShellFixture::TearDown();
    }

    std::string Home() const { return userHome + "/vessamoor"; }
    std::string OptionsFile() const { return Home() + "/data/options.tsc"; }
};

TEST_F(FailedStart, LeavesEveryFileOfThePlayersAsItWasAndACompletedStartStillSaves) {
    const std::string archive = resources + "data/settings_lp.bca";
    struct Case {
        const char* what;
        std::function<void(HeadlessBackendControl&)> harm;
        std::string told; // the one box; "" for none (the start completes)
    };
    const Case cases[] = {
        {"memory runs out behind the loading screen",
         [](HeadlessBackendControl& c) {
             c.SetScript([](int, FrameInput&) -> bool {
                 if (loading.fadingBall == 2) throw std::bad_alloc();
                 return true;
             });
         },
         OUT_OF_MEMORY_WHILE_LOADING},
        {"the window cannot be opened", [](HeadlessBackendControl& c) { c.windowWorks = false; },
         "Graphics initiation error! The game will close.\nheadless: the window could not be opened"},
        {"an archive goes while the shared assets load",
         [&](HeadlessBackendControl& c) {
             c.SetScript([&](int, FrameInput&) -> bool {
                 if (loading.fadingBall == 2) std::filesystem::remove(archive);
                 return true;
             });
         },
         ".BCA ArchiveFile not Found: " + archive},
        // The last step of the start: the player's campaign position is read from the sequence.
        {"an archive goes during the splash pictures, before the player is loaded",
         [&](HeadlessBackendControl& c) {
             c.SetScript([&](int, FrameInput&) -> bool {
                 if (loading.stage == 1) std::filesystem::remove(archive);
                 return true;
             });
         },
         ".BCA ArchiveFile not Found: " + archive},
        {"the start completes and the player closes the game at the title",
         [](HeadlessBackendControl& c) {
             shellScreens.titleShow = [&c] {
                 FrameInput close;
                 close.terminate = true;
                 c.SetScript(std::vector<FrameInput>{close});
                 return TShellScreens().titleShow();
             };
             c.SetScript(std::vector<FrameInput>(2000));
         },
         ""},
    };
    const std::map<std::string, std::string> before = FolderContents(Home());
    for (const char* name : {".lock", "data/options.tsc", "data/hiscores.dat", "profiles/ann.dat",
                             "profiles/bob.dat", "custom-levels/mine.tsc"})
        ASSERT_EQ(before.count(name), 1u) << name;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WriteData({{"sequencer.tsc", THREE_LEVELS}});
        shellScreens = TShellScreens();
        OnEnd(nullptr);
        control = &UseHeadlessBackend();
        control->overrunFrames = 3000;
        c.harm(*control);
        testing::internal::CaptureStderr();
        const int status = ::vsm::RunProgram([] {
            StartUp();
            MainFlow();
        });
        testing::internal::GetCapturedStderr();
        std::map<std::string, std::string> after = FolderContents(Home());
        if (!c.told.empty()) {
            EXPECT_EQ(status, 1);
            EXPECT_EQ(control->notifications, std::vector<std::string>{c.told}) << "told once, in a box";
            EXPECT_EQ(Changed(before, after), std::vector<std::string>{}) << "a failed start writes nothing";
            continue;
        }
        EXPECT_EQ(status, 0);
        EXPECT_EQ(control->notifications, std::vector<std::string>{});
        // The exit save wrote the options alone, in its own layout, with the values read at start.
        EXPECT_EQ(Changed(before, after), std::vector<std::string>{"data/options.tsc"});
        TTSCFilePtr doc = CreateTSCFile();
        doc->LoadFromText(after["data/options.tsc"]);
        EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "startingLevel", 0), 1);
        EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "screenMode", 0), 2);
        EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "musicVol", 0), 8);
        EXPECT_EQ(GetTSCNumberKey(doc, "Settings", "soundVol", 0), 2);
        EXPECT_EQ(GetTSCStringKey(doc, "Settings", "lastProfile", 0), "bob");
    }
}

} // namespace

} // namespace vsm::test
