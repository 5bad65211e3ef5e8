// The start's settings made in the one order that works, and the signals' mask a program the game
// starts is handed. Each case runs in a child process of its own, which starts as the case says.
#include "platform/DescriptorLimit.h"
#include "platform/StartSettings.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>
#include <string>

namespace vsm::test {
namespace {

bool OnDevNull(int fd) {
    struct stat now {
    }, null{};
    return ::fstat(fd, &now) == 0 && ::stat("/dev/null", &null) == 0 && S_ISCHR(now.st_mode) &&
           now.st_rdev == null.st_rdev;
}

// Started with 0, 1 and 2 closed and a soft limit on open files of 1 or 2 (the hard one higher),
// /dev/null finds a number for each of them only once the limit is raised: the game goes on, with
// the three on /dev/null and its soft limit raised. Opened before the limit is raised, the second
// or third would find no number free, and the game would end with status 72 where it can play.
TEST(StartSettings, TheLimitIsRaisedBeforeClosedStandardDescriptorsAreOpened) {
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    if (own.rlim_max < 3) GTEST_SKIP() << "the hard limit on open files here is " << own.rlim_max;
    const rlim_t raised = std::min<rlim_t>(own.rlim_max, DESCRIPTOR_LIMIT_WANTED);
    for (const rlim_t soft : {rlim_t{1}, rlim_t{2}}) {
        SCOPED_TRACE("a soft limit of " + std::to_string(soft));
        const std::string said = ReportFromAChild([soft, hard = own.rlim_max](int) {
            const rlimit low{soft, hard};
            if (::setrlimit(RLIMIT_NOFILE, &low) != 0) return std::string("limit not set");
            for (int fd = 0; fd <= 2; fd++)
                ::close(fd);
            std::string report = ApplyStartSettings() ? "goes on" : "ends";
            for (int fd = 0; fd <= 2; fd++)
                report += "; " + std::to_string(fd) + (OnDevNull(fd) ? " on /dev/null" : " not on /dev/null");
            rlimit now{};
            return report + "; soft limit " +
                   (::getrlimit(RLIMIT_NOFILE, &now) == 0 ? std::to_string(now.rlim_cur)
                                                          : std::string("unread"));
        });
        EXPECT_EQ(said, "goes on; 0 on /dev/null; 1 on /dev/null; 2 on /dev/null; soft limit " +
                            std::to_string(raised));
    }
}

// The signals blocked and ignored in a program the game starts (a browser, through OpenURL), as
// its status in /proc shows them (SigBlk, SigIgn: hexadecimal, bit n-1 for signal n). `read` is
// false when the text holds neither: the child then wrote why instead.
struct HandedOn {
    unsigned long long blocked = 0, ignored = 0;
    bool read = false;
};

HandedOn ReadHandedOn(const std::string& status) {
    HandedOn handedOn;
    bool blocked = false, ignored = false;
    std::istringstream lines(status);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.rfind("SigBlk:", 0) == 0) {
            handedOn.blocked = std::stoull(line.substr(7), nullptr, 16);
            blocked = true;
        } else if (line.rfind("SigIgn:", 0) == 0) {
            handedOn.ignored = std::stoull(line.substr(7), nullptr, 16);
            ignored = true;
        }
    }
    handedOn.read = blocked && ignored;
    return handedOn;
}

// A program the game starts gets a signal the game was started with ignored and blocked (nohup under
// a launcher that left its mask) as it came: ignored, it was never heard whatever the mask said, and
// that program's wish is its starter's. The signals the game takes, blocked by the same launcher, it
// gets open, as the game unblocked them: it would otherwise be deaf to a session's end too. So does
// SIGCHLD, which the game never takes: a shell script's `wait` never returns with it blocked. Each
// case is a start of its own.
TEST(StartSettings, AProgramTheGameStartsGetsAnIgnoredSignalAsItCameAndTheTakenOnesOpen) {
    struct Case {
        const char* name;
        int signal;
        bool ignoredAtStart; // and blocked; the others only blocked
    };
    const Case cases[] = {
        {"SIGHUP ignored and blocked", SIGHUP, true}, {"SIGTERM ignored and blocked", SIGTERM, true},
        {"SIGUSR1 blocked", SIGUSR1, false},          {"SIGTERM blocked", SIGTERM, false},
        {"SIGCHLD blocked", SIGCHLD, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string said = ReportFromAChild([&c](int report) {
            sigset_t mask;
            if (sigemptyset(&mask) != 0 || sigaddset(&mask, c.signal) != 0) return std::string("no mask");
            if (signal(c.signal, c.ignoredAtStart ? SIG_IGN : SIG_DFL) == SIG_ERR)
                return std::string("not started as the case says");
            if (sigprocmask(SIG_SETMASK, &mask, nullptr) != 0) return std::string("no mask set");
            if (!ApplyStartSettings()) return std::string("the set-up refused to go on");
            if (::dup2(report, STDOUT_FILENO) != STDOUT_FILENO)
                return std::string("no output for the program");
            ::execl("/bin/cat", "cat", "/proc/self/status", static_cast<char*>(nullptr));
            return std::string("/bin/cat not started");
        });
        const HandedOn handedOn = ReadHandedOn(said);
        ASSERT_TRUE(handedOn.read) << said;
        const unsigned long long bit = 1ull << (c.signal - 1);
        EXPECT_EQ((handedOn.blocked & bit) != 0, c.ignoredAtStart) << "blocked in the program started";
        EXPECT_EQ((handedOn.ignored & bit) != 0, c.ignoredAtStart) << "ignored in the program started";
    }
}

} // namespace
} // namespace vsm::test
