// StartSettings: what the process inherits from whatever started it, set as the game needs it before
// it does anything else.
#include "StartSettings.h"

#include "DescriptorLimit.h"
#include "EndingSignals.h"
#include "StandardDescriptors.h"

#include <csignal>

namespace vsm {

namespace {

// A parent that ignores SIGCHLD hands that on through exec, and then the system reaps every process
// the game starts as soon as it ends: waitpid finds no child (ECHILD) and its status is lost. The
// video library shows its message box from such a process and takes that for a box that failed,
// so every box would also be printed as failed, and the answer to a question lost. A handler cannot
// come through an exec, and a default is what the game needs: only an ignored one is reset.
void ResetIgnoredChildSignal() {
    struct sigaction current {};
    if (sigaction(SIGCHLD, nullptr, &current) != 0) {
        TellStartSettingRefused("sigaction", "SIGCHLD");
        return;
    }
    if ((current.sa_flags & SA_SIGINFO) != 0 || current.sa_handler != SIG_IGN) return;
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    if (sigemptyset(&byDefault.sa_mask) != 0) {
        TellStartSettingRefused("sigemptyset", "SIGCHLD");
        return;
    }
    if (sigaction(SIGCHLD, &byDefault, nullptr) != 0) TellStartSettingRefused("sigaction", "SIGCHLD");
}

} // namespace

bool ApplyStartSettings() {
    // First: a start with a soft limit of a few descriptors (a launcher's, a shell's `ulimit -n`)
    // would otherwise fail at the game's own files one after another, and with 0, 1 and 2 closed and
    // a soft limit of 1 or 2, /dev/null could not even be opened on them below. It opens nothing, and
    // where the hard limit is itself too low, start-up says so in a box.
    RaiseDescriptorLimit();
    // Then: a descriptor 0, 1 or 2 left closed would be given to the next file opened (the user
    // folder's lock, a save, the display's connection), and every line printed would go into it,
    // the lines the steps below print when a call is refused among them.
    if (!OpenClosedStandardDescriptors()) return false;
    ResetIgnoredChildSignal();
    KeepWritesFromEndingTheProgram();
    // Last, on the main thread before any thread starts, so that every thread inherits the mask
    // opened: a close signal sent while it was blocked comes in here, and one still at its default
    // (SIGTERM, SIGINT, taken only once the video library starts) ends the program before it has
    // read or written anything, which loses nothing.
    TakeEndingSignalsAsCloseRequests();
    return true;
}

} // namespace vsm
