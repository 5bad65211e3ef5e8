// A save the per-user folder refuses: every campaign save point of the shell and the exit hook tell
// the player on the screen which folder refused it, and the files saved before stay whole.
#include "shell/ShellFixture.h"

#include "board/TRuneManager.h"
#include "data/DataFolders.h"
#include "frontend/TTitleScreen.h"
#include "modes/CampaignSave.h"
#include "platform/Files.h"
#include "platform/StartSettings.h"
#include "platform/System.h"
#include "profiles/OptionsDocument.h"
#include "profiles/SaveNotice.h"
#include "profiles/TProfileManager.h"
#include "services/GameFlags.h"
#include "shell/MainFlow.h"
#include "shell/SaveOnEnd.h"
#include "shell/ShellScreens.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace vsm::test {

namespace {

// One board level: a won level is the last one, so no map follows its save.
const char* const ONE_LEVEL = R"(Sequence{
	FirstLevel=1
	LastLevel=1
	Level1{ FileName="level_01.tsc" Type=1 }
}
)";

const std::string KEPT =
    ".\nWhat was saved before is kept. Check that the folder exists, has room and can be "
    "written to.";

class FailedSave : public ShellFixture {
  protected:
    void SetUp() override {
        ShellFixture::SetUp();
        WriteData({{"sequencer.tsc", ONE_LEVEL}, {"blocks.tsc", ONE_PIECE_BLOCKS}});
        WriteArchive(
            resources + "data/davar_levels_lp.bca",
            {{"pack.txt", "marker"},
             {"level_01.tsc",
              R"(Settings{ Level{ Number=1 GoalType=1 AvailableDavar="1" AvailableBlocks="p1" } })"}});
        Assemble();
        auto rune = std::make_shared<TRune>();
        rune->id = "1";
        rune->color = "1";
        davar.List.push_back(rune);
        CreatePlayer("Ann");
        ClickThrough();
    }
    void TearDown() override {
        SetFileFaultHook(nullptr);
        ShellFixture::TearDown();
    }

    std::string ProfileFile() const { return profile.path + "/Ann.dat"; }
    std::string OptionsFile() const { return myDocsFolder + "/data/options.tsc"; }
};

