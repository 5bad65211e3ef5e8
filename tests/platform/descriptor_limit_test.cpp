// The limit on open files raised at start as far as the hard limit lets it, never lowered, and the
// descriptors it leaves free counted. Each case runs in a child process of its own, which sets
// its own limits.
#include "platform/DescriptorLimit.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>

namespace vsm::test {
namespace {

std::string Limits() {
    rlimit now{};
    if (::getrlimit(RLIMIT_NOFILE, &now) != 0) return "unread";
    return "soft " + std::to_string(now.rlim_cur) + ", hard " + std::to_string(now.rlim_max);
}

// A soft limit below the wanted 1024 is raised to it, or to the hard limit when that is lower; one
// at or above it is left alone, and the hard limit is never touched. Before, the game kept whatever
// soft limit it was started with, and with 16 it failed to load about 50 of its own files.
TEST(DescriptorLimit, TheSoftLimitIsRaisedAsFarAsTheHardOneLetsAndNeverLowered) {
    struct Case {
        const char* name;
        rlim_t soft, hard;
        const char* expected;
    };
    const Case cases[] = {
        {"soft lowered, hard left high", 16, 2000, "soft 1024, hard 2000"},
        {"soft and hard lowered", 16, 100, "soft 100, hard 100"},
        {"hard at the soft", 16, 16, "soft 16, hard 16"},
        {"soft already past the wanted", 1500, 2000, "soft 1500, hard 2000"},
        {"soft at the wanted", 1024, 2000, "soft 1024, hard 2000"},
    };
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without privilege a process cannot raise its hard limit: a case above this one's is left.
        if (c.hard > own.rlim_max && ::geteuid() != 0) {
            std::printf("skipped \"%s\": this process's hard limit is %llu\n", c.name,
                        static_cast<unsigned long long>(own.rlim_max));
            continue;
        }
        const std::string said = ReportFromAChild([&c](int) {
            const rlimit start{c.soft, c.hard};
            if (::setrlimit(RLIMIT_NOFILE, &start) != 0) return std::string("limits not set");
            RaiseDescriptorLimit();
            return Limits();
        });
        EXPECT_EQ(said, c.expected);
    }
}

// The numbers below the limit not taken are counted, a hole among the taken ones too, and the count
// stops at what was asked; the limit is read as set.
TEST(DescriptorLimit, FreeDescriptorsCountsTheNumbersBelowTheLimitNotTaken) {
    const std::string said = ReportFromAChild([](int) {
        // Only 0, 1 and 2 below 20: whatever else the test runner left open goes (the report's pipe
        // is above the limit, where it still works).
        for (int fd = 3; fd < 20; fd++)
            ::close(fd);
        const rlimit twenty{20, 20};
        if (::setrlimit(RLIMIT_NOFILE, &twenty) != 0) return std::string("limit not set");
        std::string report = "limit " + std::to_string(DescriptorLimit().value_or(0));
        auto count = [&report](const char* when, uint64_t atMost) {
            report += std::string(", ") + when + " " + std::to_string(FreeDescriptors(atMost).value_or(999));
        };
        count("start", 100);
        count("asked 5", 5);
        for (int i = 0; i < 4; i++)
            if (::open("/dev/null", O_RDONLY) < 0) return report + ", not opened";
        count("4 opened", 100);
        ::close(4);
        count("a hole", 100);
        return report;
    });
    EXPECT_EQ(said, "limit 20, start 17, asked 5 5, 4 opened 13, a hole 14");
}

} // namespace
} // namespace vsm::test
