// The generator, the date text, program end, and the signals whose default would end the program:
// a write to an output that is gone fails and the program goes on to its save, the signals that
// ask a program to end are close requests, and the few left to their default still end it. The
// signals' cases each run in a child process of their own.
#include "platform/EndingSignals.h"
#include "platform/Headless.h"
#include "platform/StartSettings.h"
#include "platform/System.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vsm {
namespace {

TEST(System, RandIsInclusiveInEitherOrderOfTheBounds) {
    UseHeadlessBackend();
    struct Case {
        int a, b;
    } cases[] = {{1, 6}, {6, 1}, {-3, 3}, {5, 5}, {0, 1}, {1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "Rand(" << c.a << ", " << c.b << ")");
        std::set<int> seen;
        for (int i = 0; i < 2000; i++)
            seen.insert(Rand(c.a, c.b));
        // Every value of the closed range appears and nothing outside it.
        EXPECT_EQ(*seen.begin(), std::min(c.a, c.b));
        EXPECT_EQ(*seen.rbegin(), std::max(c.a, c.b));
        EXPECT_EQ(static_cast<int>(seen.size()), std::abs(c.a - c.b) + 1);
    }
    std::set<int> one;
    for (int i = 0; i < 500; i++)
        one.insert(Rand(3));
    EXPECT_EQ(one, (std::set<int>{1, 2, 3}));
}

TEST(System, RndStaysInsideItsHalfOpenRange) {
    UseHeadlessBackend();
    double lo = 1, hi = 0;
    for (int i = 0; i < 5000; i++) {
        double r = Rnd(2.0, -1.0);
        ASSERT_GE(r, -1.0);
        ASSERT_LT(r, 2.0);
        lo = std::min(lo, r);
        hi = std::max(hi, r);
    }
    EXPECT_LT(lo, -0.9);
    EXPECT_GT(hi, 1.9);
    EXPECT_EQ(Rnd(4.5, 4.5), 4.5);
}

TEST(System, SeedRndRepeatsTheSequence) {
    UseHeadlessBackend();
    auto draw = [] {
        std::vector<double> v;
        for (int i = 0; i < 20; i++)
            v.push_back(i % 2 ? Rnd(0, 1) : Rand(0, 1000000));
        return v;
    };
    SeedRnd(1234);
    auto first = draw();
    SeedRnd(99);
    auto other = draw();
    SeedRnd(1234);
    EXPECT_EQ(draw(), first);
    EXPECT_NE(other, first);
    EXPECT_EQ(RndSeed(), 1234u);
    // A fresh headless backend always starts from seed 1.
    UseHeadlessBackend();
    auto a = draw();
    UseHeadlessBackend();
    EXPECT_EQ(draw(), a);
}

TEST(System, CurrentDateHasDayMonthNameAndYear) {
    const std::string d = CurrentDate();
    const std::string months = "Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec";
    ASSERT_EQ(d.size(), 11u) << d;
    EXPECT_TRUE(isdigit(d[0]) && isdigit(d[1]) && d[2] == ' ' && d[6] == ' ') << d;
    EXPECT_NE(months.find(d.substr(3, 3)), std::string::npos) << d;
    EXPECT_EQ(d.substr(7), std::to_string(1900 +
                                          [] {
                                              std::time_t now = std::time(nullptr);
                                              std::tm t{};
                                              localtime_r(&now, &t);
                                              return t.tm_year;
                                          }()))
        << d;
}

TEST(System, EndAndRuntimeErrorUnwindAndTheHookRunsOnce) {
    int runs = 0;
    OnEnd([&] { runs++; });
    try {
        End();
        FAIL() << "End returned";
    } catch (const ProgramEnd& e) {
        EXPECT_EQ(e.exitCode, 0);
        EXPECT_TRUE(e.error.empty());
    }
    RunExitHook();
    RunExitHook();
    EXPECT_EQ(runs, 1);

    testing::internal::CaptureStderr();
    try {
        RuntimeError(".BCA ArchiveFile not Found: x.bca");
        FAIL() << "RuntimeError returned";
    } catch (const ProgramEnd& e) {
        EXPECT_EQ(e.exitCode, 1);
        EXPECT_EQ(e.error, ".BCA ArchiveFile not Found: x.bca");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), ".BCA ArchiveFile not Found: x.bca\n");
    OnEnd(nullptr);
    RunExitHook(); // no hook: nothing happens
}

