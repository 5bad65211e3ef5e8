// EndingSignals: the signals whose default would end the game unsaved, made a failed write or a
// close request instead.
#include "EndingSignals.h"

#include "MessageBoxProcess.h"

#include <pthread.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

namespace vsm {

namespace {

void DoNothing(int) {}

// The signals, beside the real-time ones, that TakeEndingSignalsAsCloseRequests takes.
constexpr int kAskingToEnd[] = {
    SIGHUP,    SIGXCPU, SIGUSR1, SIGUSR2, SIGIO,
#ifdef SIGPWR
    SIGPWR,
#endif
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
};

// Written by a handler on whichever thread the signal lands on, read by the frame loop: an atomic,
// which orders the two threads as a volatile flag does not, and a lock-free one, which a handler may
// touch (one with a lock inside would deadlock a handler that interrupts its holder).
std::atomic<int> closeAsked = 0;
static_assert(std::atomic<int>::is_always_lock_free, "a signal handler may only touch a lock-free atomic");

// A message box up is ended too: the game cannot act on the request while it waits for the box.
void AskToClose(int) {
    closeAsked.store(1);
    EndMessageBoxForClose();
}

std::string Named(int signal) {
    return "signal " + std::to_string(signal);
}

// Whether the program was started with the signal at its default, neither ignored nor handled.
bool AtDefault(int signal) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) {
        TellStartSettingRefused("sigaction", Named(signal));
        return false;
    }
    return (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
}

// Gives the signal the handler, unless the program was started with it ignored or handled. Returns
// whether the signal is the handler's now.
bool CatchWhereDefault(int signal, void (*handler)(int)) {
    if (!AtDefault(signal)) return false;
    struct sigaction catcher {};
    catcher.sa_handler = handler;
    if (sigemptyset(&catcher.sa_mask) != 0) {
        TellStartSettingRefused("sigemptyset", Named(signal));
        return false;
    }
    // Sent from outside, the signal may land on a thread inside a blocking call: it goes on.
    catcher.sa_flags = SA_RESTART;
    if (sigaction(signal, &catcher, nullptr) != 0) {
        TellStartSettingRefused("sigaction", Named(signal));
        return false;
    }
    return true;
}

// Adds the signal to the set, or says why it could not.
void AddTo(sigset_t& set, int signal) {
    if (sigaddset(&set, signal) != 0) TellStartSettingRefused("sigaddset", Named(signal));
}

} // namespace

void TellStartSettingRefused(const char* call, const std::string& what) {
    std::fprintf(stderr, "vessamoor: %s for %s failed (%s); it stays as the game was started\n", call,
                 what.c_str(), std::strerror(errno));
}

void KeepWritesFromEndingTheProgram() {
    CatchWhereDefault(SIGPIPE, DoNothing);
    CatchWhereDefault(SIGXFSZ, DoNothing);
}

void TakeEndingSignalsAsCloseRequests() {
    // The signals taken as a close, by this program or by the video library, are unblocked below:
    // a mask is handed on through exec, and a launcher that waits for its own signals through
    // signalfd or sigwait, and forgets to unblock them before it starts the game, would leave the
    // game deaf to a session's end, which then kills it unsaved. Each is given its handler first,
    // so that one sent while it was blocked comes in as a close request. One the program was
    // started with ignored (nohup) is neither taken nor unblocked: ignored, it is never heard
    // whatever the mask says, and a program the game starts gets both as they were.
    sigset_t taken;
    if (sigemptyset(&taken) != 0) {
        TellStartSettingRefused("sigemptyset", "the mask of the signals taken as a close");
        return;
    }
    for (int signal : kAskingToEnd)
        if (CatchWhereDefault(signal, AskToClose)) AddTo(taken, signal);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++)
        if (CatchWhereDefault(signal, AskToClose)) AddTo(taken, signal);
#endif
    // Taken when the video library starts (TakeTerminationAsCloseRequests), where they are at their
    // default; until then their default ends the program, as it would have had they never been
    // blocked.
    for (int signal : {SIGTERM, SIGINT})
        if (AtDefault(signal)) AddTo(taken, signal);
    // Not a close, but a blocked SIGCHLD is handed on to every program the game starts, and a shell
    // script's `wait` there never returns.
    AddTo(taken, SIGCHLD);
    // The mask is the calling thread's, and each thread starts with its starter's: called before
    // any thread starts, every thread of the game has these unblocked.
    if (const int error = pthread_sigmask(SIG_UNBLOCK, &taken, nullptr); error != 0) {
        errno = error;
        TellStartSettingRefused("pthread_sigmask", "the mask of the signals taken as a close");
    }
}

void TakeTerminationAsCloseRequests() {
    for (int signal : {SIGTERM, SIGINT})
        CatchWhereDefault(signal, AskToClose);
}

bool TakeCloseSignal() {
    // Read and cleared in one step: a signal that lands between a read and a clear would be cleared
    // unseen.
    return closeAsked.exchange(0) != 0;
}

} // namespace vsm
