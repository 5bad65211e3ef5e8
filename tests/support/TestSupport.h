// TestSupport: paths and scratch folders shared by the tests.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace vsm::test {

// The source tree's root (from VSM_SOURCE_DIR, else the build's compile-time value).
std::string SourceDir();
// The built resources folder, ending in "/" (from VSM_RESOURCES).
std::string ResourcesDir();
// A fresh empty folder under the system's temporary folder, removed at exit.
std::string ScratchDir(const std::string& tag);
// Makes the folder and links the built resources' "gfx" and "sfx" folders into it, so that a
// test's own resources folder shows the game's real pictures and sounds beside the data archives
// the test writes itself.
void LinkBuiltArt(const std::string& folder);
// A fresh ScratchDir(tag), ending in "/", with the built pictures and sounds linked in
// (LinkBuiltArt).
std::string ScratchResources(const std::string& tag);
// Everything readable from fd until its writers close it (a child's output through a pipe); then
// closes fd.
std::string ReadToEnd(int fd);
// The longest a child process that a test forks may run: its work takes a second or two, many
// times that under the sanitizers on a busy machine. BoundChild(), called first in the child, ends
// it by SIGALRM past that, so that a child that hangs fails its test (HowChildEnded says so)
// instead of holding it to the test's time limit.
constexpr unsigned CHILD_SECONDS = 120;
void BoundChild();
// Lowers this process's soft limit on the size of the files it writes to bytes (as ulimit -f does);
// false when it could not. For a forked child: the limit is not put back.
bool LimitFileSizeTo(uint64_t bytes);
// Lowers this process's soft limit on open files to the lowest number free, so that from now on
// nothing more can be opened (EMFILE), as when songs, pictures and archives took every number;
// false when it could not. For a forked child: the limit is not put back.
bool TakeEveryDescriptorLeft();
// How a child ended, from waitpid's status: "exited with status N", "killed by signal N", or that
// it was still running CHILD_SECONDS after it started.
std::string HowChildEnded(int status);
// Runs child in a forked child process (bounded by BoundChild) and returns the text it returned,
// followed by how it ended when that was not exit 0. The text goes back through the descriptor child
// is given, numbered 100 or more and closed at exec, so that the child may close or fill those
// below it; a program the child execs may write its own report there.
std::string ReportFromAChild(const std::function<std::string(int report)>& child);
// What run returns when run by a process with a player's powers over files. Root reads and
// enters what its mode forbids all the same, so as root run is run in a child that has become
// nobody (its text back through a pipe; "" after a failed test when that child failed); otherwise
// here. The files run looks at must be reachable by anyone (the scratch folders are).
std::string AsPlayer(const std::function<std::string()>& run);

} // namespace vsm::test
