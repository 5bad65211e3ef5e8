// Test main: quiet, machine-independent defaults for every test executable.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>

namespace {

std::atomic<int> threadsStarted{0};

// A test that runs on one thread only is left out of ThreadSanitizer's pass (vsm_add_tests'
// ONE_THREAD, which sets VSM_ONE_THREAD for it); it checks here, after its last line, that the code
// it ran started no thread, which the label would otherwise go on denying.
class OneThreadCheck final : public ::testing::Environment {
  public:
    void TearDown() override {
        EXPECT_EQ(threadsStarted.load(), 0)
            << "VSM_ONE_THREAD: the test is labelled to run on one thread only, but it started threads: take "
               "it out of its folder's ONE_THREAD (tests/<folder>/CMakeLists.txt), so that ThreadSanitizer "
               "checks it";
    }
};

} // namespace

// Every thread of a test's process is started through here (std::thread and the libraries' own
// threads alike: the executable's definition comes before the C library's), counted and handed on.
// ThreadSanitizer's build keeps its own: it starts its threads through its runtime, and runs no
// test labelled as one thread's.
#ifndef __SANITIZE_THREAD__
extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*),
                              void* arg) {
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto next = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    threadsStarted++;
    return next ? next(thread, attr, start, arg) : EAGAIN;
}
#endif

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
