// The real executable refusing to start, and saying so: with too few descriptors under its hard
// limit on open files, and with a standard descriptor closed and no /dev/null to put in its place.
#include "platform/StandardDescriptors.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace vsm::test {
namespace {

std::string LogText(const std::string& path) {
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A word in single quotes for the shell (the paths the tests make hold no quote).
std::string InQuotes(const std::string& s) {
    return "'" + s + "'";
}

// Runs the commands with bash, from a script written in `work`; their exit status, or -1 when they
// did not exit.
int RunCommands(const std::string& work, const std::string& commands) {
    const std::string script = work + "/run.sh";
    std::ofstream(script) << commands << "\n";
    const int raw = std::system(("bash " + InQuotes(script)).c_str());
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

// The game in `home` on the video driver named, with no display and its sound off, bounded by a
// minute: a game that starts where it should not is ended by it (124) instead of holding the test.
// Off-screen it plays without showing anything, its boxes written to standard error; on x11 it
// ends at once for want of a display.
std::string GameCommand(const std::string& home, const char* driver) {
    return "env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME=" + InQuotes(home) +
           " VSM_RESOURCES=" + InQuotes(ResourcesDir()) + " SDL_VIDEODRIVER=" + driver +
           " ALSOFT_DRIVERS=null timeout 60 " + InQuotes(VSM_GAME_EXE);
}

// With a hard limit of 16 open files, no soft limit it raises to can leave the 29 it needs: it says so
// (here on standard error, as off-screen no box can show) and ends with status 1 before it opens the
// per-user folder, not even made for this new player. Before, it failed to load about 50 of its
// files, one printed line each, and played on without a pointer or a working name prompt.
TEST(RefusedStartGl, AHardLimitOnOpenFilesTooLowIsToldAndNothingIsMade) {
    const std::string work = ScratchDir("refused-start-limit");
    const std::string home = work + "/home";
    // Only 0, 1 and 2 below the limit: whatever else the test runner left open is not the game's.
    const int status =
        RunCommands(work, "for fd in $(seq 3 15); do eval \"exec $fd>&-\"; done\nulimit -n 16 && " +
                              GameCommand(home, "offscreen") + " >" + InQuotes(work + "/out.log") + " 2>" +
                              InQuotes(work + "/err.log"));
    const std::string out = LogText(work + "/out.log"), err = LogText(work + "/err.log");
    EXPECT_EQ(status, 1) << "124: still running after 60 s\nits output:\n" << out << "its errors:\n" << err;
    EXPECT_EQ(err, "Vessamoor cannot start: it needs room for 19 open files, and the system's limit on open "
                   "files leaves it room for 13 (a limit of 16 files at a time).\n"
                   "Raise that limit (the hard limit, ulimit -Hn) to 22 or more, then start the game again.\n"
                   "Nothing of your players' progress was read or changed.\n");
    EXPECT_EQ(out.find("Too many open files"), std::string::npos) << out;
    EXPECT_FALSE(std::filesystem::exists(home)) << "the per-user folder was made";
}

// Started with a standard descriptor closed where /dev/null is missing (a private mount namespace
// whose /dev is empty), the game ends at once with status 72, and says why in one line on standard
// error when that is open; with standard error the one closed, standard output stays empty. Before,
// the end was silent even with standard error open.
TEST(RefusedStart, WithoutDevNullAClosedStandardDescriptorEndsItWithStatus72AndOneLine) {
    const std::string work = ScratchDir("refused-start-null");
    // A mount namespace of its own, as root or in a user namespace of its own where that is allowed.
    const std::string unshare = ::geteuid() == 0 ? "unshare --mount" : "unshare --mount --map-root-user";
    const std::string emptyDev = unshare + " bash -c 'mount -t tmpfs none /dev && exec \"$@\"' _ ";
    if (RunCommands(work, emptyDev + "bash -c '! test -e /dev/null' 2>/dev/null") != 0)
        GTEST_SKIP() << "no private mount namespace with an empty /dev here (" << unshare << ")";
    struct Case {
        const char* name;
        const char* redirections;
        const char* told; // on standard error, or on standard output when the error stream is closed
    };
    const Case cases[] = {
        {"output closed", ">&- 2>err.log",
         "vessamoor: started with its standard output closed, and /dev/null cannot be opened in its place: "
         "No such file or directory\n"},
        {"input closed", "<&- >out.log 2>err.log",
         "vessamoor: started with its standard input closed, and /dev/null cannot be opened in its place: "
         "No such file or directory\n"},
        {"error closed", ">out.log 2>&-", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(work + "/out.log");
        std::filesystem::remove(work + "/err.log");
        const int status = RunCommands(work, "cd " + InQuotes(work) + " && " + emptyDev + "bash -c " +
                                                 InQuotes("exec \"$@\" " + std::string(c.redirections)) +
                                                 " _ " + GameCommand(work + "/home", "x11"));
        const bool errorOpen = std::string(c.redirections).find("2>&-") == std::string::npos;
        const std::string said = LogText(work + (errorOpen ? "/err.log" : "/out.log"));
        EXPECT_EQ(status, NO_STANDARD_DESCRIPTORS_STATUS) << said;
        EXPECT_EQ(said, c.told);
    }
}

} // namespace
} // namespace vsm::test
