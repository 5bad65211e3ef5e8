// A smoke run of the game executable on the off-screen video driver with the null sound driver.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

// The game sits at the top of the build folder; this test runs from <build>/tests/platform.
std::filesystem::path GameExecutable() {
    std::error_code ec;
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return {};
    return self.parent_path().parent_path().parent_path() / "vessamoor";
}

TEST(SmokeGl, TheGameStartsAndQuitsByItself) {
    std::filesystem::path game = GameExecutable();
    if (game.empty() || !std::filesystem::exists(game)) GTEST_SKIP() << "the game is not built: " << game;
    // The real backend raises a close request after that many frames when asked to. The game
    // writes its options at exit: into a folder of the test's own, never a real player's. The
    // frames' times go to a file the game can make, then to one it cannot: it plays on, and says so.
    const std::string home = vsm::test::ScratchDir("smoke");
    struct Case {
        const char* name;
        std::string frameTimes;
        bool made;
    };
    const Case cases[] = {
        {"the frames' times written", home + "/frames.txt", true},
        {"the frames' times asked in a folder that is not there", home + "/no-such-folder/frames.txt", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(home + "/vessamoor/data/options.tsc");
        std::string command = "cd '" + game.parent_path().string() + "' && XDG_DATA_HOME='" + home +
                              "' SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null VSM_QUIT_AFTER_FRAMES=120 " +
                              "VSM_FRAME_TIMES='" + c.frameTimes + "' '" + game.string() + "'";
        std::string output;
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[4096];
        for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        const int status = pclose(pipe);
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0) << output;
        EXPECT_TRUE(std::filesystem::exists(home + "/vessamoor/data/options.tsc"))
            << "the options were not written to the folder the test gave";
        const std::string told = "VSM_FRAME_TIMES=\"" + c.frameTimes + "\": ";
        if (c.made) {
            std::ifstream times(c.frameTimes);
            long lines = 0;
            for (std::string line; std::getline(times, line);)
                lines++;
            EXPECT_GT(lines, 0) << "no frame's time was written";
            EXPECT_EQ(output.find(told), std::string::npos) << output;
        } else {
            const size_t at = output.find(told);
            ASSERT_NE(at, std::string::npos) << "a file that could not be made was not told:\n" << output;
            EXPECT_EQ(output.find(told, at + 1), std::string::npos) << "told more than once:\n" << output;
        }
    }
}

} // namespace
