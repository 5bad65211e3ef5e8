// CostMeter: the credit charged piece by piece, and the second measure of a piece on a thread of its
// own, watched by that thread's CPU clock and cut off as soon as it has decided.
#include "CostMeter.h"

#include <pthread.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace vsm {

namespace {

// A clock's reading in nanoseconds; 0 when it cannot be read.
int64_t ReadNs(clockid_t clock) {
    timespec t{};
    if (clock_gettime(clock, &t) != 0) return 0;
    return int64_t(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The second measures still running, for those who wait until none does. Never destroyed: a
// measure cut off may still run while the process ends.
struct RunningMeasures {
    std::mutex mu;
    std::condition_variable ended;
    int running = 0;
    long begun = 0;
};
RunningMeasures& Running() {
    static RunningMeasures* running = new RunningMeasures;
    return *running;
}

// What a second measure's thread and the thread that waits for it share. The redo's thread reads
// its own clock at its start and end and says so here under the lock; the waiter reads the redo
// thread's clock, and lowers its priority, only under the lock and while it is not done, so only
// while the thread lives.
struct Watch {
    std::mutex mu;
    std::condition_variable changed;
    bool started = false, done = false;
    bool clocked = false; // the thread's CPU clock could be named
    clockid_t clock{};
    pid_t thread = 0;
    int64_t from = 0, took = 0;
};

// Drops the redo's thread to nice 19, the least priority of the game's own kind (setpriority on a
// thread's id sets that thread's own): a core a thread of the game asks for goes to it (beside a busy
// loop, a nice-19 thread got 1.4 % of its core), and the redo has what the machine leaves. The
// process's end waits until each of its threads has run once more, its files open meanwhile (the
// display's connection, the user folder's lock): beside two busy loops on two cores that was 2.2-2.5 s
// at nice 19, and 7-11 s at SCHED_IDLE, lower still, which is why it is not taken. False when refused
// (a sandbox without it): the redo then goes on at the priority it had, and the verdict is the same.
bool LeastPriority(pid_t thread) {
    return setpriority(PRIO_PROCESS, static_cast<id_t>(thread), 19) == 0;
}

class ThreadClocks final : public CostClocks {
  public:
    int64_t CpuNs() override { return ReadNs(CLOCK_THREAD_CPUTIME_ID); }
    int64_t WallNs() override { return ReadNs(CLOCK_MONOTONIC); }

    SecondMeasure Measure(std::shared_ptr<CostRedo> redo, int64_t limitNs) override {
        {
            const std::lock_guard<std::mutex> lock(Running().mu);
            Running().running++;
            Running().begun++;
        }
        std::shared_ptr<Watch> watch;
        std::thread thread;
        try {
            watch = std::make_shared<Watch>();
            // The thread holds its own share of the redo and of the watch: it may outlive the
            // decoder, the voice and this call.
            thread = std::thread([watch, redo]() mutable {
                // Named for those who read /proc, the tests among them: a measure cut off outlives
                // the piece that asked for it. A name of under 16 characters is never refused.
                const bool named = pthread_setname_np(pthread_self(), kSecondMeasureThread) == 0;
                (void)named;
                clockid_t clock{};
                const bool clocked = pthread_getcpuclockid(pthread_self(), &clock) == 0;
                const int64_t from = ReadNs(CLOCK_THREAD_CPUTIME_ID);
                {
                    const std::lock_guard<std::mutex> lock(watch->mu);
                    watch->clocked = clocked;
                    watch->clock = clock;
                    watch->thread = gettid();
                    watch->from = from;
                    watch->started = true;
                }
                watch->changed.notify_all();
                redo->Run();
                const int64_t took = ReadNs(CLOCK_THREAD_CPUTIME_ID) - from;
                // What the redo held is let go before it is done: once done, whoever waited for it
                // owns what it touched again.
                redo.reset();
                {
                    const std::lock_guard<std::mutex> lock(watch->mu);
                    watch->took = took;
                    watch->done = true;
                }
                watch->changed.notify_all();
                Ended();
            });
        } catch (const std::exception&) {
            // No thread could be started (std::system_error), or no memory was left for it: the
            // redo runs here, to its end, with no cut-off, as a piece's second measure did before it
            // had a thread.
            Ended();
            const int64_t from = CpuNs();
            redo->Run();
            return SecondMeasure{.cpuNs = CpuNs() - from};
        }
        thread.detach();
        return Watched(*watch, limitNs);
    }

  private:
    static void Ended() {
        RunningMeasures& running = Running();
        {
            const std::lock_guard<std::mutex> lock(running.mu);
            running.running--;
        }
        running.ended.notify_all();
    }

    // Sleeps until the redo is done, or until its thread's CPU time has passed the limit: then the
    // thread is dropped to the least priority, still under the lock (it lives), and left.
    static SecondMeasure Watched(Watch& watch, int64_t limitNs) {
        std::unique_lock<std::mutex> lock(watch.mu);
        watch.changed.wait(lock, [&] { return watch.started; });
        ThreadWatch seen(watch, lock);
        return WatchRedo(seen, limitNs);
    }

    // The redo's thread as the watcher sees it, every look under the watch's lock.
    class ThreadWatch final : public RedoWatch {
      public:
        ThreadWatch(Watch& watch, std::unique_lock<std::mutex>& lock) : watch_(watch), lock_(lock) {}
        Look LookAt() override {
            timespec t{};
            // Read under the lock, before the thread says it is done: it still lives. A redo whose
            // clock cannot be named or read is waited for to its end.
            if (!watch_.done && (!watch_.clocked || clock_gettime(watch_.clock, &t) != 0))
                watch_.changed.wait(lock_, [&] { return watch_.done; });
            if (watch_.done) return {.done = true, .cpuNs = watch_.took};
            return {.cpuNs = int64_t(t.tv_sec) * 1000000000 + t.tv_nsec - watch_.from};
        }
        int64_t WallNs() override { return ReadNs(CLOCK_MONOTONIC); }
        void Wait(int64_t ns) override { watch_.changed.wait_for(lock_, std::chrono::nanoseconds(ns)); }
        bool Lower() override { return LeastPriority(watch_.thread); }

      private:
        Watch& watch_;
        std::unique_lock<std::mutex>& lock_;
    };
};

} // namespace

SecondMeasure WatchRedo(RedoWatch& redo, int64_t limitNs) {
    SecondMeasure measure;
    int64_t least = kLeastWatchNs, lastRan = 0, lastWall = 0;
    for (;;) {
        const RedoWatch::Look look = redo.LookAt();
        if (look.done) {
            measure.cpuNs = look.cpuNs;
            return measure;
        }
        measure.looks++;
        const int64_t ran = look.cpuNs;
        if (ran > limitNs) {
            measure.lowered = redo.Lower();
            measure.cpuNs = ran;
            measure.cutOff = true;
            return measure;
        }
        // A redo that ran less than half the time since the last look waits for a core: looking as
        // often again would cost the watcher as much again for nothing. But never less often than
        // kMostWatchNs: the core may come back at any moment of a wait, and the redo then runs on at
        // the game's priority until the next look. One that ran at least half has a core again, and
        // may pass its limit as soon as what the limit has left.
        const int64_t wall = redo.WallNs();
        if (measure.looks > 1) {
            if (2 * (ran - lastRan) < wall - lastWall)
                least = std::min(2 * least, kMostWatchNs);
            else
                least = kLeastWatchNs;
        }
        lastRan = ran;
        lastWall = wall;
        redo.Wait(std::max(limitNs - ran, least));
    }
}

CostClocks& ThreadCostClocks() {
    static ThreadClocks* clocks = new ThreadClocks;
    return *clocks;
}

bool AwaitSecondMeasures(std::chrono::milliseconds limit) {
    RunningMeasures& running = Running();
    std::unique_lock<std::mutex> lock(running.mu);
    return running.ended.wait_for(lock, limit, [&] { return running.running == 0; });
}

void AwaitSecondMeasures() {
    RunningMeasures& running = Running();
    std::unique_lock<std::mutex> lock(running.mu);
    running.ended.wait(lock, [&] { return running.running == 0; });
}

long SecondMeasuresBegun() {
    RunningMeasures& running = Running();
    const std::lock_guard<std::mutex> lock(running.mu);
    return running.begun;
}

int SecondMeasuresRunning() {
    RunningMeasures& running = Running();
    const std::lock_guard<std::mutex> lock(running.mu);
    return running.running;
}

CostMeter::CostMeter(CostClocks& clocks) : clocks_(clocks) {}

void CostMeter::Begin(CostPiece piece) {
    const int64_t wall = clocks_.WallNs();
    if (!fresh_ || wall - readWall_ > kGapNs) {
        readCpu_ = clocks_.CpuNs();
        readWall_ = wall;
        fresh_ = true;
    }
    open_ = true;
    piece_ = piece;
    fromCpu_ = readCpu_;
    fromWall_ = wall;
}

bool CostMeter::SearchDue() const {
    const double due = std::min(static_cast<double>(kSearchPieceNs), credit_ / 2);
    return static_cast<double>(clocks_.WallNs() - fromWall_) >= due;
}

bool CostMeter::End() {
    open_ = false;
    readCpu_ = clocks_.CpuNs();
    readWall_ = clocks_.WallNs();
    fresh_ = true;
    const int64_t took = std::max<int64_t>(readCpu_ - fromCpu_, 0);
    if (static_cast<double>(took) <= credit_) {
        Charge(took);
        return false;
    }
    first_ = took;
    return true;
}

bool CostMeter::Judge(std::shared_ptr<CostRedo> redo) {
    const int64_t left = std::max<int64_t>(static_cast<int64_t>(credit_), 0);
    last_ = redo ? clocks_.Measure(std::move(redo), left) : SecondMeasure{.cpuNs = first_};
    measures_++;
    fresh_ = false;
    Charge(std::min(first_, last_.cpuNs));
    return last_.cutOff || credit_ < 0;
}

void CostMeter::Gave(uint64_t frames, int rate) {
    if (rate <= 0) return;
    credit_ = std::min(kCreditMostNs, credit_ + SOUND_COST_SHARE * static_cast<double>(frames) / rate * 1e9);
}

void CostMeter::Charge(int64_t ns) {
    charged_ += ns;
    credit_ -= static_cast<double>(ns);
}

} // namespace vsm
