// The tours' checks on the real backend, ended by a close signal: once the video library has started
// the game takes SIGINT and SIGTERM as a close request, and a check that never looked at it
// drew on through thousands of frames after ^C or a test command's end.
#include "support/RepaintCheck.h"

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace vsm::test {

namespace {

// The processor time a check may take once the close request came: the rest of the video
// library's set-up and the frame under way, many times over under the sanitizers.
constexpr double CLOSE_CPU_SECONDS = 5;

void SleepMs(int ms) {
    timespec t{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
}

// The processor time the process has taken so far, all its threads (the renderer's among them), in
// seconds; -1 once it cannot be read.
double CpuSeconds(pid_t pid) {
    clockid_t clock{};
    timespec t{};
    if (clock_getcpuclockid(pid, &clock) != 0 || clock_gettime(clock, &t) != 0) return -1;
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// True when the process has a handler of its own for the signal (the game's, taken as the video
// library starts), as /proc shows it.
bool Catches(pid_t pid, int signal) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) != 0) continue;
        const unsigned long long caught = std::stoull(line.substr(7), nullptr, 16);
        return (caught >> (signal - 1)) & 1u;
    }
    return false;
}

struct CloseCase {
    const char* name;
    int signal;
    // Runs the check over the frames, as the tours do.
    std::function<void(const std::vector<RecordedFrame>&)> check;
};

void PrintTo(const CloseCase& c, std::ostream* os) {
    *os << c.name;
}

class RepaintCheckCloseGl : public ::testing::TestWithParam<CloseCase> {};

// A child draws far more frames than it could in the time given; the signal comes once the game's
// handler has it, as the video library starts. It must end within CLOSE_CPU_SECONDS of the
// processor time it takes after the signal, its check failed with the request named: drawing on, it
// takes that in a few frames.
TEST_P(RepaintCheckCloseGl, ACloseSignalEndsTheCheckAtOnceAsAFailure) {
    const CloseCase& c = GetParam();
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    std::fflush(nullptr);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        close(report[0]);
        const std::vector<RecordedFrame> frames(200000);
        ::testing::TestPartResultArray failures;
        {
            ::testing::ScopedFakeTestPartResultReporter spy(
                ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ALL_THREADS, &failures);
            c.check(frames);
        }
        std::string text;
        for (int i = 0; i < failures.size(); ++i)
            text += std::string(failures.GetTestPartResult(i).message()) + "\n";
        if (write(report[1], text.data(), text.size()) < 0) _exit(2);
        _exit(0);
    }
    close(report[1]);
    bool up = false;
    for (int i = 0; i < 600 && !up; ++i) {
        up = Catches(child, c.signal);
        if (!up) SleepMs(50);
    }
    int status = 0;
    bool ended = false;
    double spent = 0;
    if (up) {
        // Bounded by the processor time the child takes after the signal, not by the clock: a loaded
        // machine, or the sanitizers, stretch the set-up and the frame under way, never the work.
        // The 120 s slept only keep a child starved of any processor from holding the test.
        const double from = CpuSeconds(child);
        kill(child, c.signal);
        for (int i = 0; i < 2400 && !ended && spent <= CLOSE_CPU_SECONDS; ++i) {
            ended = waitpid(child, &status, WNOHANG) == child;
            if (!ended) {
                SleepMs(50);
                spent = CpuSeconds(child) - from;
            }
        }
    }
    if (!ended) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    std::string text;
    char buffer[4096];
    for (ssize_t n; (n = read(report[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(report[0]);
    ASSERT_TRUE(up) << "the check's display did not come up within 30 s slept";
    ASSERT_TRUE(ended) << c.name << ": the check drew on for " << spent << " s of processor time after "
                       << strsignal(c.signal);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's status " << status;
    EXPECT_NE(text.find("a close request (SIGINT or SIGTERM) came at frame"), std::string::npos)
        << c.name << ": the check's failures: " << text;
}

INSTANTIATE_TEST_SUITE_P(Checks, RepaintCheckCloseGl,
                         ::testing::Values(CloseCase{"every pixel painted, SIGTERM", SIGTERM,
                                                     [](const std::vector<RecordedFrame>& frames) {
                                                         FramesLeaningOnTheLast(frames, RepaintFolder(), 0,
                                                                                nullptr);
                                                     }},
                                           CloseCase{"every pixel painted, SIGINT", SIGINT,
                                                     [](const std::vector<RecordedFrame>& frames) {
                                                         FramesLeaningOnTheLast(frames, RepaintFolder(), 0,
                                                                                nullptr);
                                                     }},
                                           CloseCase{"drawn in part, SIGTERM", SIGTERM,
                                                     [](const std::vector<RecordedFrame>& frames) {
                                                         DrawInPartAndCompare(frames, RepaintFolder());
                                                     }},
                                           CloseCase{"drawn in part, SIGINT", SIGINT,
                                                     [](const std::vector<RecordedFrame>& frames) {
                                                         DrawInPartAndCompare(frames, RepaintFolder());
                                                     }}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) {
                             return std::string(info.index < 2 ? "EveryPixelPainted" : "DrawnInPart") +
                                    (info.param.signal == SIGTERM ? "_SIGTERM" : "_SIGINT");
                         });

} // namespace

} // namespace vsm::test
