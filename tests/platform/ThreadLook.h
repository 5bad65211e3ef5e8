// ThreadLook: what a thread of this process is doing, as /proc shows it: running, asleep, or ended;
// and how long a call of the calling thread slept.
#pragma once

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

namespace vsm::test {

// A look at a thread of this process: its state ('R' running, 'S' asleep...; 0 once it has ended)
// and how often it was switched out.
struct ThreadLook {
    char state = 0;
    long switches = -1;
};

// The fields of a thread's /proc/self/task/<id>/stat line that follow its name, from the state (the
// third) on, each after a space; empty once the thread has ended.
inline std::string ThreadStatFields(int id) {
    std::ifstream file("/proc/self/task/" + std::to_string(id) + "/stat");
    // One line, read through the stream's own checks: a thread that ends while it is read makes the
    // read fail (ESRCH), which an iterator over the file's buffer would throw out of the test.
    std::string stat;
    std::getline(file, stat);
    const size_t name = stat.rfind(')'); // the thread's name may hold spaces and parentheses
    return name == std::string::npos ? std::string() : stat.substr(name + 1);
}

inline ThreadLook LookAtThread(int id) {
    ThreadLook look;
    const std::string fields = ThreadStatFields(id);
    if (fields.size() < 2) return look;
    look.state = fields[1];
    std::ifstream status("/proc/self/task/" + std::to_string(id) + "/status");
    look.switches = 0;
    for (std::string line; std::getline(status, line);)
        if (line.find("ctxt_switches:") != std::string::npos)
            look.switches += std::atol(line.c_str() + line.find(':') + 1);
    return look;
}

// Waits, for at most what a machine much busier than this one needs, until the thread sleeps: seen
// asleep at two looks 20 ms apart, not switched out once between them. False when it never was, or
// when it ended first.
inline bool WaitUntilAsleep(int id) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    ThreadLook last;
    while (std::chrono::steady_clock::now() < until) {
        const ThreadLook look = LookAtThread(id);
        if (look.state == 0) return false;
        if (look.state == 'S' && last.state == 'S' && look.switches == last.switches) return true;
        last = look;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

// How long the calling thread has run on a core and waited for one since it started (/proc's
// schedstat): all of its life but the time it slept.
inline std::chrono::nanoseconds RanOrWaited() {
    std::ifstream file("/proc/thread-self/schedstat");
    long long ran = 0, waited = 0;
    file >> ran >> waited;
    return std::chrono::nanoseconds(ran + waited);
}

// What a call cost the calling thread: how long it took, and how long the thread slept meanwhile,
// which is the time it neither ran on a core nor waited for one (/proc's schedstat). A busy machine
// makes a call take longer by the time its thread waits for a core; what the thread sleeps is what
// it waited for: a timed wait sleeps no longer than its time, whatever the load.
struct CallCost {
    std::chrono::milliseconds took{0}, slept{0};
};

inline CallCost CostOf(const std::function<void()>& call) {
    using std::chrono::milliseconds;
    const auto start = std::chrono::steady_clock::now();
    const auto before = RanOrWaited();
    call();
    const auto busy = RanOrWaited() - before;
    CallCost cost;
    cost.took = std::chrono::duration_cast<milliseconds>(std::chrono::steady_clock::now() - start);
    cost.slept = std::max(milliseconds(0), cost.took - std::chrono::duration_cast<milliseconds>(busy));
    return cost;
}

} // namespace vsm::test
