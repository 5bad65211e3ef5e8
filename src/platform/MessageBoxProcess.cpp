// MessageBoxProcess: a message box shown from a process forked for it, which a close signal ends.
#include "MessageBoxProcess.h"

#include <pthread.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <new>

namespace vsm {

namespace {

// What the game and the box's process both see: a page shared across the fork. The box's process
// writes its pid as it starts, the close signal's handler reads it; each writes its own mark before
// it reads the other's, so that of a signal and a fork that come together at least one sees the
// other, and the box is either killed or never shown.
struct SharedBoxState {
    std::atomic<pid_t> process{0}; // the box's process, once it has started; 0 while none is up
    std::atomic<int> closing{0};   // a close signal has come
    std::atomic<int> killed{0};    // the handler killed the box's process
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler and another process may only share lock-free atomics");

// Made by the first box (mmap is no call for a signal handler); read by the handler, hence atomic.
std::atomic<SharedBoxState*> shared{nullptr};
// A close signal that came before the page was made.
std::atomic<int> closingBeforeAnyBox{0};

// The game's pid while a box is shown, 0 otherwise; copied into the box's process by the fork.
pid_t boxShower = 0;

// Runs in every process forked from the game, and acts only in one forked while a box is shown:
// the box's. Killed meanwhile, the game would leave the box on the screen, answered by nobody, so
// the box's process dies with the game; and it notes its pid for a close signal to kill it by.
void OnForked() {
    if (boxShower == 0) return;
#ifdef __linux__
    prctl(PR_SET_PDEATHSIG, SIGKILL);
#endif
    // The game may have died between the fork and the line above, too soon for the signal.
    if (::getppid() != boxShower) std::_Exit(1);
    if (SharedBoxState* state = shared.load()) {
        state->process.store(::getpid());
        if (state->closing.load() != 0) std::_Exit(1);
    }
}

SharedBoxState* MakeSharedState() {
    if (SharedBoxState* state = shared.load()) return state;
    void* page =
        mmap(nullptr, sizeof(SharedBoxState), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
    // Without it a box shown stays up until answered, as the video library has it.
    if (page == MAP_FAILED) return nullptr;
    auto* state = new (page) SharedBoxState;
    shared.store(state);
    return state;
}

// Kills the process, if it is still the game's own child and has not ended. A pid once reaped
// goes to any new process: the pidfd holds the process it was opened on, and only a child of the
// game's that has not been reaped is found by waitid, never a stranger given the same number.
void KillIfStillTheBox(pid_t pid) {
    siginfo_t info{};
    const long pidfd = syscall(SYS_pidfd_open, pid, 0);
    if (pidfd >= 0) {
        if (waitid(P_PIDFD, static_cast<id_t>(pidfd), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
            info.si_pid == 0)
            syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0);
        close(static_cast<int>(pidfd));
        return;
    }
    // No pidfd (a kernel before 5.3, or no descriptor free): the game's main thread waits in the
    // video library for this very child and is the only one that would reap it, so between the
    // look and the kill the number is still the box's, unless the box ends within that instant.
    if (waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == 0)
        kill(pid, SIGKILL);
}

} // namespace

MessageBoxProcess::MessageBoxProcess() {
    static const bool watched = pthread_atfork(nullptr, nullptr, OnForked) == 0;
    (void)watched;
    if (SharedBoxState* state = MakeSharedState()) {
        state->process.store(0);
        state->killed.store(0);
        if (closingBeforeAnyBox.load() != 0) state->closing.store(1);
    }
    boxShower = ::getpid();
    closingBefore_ = CloseSignalCame();
}

MessageBoxProcess::~MessageBoxProcess() {
    boxShower = 0;
    if (SharedBoxState* state = shared.load()) state->process.store(0);
}

bool MessageBoxProcess::EndedByClose() const {
    const SharedBoxState* state = shared.load();
    return state && state->killed.load() != 0;
}

void EndMessageBoxForClose() {
    // The box's own process has the game's handlers: a signal sent to it alone is no close of the
    // game's, and must not mark the page they share.
    if (boxShower != 0 && ::getpid() != boxShower) return;
    const int savedErrno = errno;
    closingBeforeAnyBox.store(1);
    if (SharedBoxState* state = shared.load()) {
        state->closing.store(1);
        if (const pid_t pid = state->process.load(); pid > 0) {
            KillIfStillTheBox(pid);
            state->killed.store(1);
        }
    }
    errno = savedErrno;
}

bool CloseSignalCame() {
    const SharedBoxState* state = shared.load();
    return closingBeforeAnyBox.load() != 0 || (state && state->closing.load() != 0);
}

} // namespace vsm
