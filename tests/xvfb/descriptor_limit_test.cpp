// The real executable started with a low limit on open files (descriptor_limit.sh): a soft limit it
// raises, and a hard limit too low, told in a box, to a game started with SIGCHLD ignored too.
#include "GameScript.h"
#include "platform/DescriptorLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace vsm::test {
namespace {

// With a soft limit of 16 and the hard one left high, the game plays as with none: no file of its own
// refused, the first player named, the main menu reached, and SIGTERM ends it with status 0 and its
// saves read back. Before, about 50 of its files could not be read ("Too many open files"), the title
// had no pointer and OK on the name prompt did nothing.
TEST(DescriptorLimitGl, ASoftLimitOf16PlaysAsWithNone) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    rlimit own{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max < DESCRIPTOR_LIMIT_WANTED)
        GTEST_SKIP() << "the hard limit on open files here is " << own.rlim_max << ", below the "
                     << DESCRIPTOR_LIMIT_WANTED << " the game raises its soft limit to";
    const std::string work = ScratchDir("xvfb-limit-soft");
    const int status = RunGameScript("descriptor_limit.sh", work, "soft");
    if (status == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    ASSERT_EQ(status, 0)
        << "1: a step was not seen, or still running 30 s after SIGTERM; 3: no display or "
           "window; 4: ended without its exit save; 6: it refused files of its own (screenshots in "
        << work << "/shots)" << GameEnding(work);
    EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 0) << GameEnding(work);

    const std::string user = work + "/home/vessamoor";
    EXPECT_EQ(SavedPlayers(user, "mira").GetProfilesList(), std::vector<std::string>{"mira"});
}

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

// With a hard limit of 16 no soft limit leaves the game what it needs: it says so in one message box,
// before any window of its own, ends with status 1 once the box is answered, and every file of the
// returning player's folder is as it was. Before, it showed its title without a pointer and with
// about 50 of its files missing, and told nothing on the screen: its boxes needed a descriptor too.
// The run starts with 13 descriptors left open, as a CI service once started it: the game is started
// with the standard three alone, as from a desktop, or its box finds no number free.
TEST(DescriptorLimitGl, AHardLimitOf16IsToldInOneBoxAndKeepsTheFilesWhole) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string work = ScratchDir("xvfb-limit-hard");
    const LeftOpen leftOpen(13);
    const int status = RunGameScript("descriptor_limit.sh", work, "hard");
    if (status == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    ASSERT_EQ(status, 0) << "1: its window opened, or it was still running; 3: no display; 5: a file of the "
                            "per-user folder changed (screenshots in "
                         << work << "/shots)" << GameEnding(work);
    const std::string log = FileText(work + "/game.log");
    EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 1) << log;
    EXPECT_EQ(std::atoi(FileText(work + "/boxes").c_str()), 1) << "boxes shown";
    ASSERT_TRUE(std::filesystem::exists(work + "/box.png")) << "no box was drawn\n" << log;
    // Shown, so not printed as well: a box that cannot show has its text go to standard error.
    EXPECT_EQ(log.find("cannot start"), std::string::npos) << log;
    EXPECT_EQ(log.find("Too many open files"), std::string::npos) << log;
}

// Started with SIGCHLD ignored (a parent that ignores it hands that on through exec), the same box
// shows and is answered, and its text is not printed as well. Before, the system reaped the process
// the video library shows its box from, the library's wait for it failed, and the game took the box
// answered for one that could not show: its text went to standard error too.
TEST(DescriptorLimitGl, AHardLimitOf16IsToldInOneBoxAloneWhenStartedWithSIGCHLDIgnored) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const std::string work = ScratchDir("xvfb-limit-hard-chld");
    const int status = RunGameScript("descriptor_limit.sh", work, "hard-chld-ignored");
    if (status == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    ASSERT_EQ(status, 0) << "1: its window opened, or it was still running; 3: no display; 5: a file of the "
                            "per-user folder changed (screenshots in "
                         << work << "/shots)" << GameEnding(work);
    const std::string log = FileText(work + "/game.log");
    EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), 1) << log;
    EXPECT_EQ(std::atoi(FileText(work + "/boxes").c_str()), 1) << "boxes shown";
    ASSERT_TRUE(std::filesystem::exists(work + "/box.png")) << "no box was drawn\n" << log;
    EXPECT_EQ(log.find("cannot start"), std::string::npos) << "the box's text was printed as well:\n" << log;
}

} // namespace
} // namespace vsm::test
