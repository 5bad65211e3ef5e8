// ThreadWaits: waits for what the process's threads do, judged by the CPU time the process uses
// meanwhile rather than by the wall clock a busy machine stretches; and a thread's priority and its
// waits for a core, as /proc shows them.
#pragma once

#include "SongPlay.h"
#include "ThreadLook.h"

#include <time.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>

namespace vsm::test {

// The CPU time of the whole process, all its threads, in seconds.
inline double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Waits until `done` holds, looking every 5 ms. Gives up, false, once the process has used
// `cpuSeconds` of CPU time since the wait began (its threads work on and never get there), or has used
// none for a minute (nothing runs that could get there); a busy machine that gives the threads a
// sliver of a core makes the wait longer, never a failure.
inline bool WaitJudgedByCpu(const std::function<bool()>& done, double cpuSeconds) {
    const double from = ProcessCpuSeconds();
    double last = from;
    auto lastMoved = std::chrono::steady_clock::now();
    while (!done()) {
        const double now = ProcessCpuSeconds();
        if (now - from > cpuSeconds) return false;
        if (now - last > 0.001) {
            last = now;
            lastMoved = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - lastMoved > std::chrono::minutes(1)) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Waits as WaitJudgedByCpu does until the process runs no more than `most` threads (second measures
// left out, as ProcessThreads leaves them); returns how many it runs then. Threads that tests before
// this one left to end by themselves may end meanwhile: fewer is as good.
inline size_t WaitForThreadsAtMost(size_t most, double cpuSeconds) {
    size_t n = 0;
    WaitJudgedByCpu(
        [&] {
            n = ProcessThreads().size();
            return n <= most;
        },
        cpuSeconds);
    return n;
}

// Waits as WaitJudgedByCpu does until no second measure runs (CostMeter): what a redo touched is the
// test's again. A measure cut off runs at the least priority: on a busy machine it ends in the
// machine's idle moments, which the wall clock cannot bound.
inline bool AllSecondMeasuresEnded(double cpuSeconds = 30) {
    return WaitJudgedByCpu([] { return SecondMeasuresRunning() == 0; }, cpuSeconds);
}

// A thread's scheduling as /proc/self/task/<id>/stat shows it: its nice value and its policy
// (SCHED_OTHER 0, SCHED_IDLE 5); none once it has ended.
struct ThreadPriority {
    int nice = 0, policy = 0;
};
inline std::optional<ThreadPriority> PriorityOf(int id) {
    const std::string stat = ThreadStatFields(id);
    if (stat.empty()) return std::nullopt;
    // Fields from the third (the state) on: the nice value is the 19th, the policy the 41st.
    std::istringstream fields(stat);
    std::string field;
    ThreadPriority priority;
    for (int n = 3; n <= 41 && fields >> field; n++) {
        if (n == 19) priority.nice = std::atoi(field.c_str());
        if (n == 41) {
            priority.policy = std::atoi(field.c_str());
            return priority;
        }
    }
    return std::nullopt;
}

// The CPU time a thread of this process has used, in seconds (/proc's schedstat); 0 once it has
// ended.
inline double CpuSecondsOf(int id) {
    std::ifstream file("/proc/self/task/" + std::to_string(id) + "/schedstat");
    long long ran = 0;
    file >> ran;
    return static_cast<double>(ran) / 1e9;
}

// How long a thread of this process has waited for a core since it started, in seconds (/proc's
// schedstat); none once it has ended.
inline std::optional<double> WaitedForACore(int id) {
    std::ifstream file("/proc/self/task/" + std::to_string(id) + "/schedstat");
    long long ran = 0, waited = 0;
    if (!(file >> ran >> waited)) return std::nullopt;
    return static_cast<double>(waited) / 1e9;
}

} // namespace vsm::test
