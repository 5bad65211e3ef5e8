// PriorityCalls: every setpriority call of a test's process goes through this executable's own,
// which notes it: a test sees whose priority the code under test set, whatever nice it runs at. Only
// in the executables that link vsm_prioritycalls (tests/support/CMakeLists.txt).
#pragma once

#include <vector>

namespace vsm::test {

// One setpriority call: what it was asked (which, who, prio), the thread that asked, and what it
// returned.
struct PriorityCall {
    int which = 0;
    int who = 0;
    int prio = 0;
    int caller = 0;
    int result = 0;
};

// The calls made in this process so far, by any thread, in order.
std::vector<PriorityCall> PriorityCalls();

} // namespace vsm::test