TEST(System, PrintWritesOneLine) {
    testing::internal::CaptureStdout();
    Print("hello");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\n");
}

// Runs `child` in a child process of its own that dumps no core, and returns how it ended: "exit
// <code>" (the code `child` returns) or "signal <number>".
std::string InAChild(const std::function<int()>& child) {
    const pid_t pid = fork();
    if (pid < 0) return "no child";
    if (pid == 0) {
        test::BoundChild();
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        _exit(child());
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) return "not waited for";
    if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
    return WIFSIGNALED(status) ? "signal " + std::to_string(WTERMSIG(status))
                               : "status " + std::to_string(status);
}

// The game's output a pipe whose reader is gone: each line printed fails, without a word on the
// error stream, and the program goes on to End and its exit save, and returns its code. Before, the
// first line ended the process (SIGPIPE) with no save. The child starts as the game's main does.
TEST(System, LinesPrintedToAClosedOutputFailQuietlyAndTheProgramGoesOnToItsSave) {
    int output[2], errors[2];
    ASSERT_EQ(pipe(output), 0);
    ASSERT_EQ(pipe(errors), 0);
    close(output[0]);
    const std::string ended = InAChild([&] {
        if (dup2(output[1], STDOUT_FILENO) < 0 || dup2(errors[1], STDERR_FILENO) < 0) return 126;
        close(errors[0]);
        if (!ApplyStartSettings()) return 127;
        UseHeadlessBackend();
        static bool saved = false;
        OnEnd([] { saved = true; });
        const int code = RunProgram([] {
            for (int line = 0; line < 100; line++)
                Print("a line nobody reads");
            End();
        });
        return code == 0 && saved ? 0 : 10 + code;
    });
    close(output[1]);
    close(errors[1]);
    EXPECT_EQ(ended, "exit 0")
        << "exit 10 and more: the program ended without its save, or with that code less 10";
    EXPECT_EQ(test::ReadToEnd(errors[0]), "") << "the failed lines were told";
}

// Each signal sent to a game set up as the real game's main sets it up (ApplyStartSettings): it goes
// on, a close request taken once, or the end the signal's default makes. The game is started as a
// desktop starts it, or with the signal blocked (a launcher that waits for its own signals through
// signalfd and forgets to unblock them before it starts the game) or ignored (nohup): a blocked one
// is heard all the same, whether it was sent before the set-up or after; an ignored one stays
// ignored. SIGTERM or SIGINT sent while blocked, before the game ran, ends it as the set-up opens
// the mask, before it has read or made anything of the player's.
TEST(System, EachSignalIsAFailedWriteACloseRequestOrItsDefault) {
    const std::string wentOn = "exit 20", closeAsked = "exit 21";
    auto ends = [](int signal) { return "signal " + std::to_string(signal); };
    struct Case {
        const char* name;
        int signal;
        std::string ending;
        bool ignoredAtStart = false;  // the program was started with the signal ignored, as nohup does
        bool blockedAtStart = false;  // and with it blocked
        bool sentBeforeSetUp = false; // while it is blocked, as the game starts
    };
    const Case cases[] = {
        {"SIGPIPE", SIGPIPE, wentOn},
        {"SIGXFSZ", SIGXFSZ, wentOn},
        {"SIGHUP", SIGHUP, closeAsked},
        {"SIGHUP under nohup", SIGHUP, wentOn, true},
        {"SIGXCPU", SIGXCPU, closeAsked},
        {"SIGUSR1", SIGUSR1, closeAsked},
        {"SIGUSR2", SIGUSR2, closeAsked},
        {"SIGIO", SIGIO, closeAsked},
        {"SIGPWR", SIGPWR, closeAsked},
        {"SIGSTKFLT", SIGSTKFLT, closeAsked},
        {"SIGRTMIN", SIGRTMIN, closeAsked},
        {"SIGRTMAX", SIGRTMAX, closeAsked},
        {"SIGHUP blocked at start", SIGHUP, closeAsked, false, true},
        {"SIGRTMAX blocked at start", SIGRTMAX, closeAsked, false, true},
        {"SIGHUP blocked at start and sent before the set-up", SIGHUP, closeAsked, false, true, true},
        {"SIGHUP blocked under nohup", SIGHUP, wentOn, true, true},
        // The video library's close requests, which it takes once its video starts, and which end the
        // program by their default until then: unblocked all the same.
        {"SIGTERM blocked at start", SIGTERM, ends(SIGTERM), false, true},
        {"SIGINT blocked at start", SIGINT, ends(SIGINT), false, true},
        {"SIGTERM blocked at start and sent before the set-up", SIGTERM, ends(SIGTERM), false, true, true},
        {"SIGINT blocked at start and sent before the set-up", SIGINT, ends(SIGINT), false, true, true},
        // A core dump a developer asks of a hung game.
        {"SIGQUIT", SIGQUIT, ends(SIGQUIT)},
        // A timer's bound put on the program from outside, which must hold though the game hangs.
        {"SIGALRM", SIGALRM, ends(SIGALRM)},
        {"SIGVTALRM", SIGVTALRM, ends(SIGVTALRM)},
        {"SIGPROF", SIGPROF, ends(SIGPROF)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InAChild([&] {
                      // As the game starts from a desktop, whatever started this test (nohup ignores
                      // SIGHUP, a shell's background job SIGINT and SIGQUIT, and a launcher may leave
                      // any blocked), or as the case starts it.
                      signal(c.signal, c.ignoredAtStart ? SIG_IGN : SIG_DFL);
                      sigset_t mask;
                      if (sigemptyset(&mask) != 0 || (c.blockedAtStart && sigaddset(&mask, c.signal) != 0) ||
                          sigprocmask(SIG_SETMASK, &mask, nullptr) != 0)
                          return 23;
                      if (c.sentBeforeSetUp) raise(c.signal);
                      if (!ApplyStartSettings()) return 24;
                      if (!c.sentBeforeSetUp) raise(c.signal);
                      if (!TakeCloseSignal()) return 20;
                      return TakeCloseSignal() ? 22 : 21;
                  }),
                  c.ending)
            << "exit 20: it went on, no close asked; exit 21: a close asked once; exit 22: asked twice; exit "
               "23: the start's mask could not be set; exit 24: the set-up refused to go on";
    }
}

