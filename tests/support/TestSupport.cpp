// TestSupport: paths and scratch folders shared by the tests.
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace vsm::test {

namespace {
// Finds the tests' folders, makes scratch ones, and runs work in forked children whose text comes
// back through a pipe. Each scratch folder is registered with one static cleaner, whose destructor
// removes them all at normal exit. A forked child inherits that list, so the children here leave
// through _exit, which runs no static destructors; a plain exit would delete the folders the
// parent is still using. The limit functions change the whole process and are meant for such
// children.
struct ScratchCleaner {
    std::vector<std::filesystem::path> dirs;
    ~ScratchCleaner() {
        std::error_code ec;
        for (auto& d : dirs)
            std::filesystem::remove_all(d, ec);
    }
};
ScratchCleaner& Cleaner() {
    static ScratchCleaner c;
    return c;
}
} // namespace

std::string SourceDir() {
    if (const char* s = std::getenv("VSM_SOURCE_DIR")) return s;
    return VSM_SOURCE_DIR_DEFAULT;
}

std::string ResourcesDir() {
    if (const char* s = std::getenv("VSM_RESOURCES")) return s;
    return VSM_RESOURCES_DIR_DEFAULT;
}

std::string ScratchDir(const std::string& tag) {
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path() /
                ("vsm-test-" + tag + "-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(base);
    Cleaner().dirs.push_back(base);
    return base.string();
}

void LinkBuiltArt(const std::string& folder) {
    // ResourcesDir ends in a slash, so parent_path only strips that: "/b/res/" becomes "/b/res",
    // not "/b".
    const std::filesystem::path built = std::filesystem::path(ResourcesDir()).parent_path();
    const std::filesystem::path into(folder);
    std::filesystem::create_directories(into);
    std::filesystem::create_directory_symlink(built / "gfx", into / "gfx");
    std::filesystem::create_directory_symlink(built / "sfx", into / "sfx");
}

std::string ScratchResources(const std::string& tag) {
    const std::string folder = ScratchDir(tag) + "/";
    LinkBuiltArt(folder);
    return folder;
}

std::string ReadToEnd(int fd) {
    std::string read;
    char buffer[512];
    // Stops at end of file or at a read error, and returns what came before it.
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;)
        read.append(buffer, static_cast<size_t>(n));
    ::close(fd);
    return read;
}

void BoundChild() {
    ::alarm(CHILD_SECONDS);
}

bool LimitFileSizeTo(uint64_t bytes) {
    rlimit fsize{};
    if (::getrlimit(RLIMIT_FSIZE, &fsize) != 0) return false;
    // Only the soft limit changes. A write past it raises SIGXFSZ, which ends the process unless
    // the signal is ignored or handled.
    fsize.rlim_cur = static_cast<rlim_t>(bytes);
    return ::setrlimit(RLIMIT_FSIZE, &fsize) == 0;
}

bool TakeEveryDescriptorLeft() {
    // open gives the lowest free number, and the limit is one above the highest number allowed. If
    // 7 is free, a limit of 7 leaves only 0 to 6, all taken; descriptors already open stay usable.
    const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (lowest < 0) return false;
    ::close(lowest);
    rlimit files{};
    if (::getrlimit(RLIMIT_NOFILE, &files) != 0) return false;
    files.rlim_cur = static_cast<rlim_t>(lowest);
    return ::setrlimit(RLIMIT_NOFILE, &files) == 0;
}

std::string HowChildEnded(int status) {
    if (WIFEXITED(status)) return "exited with status " + std::to_string(WEXITSTATUS(status));
    // Has to come before the general signal case, which would otherwise report the time limit as a
    // plain signal.
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGALRM)
        return "was still running " + std::to_string(CHILD_SECONDS) + " s after it started";
    if (WIFSIGNALED(status)) return "was killed by signal " + std::to_string(WTERMSIG(status));
    return "ended with status " + std::to_string(status);
}

std::string ReportFromAChild(const std::function<std::string(int report)>& child) {
    int report[2];
    if (::pipe2(report, O_CLOEXEC) != 0) return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0) return "no child";
    if (pid == 0) {
        BoundChild();
        ::close(report[0]);
        // Moves the pipe's end out of the way of the low numbers before child runs. Exit status 6
        // tells a failure here from a failed write, which is 5.
        const int out = ::fcntl(report[1], F_DUPFD_CLOEXEC, 100);
        if (out < 0) _exit(6);
        ::close(report[1]);
        const std::string said = child(out);
        const bool written = ::write(out, said.data(), said.size()) == static_cast<ssize_t>(said.size());
        _exit(written ? 0 : 5);
    }
    ::close(report[1]);
    // Read before waiting: a child with more text than the pipe holds blocks until it is read, so
    // waiting first could hang both. The parent's own write end is closed by now, or the read
    // would never end.
    std::string said = ReadToEnd(report[0]);
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return said + "(not waited for)";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) said += "(the child " + HowChildEnded(status) + ")";
    return said;
}

std::string AsPlayer(const std::function<std::string()>& run) {
    if (::geteuid() != 0) return run();
    int ends[2];
    if (::pipe(ends) != 0) {
        ADD_FAILURE() << "no pipe for the unprivileged child";
        return "";
    }
    const pid_t child = ::fork();
    if (child == 0) {
        BoundChild();
        ::close(ends[0]);
        constexpr uid_t kNobody = 65534;
        // The groups go first, because after setuid the process no longer has the right to change
        // them.
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) ::_exit(2);
        const std::string text = run();
        const bool written = ::write(ends[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
        ::_exit(written ? 0 : 3);
    }
    ::close(ends[1]);
    const std::string text = ReadToEnd(ends[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A failed fork leaves child at -1, which fails the test here.
    EXPECT_TRUE(child > 0 && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the unprivileged child " << HowChildEnded(status);
    return text;
}

} // namespace vsm::test
