// The start's check of the descriptors free: at the game's need it goes on without a word; one
// fewer ends the program in one box that names the limit, the need and the remedy.
#include "shell/ShellFixture.h"

#include "platform/System.h"
#include "shell/StartUp.h"

#include <string>
#include <vector>

namespace vsm::test {
namespace {

using DescriptorCheck = ShellFixture;

// The edge is the need itself; below it the box gives the need, how many are free, the limit, and
// the limit that would do: this process holds descriptors of its own, which take numbers below it.
// Hard limits of 22, 32 and 48, with only the standard three open, leave enough: the game played
// under 32 before the check, and what it holds at its busiest fits in 22.
TEST_F(DescriptorCheck, EndsInOneBoxWhenFewerThanTheGameNeedsAreFreeAndGoesOnAtTheNeed) {
    struct Case {
        const char* name;
        uint64_t free;
        bool ends;
    };
    const Case cases[] = {
        {"as many free as needed", DESCRIPTORS_NEEDED, false},
        {"one fewer", DESCRIPTORS_NEEDED - 1, true},
        {"what a hard limit of 22 leaves beside the standard three", 19, false},
        {"what a hard limit of 32 leaves beside the standard three", 29, false},
        {"what a hard limit of 48 leaves beside the standard three", 45, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        control->notifications.clear();
        int status = -1;
        std::string error;
        uint64_t limit = 0;
        {
            const FreeDescriptorsLeft left(c.free);
            ASSERT_NE(left.limit, 0u) << "the limit could not be lowered";
            limit = left.limit;
            try {
                TellTooFewDescriptors();
            } catch (const ProgramEnd& end) {
                status = end.exitCode;
                error = end.error;
            }
        }
        if (!c.ends) {
            EXPECT_EQ(status, -1) << error;
            EXPECT_EQ(control->notifications, std::vector<std::string>{});
            continue;
        }
        const std::string told = "Vessamoor cannot start: it needs room for 19 open files, and the system's "
                                 "limit on open files leaves it room for 18 (a limit of " +
                                 std::to_string(limit) + " files at a time).\n" +
                                 "Raise that limit (the hard limit, ulimit -Hn) to " +
                                 std::to_string(limit + 1) + " or more, then start the game again.\n" +
                                 "Nothing of your players' progress was read or changed.";
        EXPECT_EQ(status, 1);
        EXPECT_EQ(control->notifications, std::vector<std::string>{told}) << "told once, in a box";
        EXPECT_EQ(error, told);
    }
}

} // namespace
} // namespace vsm::test