// A parent that ignores SIGCHLD, as some servers do so as not to wait for their children, hands that
// on through exec: the system then reaps every process the game starts as soon as it ends, and
// waitpid fails (ECHILD). The video library waits so for the process that shows its message box,
// and took every box for one that failed. After the set-up, a process the game starts is waited for
// and its exit status read however the game was started.
TEST(System, AProcessTheGameStartsIsWaitedForWhateverSIGCHLDWasStartedWith) {
    const std::pair<const char*, void (*)(int)> cases[] = {{"SIGCHLD at its default", SIG_DFL},
                                                           {"SIGCHLD ignored", SIG_IGN}};
    for (const auto& [name, disposition] : cases) {
        SCOPED_TRACE(name);
        const std::string ended = InAChild([disposition = disposition] {
            if (signal(SIGCHLD, disposition) == SIG_ERR) return 23;
            if (!ApplyStartSettings()) return 24;
            const pid_t started = fork();
            if (started < 0) return 25;
            if (started == 0) _exit(7);
            int status = 0;
            if (waitpid(started, &status, 0) != started) return errno == ECHILD ? 20 : 21;
            return WIFEXITED(status) ? WEXITSTATUS(status) : 22;
        });
        EXPECT_EQ(ended, "exit 7")
            << "exit 20: the process was reaped unwaited for (ECHILD); 21: waitpid failed otherwise; 22: it "
               "did not exit; 23-25: the start could not be made or the process not started";
    }
}

// Whether the thread of this process is inside the system call `number` with `firstArgument`
// first, as /proc shows the call a blocked thread waits in ("running" for one that is in none).
bool InsideSystemCall(pid_t thread, long number, long firstArgument) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/syscall");
    long inside = -1;
    std::string first;
    if (!(file >> inside >> first)) return false;
    return inside == number && std::stol(first, nullptr, 16) == firstArgument;
}

// Looks every 5 ms until `done` holds, for 20 s slept at most: what it waits for takes a thread
// microseconds on a core, which even a machine many times busier gives it long before.
bool WaitUntil(const std::function<bool()>& done) {
    for (int look = 0; look < 4000; look++) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
}

// Whether `signal` was sent to the thread of this process and not yet taken by it, as /proc shows;
// true, as if it were, when /proc does not show it.
bool SignalWaitsFor(pid_t thread, int signal) {
    std::ifstream file("/proc/self/task/" + std::to_string(thread) + "/status");
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("SigPnd:", 0) == 0)
            return ((std::stoull(line.substr(7), nullptr, 16) >> (signal - 1)) & 1) != 0;
    }
    return true;
}

