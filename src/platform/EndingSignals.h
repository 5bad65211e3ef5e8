// EndingSignals: the signals whose default would end the game unsaved, made a failed write or a
// close request instead.
#pragma once

#include <string>

namespace vsm {

// One line on the error stream for a call the system refused as the start's settings were made,
// with the error it gave: what the call was to do to what, and that it stays as the game was
// started.
void TellStartSettingRefused(const char* call, const std::string& what);

// From here on a write to a pipe or socket whose other end is gone (SIGPIPE) or past the file-size
// limit (SIGXFSZ) fails with its error (EPIPE, EFBIG) for its writer to see, instead of ending the
// process in the middle of it: printing to an output that is gone does nothing, and the X library
// finds its connection broken and ends the game through its save. The signals get a handler that
// does nothing, not SIG_IGN, so that a program the game starts gets their defaults back at its
// exec. A disposition the program was started with other than the default is left as it is.
// Called at the start (ApplyStartSettings), before any thread starts, so that no thread meets a
// write with the default still in place. A call the system refuses is told in one line on the error
// stream.
void KeepWritesFromEndingTheProgram();

// From here on the signals that ask a program to end, or that nobody sends it unasked, are each
// taken as a close request (TakeCloseSignal): a hang-up (the terminal closed, the session ended),
// the CPU-time limit's warning (ulimit -t, before its hard limit kills), a power failure, the
// user-defined and real-time signals, I/O possible and a coprocessor's stack fault. Their handling
// left as it is: SIGTERM and SIGINT (taken once the video library starts:
// TakeTerminationAsCloseRequests), SIGQUIT (a core dump asked for), the faults, and the timers'
// signals, which come only from a timer put on the program from outside (one set before its exec
// stays) as a bound that must hold even when the game hangs. A disposition the program was started
// with other than the default is left as it is: a game started with nohup keeps running. The
// signals taken, SIGTERM and SIGINT among them, are unblocked where the program was started with
// them blocked (a starter's leftover mask); one started ignored is left in the mask as it came, so
// that a program the game starts gets both as the game was given them. One of them sent while
// blocked comes in as soon as it is unblocked here: a close request, or for SIGTERM and SIGINT at
// their default the program's end by that signal. SIGCHLD is unblocked too, so that a program the
// game starts does not get it blocked. A close signal also ends a message box that is up, and keeps
// any from showing from then on (MessageBoxProcess). Called last of the start's settings
// (ApplyStartSettings), on the main thread before any thread starts, so that every thread inherits
// the open mask. A call the system refuses is told in one line on the error stream, and what it was
// for stays as the program was started.
void TakeEndingSignalsAsCloseRequests();

// SIGTERM and SIGINT taken as close requests too, where they are at their default: called as the
// video library starts, in place of the library's own handlers, so that one of them ends a message
// box up as the other close signals do. Until then their default ends the program before it has
// read or written anything of the player's. A call the system refused is told in one line.
void TakeTerminationAsCloseRequests();

// True when at least one of the signals TakeEndingSignalsAsCloseRequests took has come since the
// last call: several that come between two calls make one true, as one close request.
bool TakeCloseSignal();

} // namespace vsm
