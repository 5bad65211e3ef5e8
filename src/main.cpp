// main: the game's entry point: the arguments answered, or start-up, then the main flow until a
// screen ends the program.
#include "platform/Headless.h"
#include "platform/StandardDescriptors.h"
#include "platform/StartSettings.h"
#include "platform/System.h"
#include "shell/CommandLine.h"
#include "shell/MainFlow.h"
#include "shell/StartUp.h"

#include <cstdio>

int main(int argc, char** argv) {
    // First, before any thread starts and anything is opened: what the game was started with and
    // relies on (its limit on open files, descriptors 0 to 2, the signals' dispositions and mask),
    // set as it needs them, in the order platform/StartSettings.h says.
    if (!vsm::ApplyStartSettings()) return vsm::NO_STANDARD_DESCRIPTORS_STATUS;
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
