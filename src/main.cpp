// main: the game's entry point: the arguments answered, or start-up, then the main flow until a
// screen ends the program.
#include "platform/DescriptorLimit.h"
#include "platform/Headless.h"
#include "platform/StandardDescriptors.h"
#include "platform/System.h"
#include "shell/CommandLine.h"
#include "shell/MainFlow.h"
#include "shell/StartUp.h"

#include <cstdio>

int main(int argc, char** argv) {
    // Before anything is opened: a start with a soft limit of a few descriptors (a launcher's, a
    // shell's `ulimit -n`) would otherwise fail at the game's own files one after another. It
    // opens nothing, and where the hard limit is itself too low, start-up says so in a box.
    vsm::RaiseDescriptorLimit();
    // Then: a descriptor 0, 1 or 2 left closed by whatever started the game would be given to the
    // next file opened (the user folder's lock, a save, the display's connection), and every line
    // printed would go into it. Raised first, the limit leaves room for them.
    if (!vsm::OpenClosedStandardDescriptors()) return vsm::NO_STANDARD_DESCRIPTORS_STATUS;
    // Before anything starts: --help and --version open no display and leave the per-user folder
    // alone, so they work on a machine without a desktop and for a player who never played.
    const vsm::CommandLine line = vsm::ParseCommandLine(argc, argv);
    if (line.action != vsm::CommandAction::Play) return vsm::AnswerCommandLine(line, stdout, stderr);
    return vsm::RunProgram([] {
        vsm::UseRealBackend();
        vsm::StartUp();
        vsm::MainFlow();
    });
}
