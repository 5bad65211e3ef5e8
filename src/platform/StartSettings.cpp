// StartSettings: what the process inherits from whatever started it, set as the game needs it before
// it does anything else.
#include "StartSettings.h"

#include "DescriptorLimit.h"
#include "EndingSignals.h"
#include "StandardDescriptors.h"

namespace vsm {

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
    KeepWritesFromEndingTheProgram();
    // Last, on the main thread before any thread starts, so that every thread inherits the mask
    // opened.
    TakeEndingSignalsAsCloseRequests();
    return true;
}

} // namespace vsm
