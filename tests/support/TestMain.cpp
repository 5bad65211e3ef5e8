// Test main: quiet, machine-independent defaults for every test executable.
#include <gtest/gtest.h>

#include "ThreadStarts.h"

#include <cstdlib>

namespace {

// A test that runs on one thread only is left out of ThreadSanitizer's pass (vsm_add_tests'
// ONE_THREAD, which sets VSM_ONE_THREAD for it); it checks here, after its last line, that the code
// it ran started no thread, which the label would otherwise go on denying.
class OneThreadCheck final : public ::testing::Environment {
  public:
    void TearDown() override {
        EXPECT_EQ(vsm::test::ThreadsStarted(), 0)
            << "VSM_ONE_THREAD: the test is labelled to run on one thread only, but it started threads: take "
               "it out of its folder's ONE_THREAD (tests/<folder>/CMakeLists.txt), so that ThreadSanitizer "
               "checks it";
    }
};

} // namespace

int main(int argc, char** argv) {
    // Tests never need a sound card or a display server unless they ask for one themselves.
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    ::testing::InitGoogleTest(&argc, argv);
    if (const char* one = std::getenv("VSM_ONE_THREAD"); one && *one == '1')
        ::testing::AddGlobalTestEnvironment(new OneThreadCheck);
    return RUN_ALL_TESTS();
}
