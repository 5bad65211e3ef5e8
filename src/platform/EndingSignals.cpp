// EndingSignals: the signals whose default would end the game unsaved, made a failed write or a
// close request instead.
#include "EndingSignals.h"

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

volatile std::sig_atomic_t closeAsked = 0;

void AskToClose(int) {
    closeAsked = 1;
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
    if (closeAsked == 0) return false;
    closeAsked = 0;
    return true;
}

} // namespace vsm
