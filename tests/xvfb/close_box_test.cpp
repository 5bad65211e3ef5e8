// The real executable asked to close (SIGTERM, as a logout does) while one of its message boxes is up
// (close_box.sh): the box goes, and the game ends as on any close, saving what it holds, instead of
// waiting for an answer nobody gives until the logout kills it.
#include "GameScript.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iostream>
#include <filesystem>
#include <ostream>
#include <sstream>
#include <string>

namespace vsm::test {
namespace {

// A logout gives a program a few seconds between its SIGTERM and its SIGKILL. The sanitizers make the
// game's end several times slower: there the game is given more, as a slow machine's logout would
// have to.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int LOGOUT_SECONDS = 25;
#else
constexpr int LOGOUT_SECONDS = 5;
#endif

struct BoxClosed {
    const char* name;  // the test's name
    const char* where; // close_box.sh's word for the box
    bool logout;       // SIGKILL follows the SIGTERM LOGOUT_SECONDS later
    int status;        // the game's own exit status
};

void PrintTo(const BoxClosed& c, std::ostream* out) {
    *out << c.name;
}

class BoxClosedGl : public ::testing::TestWithParam<BoxClosed> {};

// At start, with the profiles folder read-only: the box ends and so does the start, before the
// loading, with status 0 and the files a first start makes. In play, a custom level's picture
// refused in its box: the game saves its options again and ends with status 0. The start refused
// (no data folder): its box ends, and the game with status 1, as answered. Before, each box stayed up
// after the SIGTERM, and the logout's SIGKILL ended the game with 137 and nothing saved.
TEST_P(BoxClosedGl, EndsTheBoxAndTheGameEndsAsOnAnyClose) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "setpriv"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    const BoxClosed& c = GetParam();
    const std::string work = ScratchDir(std::string("xvfb-close-box-") + c.name);
    const std::string args =
        std::string(c.where) + (c.logout ? " kill=" + std::to_string(LOGOUT_SECONDS) : std::string());
    const int status = RunGameScript("close_box.sh", work, args);
    if (status == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
    ASSERT_EQ(status, 0) << "1: no box seen, or the game still ran 30 s after SIGTERM; 3: no display"
                         << GameEnding(work);

    const std::string log = FileText(work + "/game.log");
    const std::string said = "\n" + FileText(work + "/result") + GameEnding(work);
    EXPECT_EQ(std::atoi(FileText(work + "/status").c_str()), c.status) << "137: killed by the logout" << said;
    std::istringstream result(FileText(work + "/result"));
    std::string word;
    long closeMs = -1, boxLeft = -1;
    while (result >> word)
        if (word == "close_ms")
            result >> closeMs;
        else if (word == "box_left")
            result >> boxLeft;
    EXPECT_EQ(boxLeft, 0) << "the box outlived the game" << said;
    std::cout << "[ closed  ] " << c.name << ": the game ended " << closeMs << " ms after SIGTERM\n";

    const std::string user = work + "/home/vessamoor";
    const std::string where = c.where;
    if (where == "start") {
        // Ended before the loading: no window, no title.
        EXPECT_EQ(log.find("vessamoor: title ready"), std::string::npos)
            << "the start went on to the title" << said;
        EXPECT_TRUE(std::filesystem::exists(user + "/data/options.tsc")) << said;
    } else if (where == "level") {
        EXPECT_TRUE(std::filesystem::exists(user + "/data/options.tsc")) << "no exit save" << said;
        // The message the box showed is not printed again.
        EXPECT_EQ(log.find("Nie mozna"), std::string::npos) << said;
    } else {
        EXPECT_TRUE(std::filesystem::is_empty(work + "/home")) << "a refused start wrote files" << said;
    }
}

INSTANTIATE_TEST_SUITE_P(, BoxClosedGl,
                         ::testing::Values(BoxClosed{"start", "start", false, 0},
                                           BoxClosed{"start_logout", "start", true, 0},
                                           BoxClosed{"level", "level", false, 0},
                                           BoxClosed{"level_logout", "level", true, 0},
                                           BoxClosed{"refused", "refused", false, 1}),
                         [](const ::testing::TestParamInfo<BoxClosed>& info) { return info.param.name; });

} // namespace
} // namespace vsm::test
