// StandardDescriptors: standard input, output and error made open before the program opens a file.
#pragma once

namespace vsm {

// The exit status of a program started with a standard descriptor closed that could not open
// /dev/null in its place (EX_OSFILE, sysexits.h).
constexpr int NO_STANDARD_DESCRIPTORS_STATUS = 72;

// Opens /dev/null on each of descriptors 0, 1 and 2 that is closed: 0 for reading, 1 and 2 for
// writing. A program started with them closed (`vessamoor >&- 2>&-`, as some launchers and service
// managers start it) would otherwise give their numbers to the next files it opens, and every line
// it or a library prints would go into them: the user folder's lock, a save being written, the
// display's connection. Those that are open are left as they are. Called at the start
// (ApplyStartSettings), before anything opens a file or starts a thread, and after the limit on
// open files is raised: with a soft limit of 1 or 2 there would be no number free for /dev/null.
// False when one was closed and /dev/null could not be opened on it (missing, or no descriptor
// left): the program must end at once (NO_STANDARD_DESCRIPTORS_STATUS). Standard error, when it is
// open (only 0 or 1 was closed), has then been told in one line which descriptor and why; when it
// is closed, nothing is told.
bool OpenClosedStandardDescriptors();

} // namespace vsm
