// A message box shown from a process forked for it, as the video library shows one on X11, and the
// close signals that end it.
#include "platform/EndingSignals.h"
#include "platform/MessageBoxProcess.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

namespace vsm::test {
namespace {

// A stand-in for the box's process: it waits for ever, as a box nobody answers does. It holds none
// of the test's descriptors, and dies with its parent: left behind by a failure, it would hold the
// report's pipe open.
pid_t ForkWaitingForever() {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::close_range(3, ~0U, 0);
        for (;;)
            ::pause();
    }
    return pid;
}

// Waits for the child as the video library waits for its box: through any signal.
int WaitThroughSignals(pid_t pid) {
    int status = 0;
    pid_t waited = 0;
    do
        waited = ::waitpid(pid, &status, 0);
    while (waited == -1 && errno == EINTR);
    return waited == pid ? status : -1;
}

// Each close signal, sent from outside while the game waits for a box, kills the box's process, and
// the box counts as ended by the close; a process the game forked while no box was up is left alone;
// once a close signal has come no box is shown, and a process forked for one ends at once. Each
// signal in a start of its own: a close signal is for the program's life. Before, the box's process
// stayed and the wait never ended (the child's bound then ends it by SIGALRM).
TEST(MessageBoxProcess, ACloseSignalEndsTheBoxUpAndEveryBoxAfterIt) {
#if defined(__SANITIZE_THREAD__)
    // Seen here: under ThreadSanitizer the signal never reached the handler while the child waited in
    // waitpid, so the wait outlived the child's bound. The game itself is never run under it; the
    // plain and AddressSanitizer passes run this test.
    GTEST_SKIP() << "ThreadSanitizer's runtime holds the close signal back from a thread waiting in waitpid";
#endif
    for (int signal : {SIGHUP, SIGTERM, SIGINT, SIGUSR1}) {
        SCOPED_TRACE(::strsignal(signal));
        const std::string said = ReportFromAChild([signal](int) {
            TakeEndingSignalsAsCloseRequests();
            TakeTerminationAsCloseRequests();
            std::string told;
            // A box that came and went before: the fork below is no box's.
            { const MessageBoxProcess before; }
            const pid_t bystander = ForkWaitingForever();
            // The signal comes from another process, as a logout's does, once the box is up: a
            // process, not a thread, since a thread started after a fork is more than some runtimes
            // (ThreadSanitizer's) take.
            int go[2];
            if (::pipe(go) != 0) return std::string("no pipe");
            const pid_t game = ::getpid();
            const pid_t sender = ::fork();
            if (sender == 0) {
                char byte = 0;
                if (::read(go[0], &byte, 1) == 1) {
                    std::this_thread::sleep_for(std::chrono::milliseconds(200));
                    ::kill(game, signal);
                }
                ::_exit(0);
            }
            ::close(go[0]);
            {
                const MessageBoxProcess box;
                if (box.Closing()) return std::string("closing before any signal");
                const pid_t shown = ForkWaitingForever();
                if (::write(go[1], "", 1) != 1) return std::string("the sender not told");
                const int status = WaitThroughSignals(shown);
                told += "box " + HowChildEnded(status) + (box.EndedByClose() ? ", ended by the close" : "");
            }
            ::close(go[1]);
            WaitThroughSignals(sender);
            int status = 0;
            told += ::waitpid(bystander, &status, WNOHANG) == 0 ? "; bystander running" : "; bystander ended";
            ::kill(bystander, SIGKILL);
            WaitThroughSignals(bystander);
            const MessageBoxProcess after;
            told += after.Closing() ? "; the next box not shown" : "; the next box shown";
            told += "; one forked for it " + HowChildEnded(WaitThroughSignals(ForkWaitingForever()));
            return told;
        });
        ASSERT_EQ(
            said,
            "box was killed by signal 9, ended by the close; bystander running; the next box not shown; "
            "one forked for it exited with status 1");
    }
}

} // namespace
} // namespace vsm::test