TEST_F(FailedSave, EverySavePointNamesTheRefusingFolderAndKeepsTheOldFiles) {
    // The whole per-user folder refuses: whichever save meets it first names both folders, in
    // one box.
    const std::string data = myDocsFolder + "/data";
    const std::string progress = "Your progress could not be saved in the folder\n" + profile.path;
    const std::string progressFirst =
        progress + "\nNor can your options and the hiscores be saved in the folder\n" + data + KEPT;
    const std::string both = progress + "\nand your options not in the folder\n" + data + KEPT;
    const std::string optionsFirst = "Your options could not be saved in the folder\n" + data +
                                     "\nNor can your progress be saved in the folder\n" + profile.path + KEPT;
    struct Case {
        const char* what;
        std::function<void()> save;
        std::vector<std::string> told;
    } cases[] = {
        {"a campaign level won",
         [] {
             profile.SetNumber("level", 1, 0);
             profile.SetNumber("gameState", 1, 1);
             shellScreens.titleShow = [] { return TITLE_CONTINUE; };
             shellScreens.questLevel = [](int) { return 0; };
             MainFlowRound();
         },
         {progressFirst}},
        // The clearing of the old campaign is refused; the save of the won level, refused alike,
        // repeats nothing.
        {"a new campaign begun over the old one, its first level won",
         [] {
             shellScreens.titleShow = [] { return TITLE_NEW_CAMPAIGN; };
             shellScreens.questLevel = [](int) { return 0; };
             MainFlowRound();
         },
         {progressFirst}},
        {"leaving play for the title screen",
         [] {
             saveToProfile = 1;
             saveOptions();
         },
         {both}},
        {"the program ending during a campaign",
         [] {
             saveToProfile = 1;
             OnEnd(saveOnEnd);
             RunExitHook(false);
         },
         {both}},
        {"the program ending outside a campaign",
         [] {
             saveToProfile = 0;
             OnEnd(saveOnEnd);
             RunExitHook(false);
         },
         {optionsFirst}},
        {"the program ending on an error",
         [] {
             saveToProfile = 1;
             OnEnd(saveOnEnd);
             RunExitHook(true);
         },
         {optionsFirst}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFileFaultHook(nullptr);
        // Saves that work: a refusal after them is told again.
        ASSERT_EQ(TellIfNotSaved(profile.SaveProfile(), SaveOptionsOnly()), 0);
        const std::optional<std::string> oldProfile = LoadText(ProfileFile());
        const std::optional<std::string> oldOptions = LoadText(OptionsFile());
        ASSERT_TRUE(oldProfile && oldOptions);
        control->notifications.clear();
        SetFileFaultHook([this](FileOp op, const std::string& path) {
            return op != FileOp::Write || path.rfind(userHome, 0) != 0;
        });
        testing::internal::CaptureStdout();
        c.save();
        testing::internal::GetCapturedStdout();
        SetFileFaultHook(nullptr);
        EXPECT_EQ(control->notifications, c.told);
        EXPECT_EQ(LoadText(ProfileFile()), oldProfile);
        EXPECT_EQ(LoadText(OptionsFile()), oldOptions);
    }
}

// A limit the system sets the game's writes meets its exit save, in a child, which alone takes the
// limit; the program must end by itself, tell the player of that limit once (not of a full disk or
// a folder that refuses), keep the old files whole, leave no temporary file and end with status 1:
// what was played is not kept.
// - A file-size limit (ulimit -f) sends a process that writes past it SIGXFSZ, which would end the
//   program in the middle of its exit save, leaving the temporary file and no word: a campaign
//   whose profile has outgrown the limit.
// - No descriptor left (ulimit -n reached: songs, pictures and archives took every number): the
//   save cannot open its temporary file. Before, the box blamed the folder ("has room and can be
//   written to") and the program ended with status 0.
TEST_F(FailedSave, ALimitOnWritesIsToldAsSuchAndTheProgramEndsByItselfWithStatus1) {
    ASSERT_EQ(TellIfNotSaved(profile.SaveProfile(), SaveOptionsOnly()), 0);
    const std::optional<std::string> oldProfile = LoadText(ProfileFile());
    const std::optional<std::string> oldOptions = LoadText(OptionsFile());
    ASSERT_TRUE(oldProfile && oldOptions);
    // Room for the options, not for the profile grown below.
    const rlim_t sizeLimit = 4096;
    ASSERT_LT(std::filesystem::file_size(OptionsFile()), sizeLimit);
    ASSERT_LT(oldProfile->size(), sizeLimit);
    const std::string tooMany = " could not be saved: too many files open, so the file\n";
    const std::string cannotOpen =
        "\ncould not be written (the game has as many files open as the system lets it).\nWhat was saved "
        "before is kept.";
    struct Case {
        const char* name;
        std::function<bool()> limit; // set in the child; false when it could not be
        std::string told;
    };
    const Case cases[] = {
        {"a file-size limit",
         [&] {
             if (!vsm::test::LimitFileSizeTo(sizeLimit)) return false;
             profile.SetString("notes", std::string(3 * sizeLimit, 'x'), 0);
             return true;
         },
         "Your progress could not be saved: the file\n" + ProfileFile() +
             "\nwould be larger than the system lets the game write\n(a limit on file size, as ulimit -f "
             "sets).\nWhat was saved before is kept.\n"},
#if !defined(__SANITIZE_ADDRESS__)
        // Not under the sanitizers: their runtime looks whether memory can be read through a pipe of
        // its own, and with no descriptor left it takes an object it checks for a broken one and
        // ends the program. The plain build runs it.
        {"no descriptor left", vsm::test::TakeEveryDescriptorLeft,
         "Your progress" + tooMany + ProfileFile() + cannotOpen + "\n\nYour options" + tooMany +
             OptionsFile() + cannotOpen + "\n"},
#endif
    };
    const std::string marker = "notice:\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            BoundChild();
            close(out[0]);
            if (dup2(out[1], STDOUT_FILENO) < 0) _exit(126);
            // As the game's main starts: a write past a file-size limit then fails instead of ending
            // the process.
            if (!ApplyStartSettings()) _exit(124);
            saveToProfile = 1;
            OnEnd(saveOnEnd);
            const int code = RunProgram([&] {
                if (!c.limit()) _exit(125);
                End();
            });
            for (const std::string& notice : control->notifications)
                std::printf("%s%s\n", marker.c_str(), notice.c_str());
            std::fflush(stdout);
            _exit(code);
        }
        close(out[1]);
        const std::string said = vsm::test::ReadToEnd(out[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the saving child " << HowChildEnded(status) << "; its output:\n"
                                       << said;
        EXPECT_EQ(WEXITSTATUS(status), 1) << said;
        const size_t at = said.find(marker);
        ASSERT_NE(at, std::string::npos) << "nothing told; the output:\n" << said;
        EXPECT_EQ(said.substr(at + marker.size()), c.told);
        EXPECT_EQ(LoadText(ProfileFile()), oldProfile);
        EXPECT_EQ(LoadText(OptionsFile()), oldOptions);
        for (const auto& entry : std::filesystem::directory_iterator(profile.path))
            EXPECT_FALSE(IsSaveTempName(entry.path().filename().string())) << entry.path();
    }
}

} // namespace

} // namespace vsm::test
