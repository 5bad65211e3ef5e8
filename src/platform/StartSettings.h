// StartSettings: what the process inherits from whatever started it, set as the game needs it before
// it does anything else.
#pragma once

namespace vsm {

// Sets, in this order, what a program inherits at its exec and relies on, as daemons do at their
// start: the soft limit on open files raised (RaiseDescriptorLimit); descriptors 0, 1 and 2 made
// open on /dev/null where they were closed (OpenClosedStandardDescriptors); SIGCHLD given back its
// default where it was ignored, so that the game can wait for the processes it starts; the write
// signals made failed writes (KeepWritesFromEndingTheProgram); and the close signals taken, and
// unblocked, SIGCHLD with them (TakeEndingSignalsAsCloseRequests). A SIGTERM or SIGINT sent while
// the starter kept it blocked ends the program here, by that signal, before anything of the
// player's is read or written. Call it once, first in main, before any thread starts and before
// anything is opened. False when a standard descriptor was closed and /dev/null could not be opened
// in its place: the program must end at once (NO_STANDARD_DESCRIPTORS_STATUS). A call the system
// refuses is otherwise told in one line on the error stream, and the program goes on with that
// setting as it was started.
bool ApplyStartSettings();

} // namespace vsm
