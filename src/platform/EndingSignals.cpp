// EndingSignals: the signals whose default would end the game unsaved, made a failed write or a
// close request instead.
#include "EndingSignals.h"

#include <atomic>
#include <csignal>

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

void AskToClose(int) {
    closeAsked.store(1);
}

// Gives the signal the handler, unless the program was started with it ignored or handled.
void CatchWhereDefault(int signal, void (*handler)(int)) {
    struct sigaction current {};
    if (sigaction(signal, nullptr, &current) != 0) return;
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_DFL) return;
    struct sigaction catcher {};
    catcher.sa_handler = handler;
    sigemptyset(&catcher.sa_mask);
    // Sent from outside, the signal may land on a thread inside a blocking call: it goes on.
    catcher.sa_flags = SA_RESTART;
    sigaction(signal, &catcher, nullptr);
}

} // namespace

void KeepWritesFromEndingTheProgram() {
    CatchWhereDefault(SIGPIPE, DoNothing);
    CatchWhereDefault(SIGXFSZ, DoNothing);
}

void TakeEndingSignalsAsCloseRequests() {
    for (int signal : kAskingToEnd)
        CatchWhereDefault(signal, AskToClose);
#if defined(SIGRTMIN) && defined(SIGRTMAX)
    for (int signal = SIGRTMIN; signal <= SIGRTMAX; signal++)
        CatchWhereDefault(signal, AskToClose);
#endif
}

bool TakeCloseSignal() {
    // Read and cleared in one step: a signal that lands between a read and a clear would be cleared
    // unseen.
    return closeAsked.exchange(0) != 0;
}

} // namespace vsm
