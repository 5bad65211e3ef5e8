// Standard input, output and error made open before the program opens anything: each closed one is
// opened on /dev/null in its own direction, the open ones are left alone, and the next file opened
// gets a number past them. Each case runs in a child process of its own, which closes them.
#include "platform/StandardDescriptors.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

namespace vsm::test {
namespace {

// What descriptor fd is, for the report: on /dev/null and in which direction, still the marker file
// (`marker` its stat) it was before, closed, or something else.
std::string WhatIs(int fd, const struct stat& marker) {
    struct stat now {};
    if (::fstat(fd, &now) != 0) return "closed";
    if (now.st_dev == marker.st_dev && now.st_ino == marker.st_ino) return "as it was";
    struct stat null {};
    if (::stat("/dev/null", &null) != 0) return "(no /dev/null to compare)";
    if (!S_ISCHR(now.st_mode) || now.st_rdev != null.st_rdev) return "something else";
    const int flags = ::fcntl(fd, F_GETFL);
    const int access = flags & O_ACCMODE;
    const char* direction = access == O_RDONLY ? "read" : access == O_WRONLY ? "write" : "read and write";
    return std::string("/dev/null for ") + direction +
           ((::fcntl(fd, F_GETFD) & FD_CLOEXEC) != 0 ? ", closed at exec" : "");
}

// Runs `child` in a child process whose descriptors 0, 1 and 2 are all a scratch file opened for
// reading and writing (the marker), and returns the text it returned, followed by how it ended when
// that was not exit 0.
std::string InAChild(const std::function<std::string(const struct stat& marker)>& child) {
    const std::string markerPath = ScratchDir("standard-descriptors") + "/marker";
    return ReportFromAChild([&](int) {
        const int marker = ::open(markerPath.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0644);
        struct stat markerStat {};
        if (marker < 0 || ::fstat(marker, &markerStat) != 0) return std::string("(no marker)");
        for (int fd = 0; fd <= 2; fd++)
            if (::dup2(marker, fd) != fd)
                return std::string("(the marker not on ") + std::to_string(fd) + ")";
        ::close(marker);
        return child(markerStat);
    });
}

// Every way of starting with some of the three closed: those closed are on /dev/null (0 for reading,
// 1 and 2 for writing, kept across an exec as standard descriptors are), the others as they were, and
// the next file opened takes a number past them, so no file of the program is ever one of them.
// Before, the next file opened took the lowest closed number, and every printed line went into it.
TEST(StandardDescriptors, EachClosedOneIsOpenedOnDevNullAndTheNextFileGetsANumberPastThem) {
    for (int closed = 0; closed < 8; closed++) {
        std::string expected;
        std::string name = "closed:";
        for (int fd = 0; fd <= 2; fd++) {
            const bool isClosed = (closed & (1 << fd)) != 0;
            if (isClosed) name += " " + std::to_string(fd);
            expected += std::to_string(fd) + ": " +
                        (!isClosed ? "as it was"
                         : fd == 0 ? "/dev/null for read"
                                   : "/dev/null for write") +
                        "\n";
        }
        expected += "opened\nnext file past them\n";
        SCOPED_TRACE(closed == 0 ? "none closed" : name);
        const std::string said = InAChild([closed](const struct stat& marker) {
            for (int fd = 0; fd <= 2; fd++)
                if ((closed & (1 << fd)) != 0) ::close(fd);
            const bool opened = OpenClosedStandardDescriptors();
            std::string report;
            for (int fd = 0; fd <= 2; fd++)
                report += std::to_string(fd) + ": " + WhatIs(fd, marker) + "\n";
            report += opened ? "opened\n" : "not opened\n";
            const int next = ::open("/dev/null", O_RDONLY);
            report += next > 2 ? "next file past them\n" : "next file " + std::to_string(next) + "\n";
            return report;
        });
        EXPECT_EQ(said, expected);
    }
}

// With no descriptor left to open /dev/null on (the limit on open files reached), a closed one cannot
// be made open: the program is told so, to end at once, and standard error, when it is open, gets
// one line naming the descriptor and why. With none closed, nothing is opened, and the same limit is
// no failure. Before, the end was silent even with standard error open.
TEST(StandardDescriptors, WhenDevNullCannotBeOpenedTheProgramIsTold) {
    struct Case {
        const char* name;
        int closed; // -1 for none
        std::string expected;
    };
    const std::string why = " closed, and /dev/null cannot be opened in its place: Too many open files\n";
    const Case cases[] = {
        {"output closed", STDOUT_FILENO,
         "not opened; standard error: vessamoor: started with its standard output" + why},
        {"input closed", STDIN_FILENO,
         "not opened; standard error: vessamoor: started with its standard input" + why},
        // Nowhere to tell it: nothing is written, to the marker behind 0 and 1 either.
        {"error closed", STDERR_FILENO, "not opened; standard error: "},
        {"none closed", -1, "opened; standard error: "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string said = InAChild([&c](const struct stat&) {
            if (c.closed >= 0) ::close(c.closed);
            const rlimit none{0, 0};
            if (::setrlimit(RLIMIT_NOFILE, &none) != 0) return std::string("no limit set");
            std::string report = OpenClosedStandardDescriptors() ? "opened" : "not opened";
            // What was written to the marker, through whichever of 0, 1 and 2 is still open on it.
            char written[512];
            const int open = c.closed == STDERR_FILENO ? STDOUT_FILENO : STDERR_FILENO;
            const ssize_t n = ::pread(open, written, sizeof written, 0);
            return report + "; standard error: " + (n < 0 ? "(unread)" : std::string(written, n));
        });
        EXPECT_EQ(said, c.expected);
    }
}

} // namespace
} // namespace vsm::test
