// The real executable started with a low limit on open files (descriptor_limit.sh): a soft limit it
// raises, a hard limit above what it needs, and a hard limit too low, told in a box, to a game
// started with SIGCHLD ignored too; and every descriptor taken from it before its exit save.
#include "GameScript.h"
#include "platform/DescriptorLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace vsm::test {
namespace {

// A limit on open files the game plays under as with none.
struct PlayedLimit {
    const char* how;   // descriptor_limit.sh's word for it
    rlim_t hardNeeded; // the hard limit the run needs in the process that starts it
};

// A failure names the run by the script's word.
void PrintTo(const PlayedLimit& limit, std::ostream* out) {
    *out << limit.how;
}

// With a soft limit of 16 and the hard one left high ("soft"), the game plays as with none: no file
// of its own refused, the first player named, the main menu reached, and SIGTERM ends it with status
// 0 and its saves read back. Before, about 50 of its files could not be read ("Too many open
// files"), the title had no pointer and OK on the name prompt did nothing. A hard limit of 48
// ("hard48") is above what the game needs, beside the standard three (DESCRIPTORS_NEEDED), and one
// of 22 ("hard22") is that need itself: both play the same, their start not refused. Each is a test
// of its own, so that each run has its own time and CTest runs them side by side.
class DescriptorLimitPlayedGl : public ::testing::TestWithParam<PlayedLimit> {};

TEST_P(DescriptorLimitPlayedGl, AsWithNone) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max < GetParam().hardNeeded)
        GTEST_SKIP() << "the hard limit on open files here is " << own.rlim_max << ", below the "
                     << GetParam().hardNeeded << " the run needs";
    const std::string work = ScratchDir(std::string("xvfb-limit-") + GetParam().how);
    const int status = RunGameScript("descriptor_limit.sh", work, GetParam().how);
    if (status == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    ASSERT_EQ(status, 0)
        << "1: a step was not seen (a message box before the title: the start was refused), or still "
           "running 30 s after SIGTERM; 3: no display or window; 4: ended without its exit save; 6: it "
           "refused files of its own (screenshots in "
        << work << "/shots)" << GameEnding(work);
    EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 0) << GameEnding(work);

    const std::string user = work + "/home/vessamoor";
    EXPECT_EQ(SavedPlayers(user, "mira").GetProfilesList(), std::vector<std::string>{"mira"});
}

// Each test is named after the script's word (…/soft, …/hard48).
INSTANTIATE_TEST_SUITE_P(, DescriptorLimitPlayedGl,
                         ::testing::Values(PlayedLimit{"soft", DESCRIPTOR_LIMIT_WANTED},
                                           PlayedLimit{"hard48", 48}, PlayedLimit{"hard22", 22}),
                         [](const ::testing::TestParamInfo<PlayedLimit>& info) { return info.param.how; });

// Descriptors open in the test, none closed on exec: what a test runner or CI service may leave
// to what it starts. Each would take a number below a game's limit of 16 and leave its box none.
class LeftOpen {
  public:
    explicit LeftOpen(int count) {
        for (int i = 0; i < count; ++i) {
            const int fd = open("/dev/null", O_RDONLY);
            if (fd >= 0) fds_.push_back(fd);
        }
    }
    ~LeftOpen() {
        for (const int fd : fds_)
            close(fd);
    }
    LeftOpen(const LeftOpen&) = delete;
    LeftOpen& operator=(const LeftOpen&) = delete;

  private:
    std::vector<int> fds_;
};

// A hard limit of 16, too low for any soft limit to leave the game what it needs, and what the game
// was started with beside it.
struct RefusedLimit {
    const char* how; // descriptor_limit.sh's word for it
    int leftOpen;    // descriptors the test leaves open to what it starts
};

void PrintTo(const RefusedLimit& limit, std::ostream* out) {
    *out << limit.how;
}