// In a child: a thread waits in the read of a pipe; once it is inside that read, `signal` is sent to
// it, and a byte is written once the thread has taken the signal (the read has been cut off by then,
// and goes on or fails as the handler's flags say). The thread then waits in a second read until the
// close request is seen, so that the handler's write of the request and the frame loop's look at it
// are on two threads that nothing else orders, as in the game. Returns 0 when the first read
// returned that byte and the close was asked once, else what went wrong (the test's message says).
int ReadThroughACloseSignal(int signal) {
    ::signal(signal, SIG_DFL); // as a desktop starts the game
    TakeEndingSignalsAsCloseRequests();
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return 30;
    std::atomic<pid_t> readerId = 0;
    char got = 0, more = 0;
    ssize_t read = 0;
    int readError = 0;
    std::thread reader([&] {
        readerId = static_cast<pid_t>(::syscall(SYS_gettid));
        read = ::read(pipeEnds[0], &got, 1);
        readError = errno;
        // A read cut off leaves the byte to this one; either returns at the pipe's close.
        while (::read(pipeEnds[0], &more, 1) > 0) {
        }
    });
    int code = 0;
    if (!WaitUntil([&] { return readerId != 0 && InsideSystemCall(readerId, SYS_read, pipeEnds[0]); }))
        code = 31;
    else if (pthread_kill(reader.native_handle(), signal) != 0)
        code = 32;
    else if (!WaitUntil([&] { return !SignalWaitsFor(readerId, signal); }))
        code = 36;
    // Written and closed however the waits ended, so that the reader ends.
    if (::write(pipeEnds[1], "x", 1) != 1) return 34;
    // A thread sanitizer runs the handler once the thread is out of its read.
    if (code == 0 && !WaitUntil([] { return TakeCloseSignal(); })) code = 33;
    ::close(pipeEnds[1]);
    reader.join();
    if (code != 0) return code;
    if (read < 0) return readError == EINTR ? 20 : 21;
    if (read != 1 || got != 'x') return 22;
    return TakeCloseSignal() ? 35 : 0;
}

// A close signal sent from outside lands on whichever thread of the game it lands on, often one
// waiting inside a blocking call (the sound library's threads, the display's): the call goes on and
// returns what it waited for, as a call cut off with EINTR, which its caller takes for an error,
// would not; and the close is asked all the same.
TEST(System, ACloseSignalOnAThreadInsideABlockingCallLetsTheCallGoOn) {
    struct Case {
        const char* name;
        int signal;
    };
    const Case cases[] = {
        {"SIGHUP", SIGHUP},       {"SIGXCPU", SIGXCPU},   {"SIGUSR1", SIGUSR1},
        {"SIGUSR2", SIGUSR2},     {"SIGIO", SIGIO},       {"SIGPWR", SIGPWR},
        {"SIGSTKFLT", SIGSTKFLT}, {"SIGRTMIN", SIGRTMIN}, {"SIGRTMAX", SIGRTMAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(InAChild([&] { return ReadThroughACloseSignal(c.signal); }), "exit 0")
            << "exit 20: the read was cut off (EINTR); 21, 22: it failed otherwise or read another "
               "byte; 31: the reader was not seen inside its read; 36: it did not take the signal; 33: "
               "no close was asked; 35: it was asked twice";
    }
}

// A program the game starts gets the defaults back at its exec: a shell started after the set-up
// that sends itself SIGPIPE or SIGXFSZ ends by it (one that was given them ignored would go on).
TEST(System, AProgramTheGameStartsHasTheDefaultOfEveryWriteSignal) {
    for (const auto& [name, signal] : {std::pair{"SIGPIPE", SIGPIPE}, std::pair{"SIGXFSZ", SIGXFSZ}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(InAChild([signal = signal] {
                      ::signal(signal, SIG_DFL); // as a desktop starts the game
                      KeepWritesFromEndingTheProgram();
                      const std::string sendItself = "kill -" + std::to_string(signal) + " $$; exit 20";
                      execl("/bin/sh", "sh", "-c", sendItself.c_str(), static_cast<char*>(nullptr));
                      return 127;
                  }),
                  "signal " + std::to_string(signal));
    }
}

} // namespace
} // namespace vsm