// With a hard limit of 16 no soft limit leaves the game what it needs: it says so in one message box,
// before any window of its own, ends with status 1 once the box is answered, and every file of the
// returning player's folder is as it was. Before, it showed its title without a pointer and with
// about 50 of its files missing, and told nothing on the screen: its boxes needed a descriptor too.
// The box is shown, so its text is not printed as well: a box that cannot show has it go to
// standard error.
// - "hard" starts with 13 descriptors left open, as a CI service once started it: the game is
//   started with the standard three alone, as from a desktop, or its box finds no number free.
// - "hard-chld-ignored" starts the game with SIGCHLD ignored, as a parent that ignores it hands it on
//   through exec. Before, the system reaped the process the video library shows its box from, the
//   library's wait for it failed, and the game took the box answered for one that could not show:
//   its text went to standard error too.
class DescriptorLimitRefusedGl : public ::testing::TestWithParam<RefusedLimit> {};

TEST_P(DescriptorLimitRefusedGl, IsToldInOneBoxAloneAndKeepsTheFilesWhole) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string work = ScratchDir(std::string("xvfb-limit-") + GetParam().how);
    const LeftOpen leftOpen(GetParam().leftOpen);
    const int status = RunGameScript("descriptor_limit.sh", work, GetParam().how);
    if (status == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    ASSERT_EQ(status, 0) << "1: its window opened, or it was still running; 3: no display; 5: a file of the "
                            "per-user folder changed (screenshots in "
                         << work << "/shots)" << GameEnding(work);
    const std::string log = FileText(work + "/game.log");
    EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 1) << log;
    EXPECT_EQ(std::atoi(FileText(work + "/boxes").c_str()), 1) << "boxes shown";
    ASSERT_TRUE(std::filesystem::exists(work + "/box.png")) << "no box was drawn\n" << log;
    EXPECT_EQ(log.find("cannot start"), std::string::npos) << "the box's text was printed as well:\n" << log;
    EXPECT_EQ(log.find("Too many open files"), std::string::npos) << log;
}

// Each test is named after the script's word, '-' as '_' (…/hard, …/hard_chld_ignored).
INSTANTIATE_TEST_SUITE_P(, DescriptorLimitRefusedGl,
                         ::testing::Values(RefusedLimit{"hard", 13}, RefusedLimit{"hard-chld-ignored", 0}),
                         [](const ::testing::TestParamInfo<RefusedLimit>& info) {
                             std::string name = info.param.how;
                             for (char& c : name)
                                 if (c == '-') c = '_';
                             return name;
                         });

// Every descriptor taken from the game at the main menu (its limit lowered from outside), then
// SIGTERM: its exit save cannot open its files. It says so, as what it is ("too many files open"),
// once, on standard error where no box can show (a box needs a display connection of its own), and
// ends with status 1. Before, it blamed the folder ("has room and can be written to") and ended with
// status 0.
TEST(DescriptorLimitTakenGl, AnExitSaveRefusedForWantOfDescriptorsIsToldAsSuchAndEndsWithStatus1) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "prlimit"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string work = ScratchDir("xvfb-limit-taken");
    const int status = RunGameScript("descriptor_limit.sh", work, "taken");
    if (status == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    ASSERT_EQ(status, 0) << "1: a step was not seen, or still running 30 s after SIGTERM; 3: no display or "
                            "window; 4: its options were written all the same (screenshots in "
                         << work << "/shots)" << GameEnding(work);
    const std::string log = FileText(work + "/game.log");
    EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 1) << log;
    const std::string told = "Your options could not be saved: too many files open";
    const size_t first = log.find(told);
    EXPECT_NE(first, std::string::npos) << log;
    EXPECT_EQ(log.find(told, first + 1), std::string::npos) << "told more than once:\n" << log;
    EXPECT_EQ(log.find("can be written to"), std::string::npos) << "the folder was blamed:\n" << log;
}

} // namespace
} // namespace vsm::test
