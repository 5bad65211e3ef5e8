// CostMeter: a song's decoding charged piece by piece by its thread's CPU time alone, driven here by
// clocks the test moves. A stall anywhere in an ordinary song's reads (inside each kind of piece,
// between pieces, at a read's end) never stops it, whatever share of a core its thread gets; a
// packet whose cost comes back when it is done again stops it at once, its second measure cut off
// at what the credit had left. A piece over what the credit has left, not only over the whole
// credit, is measured again; a walk of the page search never overspends what is left by itself. And
// the second measure on a thread of its own: cut off as soon as its CPU time passes its limit, while
// the thread that asked sleeps and looks at the redo's clock no more often than the redo's progress
// calls for, and left to end by itself at the least priority; a redo that ends wakes the thread that
// asked at once.
#include "SongPlay.h"
#include "ThreadLook.h"
#include "ThreadWaits.h"
#include "platform/audio/CostMeter.h"
#include "support/PriorityCalls.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vsm {
namespace {

constexpr int64_t kUs = 1000, kMs = 1000 * kUs, kS = 1000 * kMs;

// How far past its limit a second measure may run before it is cut off, as the README tells players
// (a song stopped as it plays breaks at most 0.02 s past its credit) and ARCHITECTURE.md tells of a
// redo that has its core (half a millisecond). Written out, not taken from the watcher's waits: a
// wait grown past them must fail here, not move the bound with it.
constexpr int64_t kPastWithACoreNs = 500 * kUs, kPastMostNs = 20 * kMs;

// A piece done again, as costly as the clocks are told.
class FakeRedo final : public CostRedo {
  public:
    explicit FakeRedo(int64_t ns) : ns(ns) {}
    void Run() override {}
    const int64_t ns;
};

// Clocks the test moves: the thread's CPU clock by the work it is said to do, the wall clock by that
// work times how many threads share its core (`wallPerCpu`: 1, all of a core; 10, a tenth of one)
// and by its sleeps. A second measure takes what its redo says, or, past its limit, is cut off there.
class FakeClocks final : public CostClocks {
  public:
    explicit FakeClocks(int wallPerCpu) : wallPerCpu_(wallPerCpu) {}
    void Work(int64_t ns) {
        cpu_ += ns;
        wall_ += ns * wallPerCpu_;
    }
    void Sleep(int64_t ns) { wall_ += ns; }
    int64_t CpuNs() override { return cpu_; }
    int64_t WallNs() override { return wall_; }
    SecondMeasure Measure(std::shared_ptr<CostRedo> redo, int64_t limitNs) override {
        limits.push_back(limitNs);
        const int64_t ns = static_cast<const FakeRedo&>(*redo).ns;
        if (ns > limitNs) return {.cpuNs = limitNs + 1, .cutOff = true};
        return {.cpuNs = ns};
    }
    std::vector<int64_t> limits; // what each second measure was given

  private:
    const int wallPerCpu_;
    int64_t cpu_ = 0, wall_ = 0;
};

// Where in an ordinary song's reads a stall falls.
enum class Where { SetUp, Search, Packet, Convert, BeforeConvert, AfterConvert, ReadEnd };
const char* WhereName(Where where) {
    switch (where) {
    case Where::SetUp:
        return "inside the set-up";
    case Where::Search:
        return "inside a walk of the search";
    case Where::Packet:
        return "inside a packet";
    case Where::Convert:
        return "inside a conversion";
    case Where::BeforeConvert:
        return "between: taking samples out";
    case Where::AfterConvert:
        return "between: reading, keeping";
    case Where::ReadEnd:
        return "at a read's end";
    }
    return "";
}
bool InsideAPiece(Where where) {
    return where == Where::SetUp || where == Where::Search || where == Where::Packet ||
           where == Where::Convert;
}

struct Played {
    bool stopped = false;
    double seconds = 0;     // of sound given, when it stopped or at the end
    int64_t chargedNs = 0;  // what the meter charged
    int64_t ordinaryNs = 0; // the work done, stalls left out
    int stalls = 0, measures = 0;
    // The costly packet: what the credit had left as it began, the limit its second measure was
    // given, and the frames given before it.
    double leftAtCostly = -1;
    int64_t costlyLimit = -1;
    bool costlyCutOff = false;
    double costlyAtSeconds = -1;
};

// An ordinary song as a voice's thread reads it, in CPU time: 44.1 kHz, reads of 50 ms with the
// thread asleep 50 ms between them; a set-up of 100 us; each packet of 1024 frames 20 us, its
// samples converted in 3 us; a page of eight packets found by a walk of eight steps of 3 us; 1-2 us
// of bookkeeping between pieces and at a read's end. From 2 s of sound on, each read stalls once
// `where` for `stallNs` (the set-up once). A packet at `costlyAt` seconds of sound (none when
// negative) takes 2 s, and as long again when done again.
Played PlayScripted(Where where, int64_t stallNs, int wallPerCpu, double costlyAt, double seconds) {
    FakeClocks clocks(wallPerCpu);
    CostMeter meter(clocks);
    Played played;
    const int rate = 44100;
    uint64_t frames = 0;
    bool stallLeft = where == Where::SetUp; // this read's stall is still to come
    auto work = [&](int64_t ns, Where at) {
        played.ordinaryNs += ns;
        clocks.Work(ns / 2);
        if (stallLeft && at == where) {
            clocks.Work(stallNs);
            stallLeft = false;
            played.stalls++;
        }
        clocks.Work(ns - ns / 2);
    };
    // Ends the open piece, done again as `redoNs` when it overspends; true when that stopped it.
    auto end = [&](int64_t redoNs) { return meter.End() && meter.Judge(std::make_shared<FakeRedo>(redoNs)); };
    auto result = [&](bool stopped) {
        played.stopped = stopped;
        played.seconds = static_cast<double>(frames) / rate;
        played.chargedNs = meter.ChargedNs();
        played.measures = meter.Measures();
        return played;
    };

    meter.Begin(CostPiece::SetUp);
    work(100 * kUs, Where::SetUp);
    if (end(100 * kUs)) return result(true);
    int pending = 0, packetsLeft = 0;
    bool costlyDone = costlyAt < 0;
    while (static_cast<double>(frames) / rate < seconds) {
        clocks.Sleep(50 * kMs);
        stallLeft = where != Where::SetUp && static_cast<double>(frames) / rate >= 2;
        for (int want = rate / 20; want > 0;) {
            if (pending > 0) {
                work(1 * kUs, Where::BeforeConvert); // vorbis_synthesis_pcmout
                const int n = std::min(pending, want);
                meter.Begin(CostPiece::Convert);
                work(3 * kUs, Where::Convert);
                if (end(3 * kUs)) return result(true);
                work(2 * kUs, Where::AfterConvert); // vorbis_synthesis_read, keeping and counting
                pending -= n, want -= n;
                frames += static_cast<uint64_t>(n);
                meter.Gave(static_cast<uint64_t>(n), rate);
                continue;
            }
            work(1 * kUs, Where::AfterConvert); // vorbis_synthesis_pcmout, which finds none
            if (packetsLeft == 0) {
                int steps = 0;
                for (int step = 0; step < 8; step++) {
                    if (!meter.Open()) {
                        meter.Begin(CostPiece::Search);
                        steps = 0;
                    }
                    work(3 * kUs, step == 4 ? Where::Search : Where::AfterConvert);
                    steps++;
                    if (meter.SearchDue() && end(steps * 3 * kUs)) return result(true);
                }
                // A packet is ready: the walk ends.
                if (meter.Open() && end(steps * 3 * kUs)) return result(true);
                packetsLeft = 8;
            }
            meter.Begin(CostPiece::Packet);
            const bool costly = !costlyDone && static_cast<double>(frames) / rate >= costlyAt;
            if (costly) {
                costlyDone = true;
                played.leftAtCostly = meter.LeftNs();
                played.costlyAtSeconds = static_cast<double>(frames) / rate;
                clocks.Work(2 * kS);
                const size_t before = clocks.limits.size();
                const bool stopped = end(2 * kS);
                if (clocks.limits.size() > before) played.costlyLimit = clocks.limits.back();
                played.costlyCutOff = meter.LastMeasure().cutOff;
                if (stopped) return result(true);
            } else {
                work(20 * kUs, Where::Packet);
                if (end(20 * kUs)) return result(true);
            }
            packetsLeft--;
            pending += 1024;
        }
        work(2 * kUs, Where::ReadEnd);
    }
    return result(false);
}

TEST(CostMeter, AStallAnywhereInAnOrdinarySongsReadsNeverStopsItAndACostlyPacketStopsItAtOnce) {
    const double seconds = 10, costlyAt = 5;
    std::printf("%-30s %-7s %-13s | %-55s | %s\n", "a stall", "length", "thread gets", "the song alone",
                "with a packet of 2 s at 5 s");
    for (Where where : {Where::SetUp, Where::Search, Where::Packet, Where::Convert, Where::BeforeConvert,
                        Where::AfterConvert, Where::ReadEnd})
        for (double stall : {0.2, 0.3, 1.0})
            for (int wallPerCpu : {1, 10}) {
                const std::string row = std::string(WhereName(where)) + ", " + std::to_string(stall) +
                                        " s, " + (wallPerCpu == 1 ? "a core" : "a tenth of a core");
                SCOPED_TRACE(row);
                const int64_t stallNs = static_cast<int64_t>(stall * kS);
                const Played alone = PlayScripted(where, stallNs, wallPerCpu, -1, seconds);
                EXPECT_FALSE(alone.stopped) << "stopped at " << alone.seconds << " s of sound";
                EXPECT_GE(alone.seconds, seconds);
                // Every read from 2 s on stalls; a walk comes every eight packets.
                EXPECT_GE(alone.stalls, where == Where::SetUp ? 1 : where == Where::Search ? 40 : 150);
                // No stall is charged: one inside a piece is measured again, and charged the second
                // measure; one between pieces is no piece's.
                EXPECT_LE(alone.chargedNs, alone.ordinaryNs);
                EXPECT_EQ(alone.measures, InsideAPiece(where) ? alone.stalls : 0);
                const Played costly = PlayScripted(where, stallNs, wallPerCpu, costlyAt, seconds);
                EXPECT_TRUE(costly.stopped);
                // At the costly packet, its second measure cut off at what the credit had left.
                EXPECT_EQ(costly.seconds, costly.costlyAtSeconds);
                EXPECT_GE(costly.seconds, costlyAt);
                EXPECT_TRUE(costly.costlyCutOff);
                EXPECT_EQ(costly.costlyLimit, static_cast<int64_t>(costly.leftAtCostly));
                std::printf("%-30s %-7.1f %-13s | %s, %4.1f s of sound, charged %5.2f ms of its %5.2f ms, "
                            "%3d stalls | stopped at %.2f s, cut off at %.0f ms left\n",
                            WhereName(where), stall, wallPerCpu == 1 ? "a core" : "a tenth",
                            alone.stopped ? "STOPPED" : "plays on", alone.seconds,
                            static_cast<double>(alone.chargedNs) / kMs,
                            static_cast<double>(alone.ordinaryNs) / kMs, alone.stalls, costly.seconds,
                            costly.leftAtCostly / kMs);
            }
}

TEST(CostMeter, APieceOverWhatTheCreditHasLeftIsMeasuredAgainAndCutOffThere) {
    // The credit's first 0.1 s spent by a piece that costs it (no second measure: it fits), then
    // pieces over what is left and under the whole credit.
    struct Case {
        const char* name;
        int64_t redoNs; // the second piece done again
        bool stopped;
    };
    for (const Case& c : {Case{"a stall: done again, it costs 50 us", 50 * kUs, false},
                          Case{"its own cost: done again, it costs as much", 100 * kMs, true}}) {
        SCOPED_TRACE(c.name);
        FakeClocks clocks(1);
        CostMeter meter(clocks);
        meter.Begin(CostPiece::Packet);
        clocks.Work(100 * kMs);
        EXPECT_FALSE(meter.End());
        EXPECT_EQ(meter.Measures(), 0);
        const double left = meter.LeftNs();
        EXPECT_NEAR(left, CostMeter::kCreditMostNs - 100 * kMs, 1);
        meter.Begin(CostPiece::Packet);
        clocks.Work(100 * kMs);
        ASSERT_TRUE(meter.End())
            << "a piece over what the credit has left was charged without a second measure";
        EXPECT_EQ(meter.Judge(std::make_shared<FakeRedo>(c.redoNs)), c.stopped);
        ASSERT_EQ(clocks.limits.size(), 1u);
        EXPECT_EQ(clocks.limits[0], static_cast<int64_t>(left))
            << "the second measure's limit is what was left";
        EXPECT_EQ(meter.LastMeasure().cutOff, c.stopped);
        if (!c.stopped) {
            EXPECT_EQ(meter.ChargedNs(), 100 * kMs + c.redoNs);
        }
    }
}

TEST(CostMeter, AWalkOfThePageSearchIsChargedWithinAMillisecondOrHalfOfWhatTheCreditHasLeft) {
    // The page search's steps are one piece until the wall clock has moved a millisecond, or half of
    // what the credit has left where that is less: its CPU time cannot have passed that, so that a
    // walk never overspends what is left by itself, however little that is (only a step that stalls
    // or reads a block can), and is charged often enough that a song of empty pages is judged as it
    // goes. Steps of 10 us, with all of a core.
    struct Case {
        const char* name;
        int64_t spent; // of the credit, before the walk
        int64_t due;   // how long the walk goes on
    };
    const auto most = static_cast<int64_t>(CostMeter::kCreditMostNs);
    for (const Case& c :
         {Case{"the whole credit left", 0, 1 * kMs}, Case{"10 ms left", most - 10 * kMs, 1 * kMs},
          Case{"0.4 ms left", most - 400 * kUs, 200 * kUs}}) {
        SCOPED_TRACE(c.name);
        FakeClocks clocks(1);
        CostMeter meter(clocks);
        if (c.spent > 0) {
            meter.Begin(CostPiece::Packet);
            clocks.Work(c.spent);
            ASSERT_FALSE(meter.End());
        }
        meter.Begin(CostPiece::Search);
        int64_t walked = 0;
        while (!meter.SearchDue() && walked < 1 * kS) {
            clocks.Work(10 * kUs);
            walked += 10 * kUs;
        }
        EXPECT_GE(walked, c.due);
        EXPECT_LE(walked, c.due + 10 * kUs) << "the walk went on past its due";
        EXPECT_FALSE(meter.End()) << "the walk overspent what the credit had left by itself";
    }
}

// A redo as a script runs it, on a wall clock that moves only as the watcher waits: its share of a
// core over each stretch of wall time (up to the stretch's end), and all of one after the last.
class ScriptedRedo final : public RedoWatch {
  public:
    struct Stretch {
        int64_t until;
        double share;
    };
    explicit ScriptedRedo(std::vector<Stretch> script) : script_(std::move(script)) {}
    Look LookAt() override { return {.cpuNs = Ran()}; }
    int64_t WallNs() override { return wall_; }
    void Wait(int64_t ns) override { wall_ += ns; }
    bool Lower() override { return lowered = true; }
    bool lowered = false;

  private:
    int64_t Ran() const {
        double ran = 0;
        int64_t from = 0;
        for (const Stretch& s : script_) {
            ran += static_cast<double>(std::min(wall_, s.until) - from) * s.share;
            from = s.until;
            if (wall_ <= s.until) return static_cast<int64_t>(ran);
        }
        return static_cast<int64_t>(ran) + (wall_ - from);
    }
    const std::vector<Stretch> script_;
    int64_t wall_ = 0;
};

TEST(CostMeter, AWatchedRedoStarvedAndThenGivenACoreIsLookedAtAsItsLimitCallsForAgain) {
    // Given a limit of 0.1 s, a redo stands still a while (its thread waits for a core), and the
    // watcher's least wait doubles at each look meanwhile; then it has a core, from a moment within a
    // wait in which it runs at least half the time, so that the watcher sees it run again before it
    // has passed its limit. From that look on the least wait is back at its least: the redo is cut off
    // within it of passing its limit, not after a wait as long as its starvation had made. One that
    // stands still just short of its limit for seconds passes it within the wait it is given a core
    // in, which never grows past the most wait: cut off within that of its limit (left to double, the
    // least wait had grown to seconds, and a redo still for 10 s ran 6.4 s past its limit at the
    // game's priority). Either costs the watcher a look every most wait at the least.
    struct Case {
        const char* name;
        std::vector<ScriptedRedo::Stretch> script;
        int64_t past; // how far past its limit it is cut off at the most
    };
    const int64_t limit = 100 * kMs;
    const Case cases[] = {
        {"still from its start for 0.85 s", {{850 * kMs, 0}}, kPastWithACoreNs},
        {"running 20 ms, then still for 0.7 s", {{20 * kMs, 1}, {720 * kMs, 0}}, kPastWithACoreNs},
        {"running 50 ms, then still for 0.35 s", {{50 * kMs, 1}, {400 * kMs, 0}}, kPastWithACoreNs},
        {"running 99.7 ms, then still for 10 s", {{99700 * kUs, 1}, {99700 * kUs + 10 * kS, 0}}, kPastMostNs},
        {"running 90 ms, then still for a minute", {{90 * kMs, 1}, {90 * kMs + 60 * kS, 0}}, kPastMostNs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedRedo redo(c.script);
        const SecondMeasure measure = WatchRedo(redo, limit);
        const double watched = static_cast<double>(redo.WallNs());
        std::printf("%s: cut off at %.2f ms after %d looks over %.0f ms\n", c.name,
                    static_cast<double>(measure.cpuNs) / kMs, measure.looks, watched / kMs);
        EXPECT_TRUE(measure.cutOff);
        EXPECT_TRUE(measure.lowered && redo.lowered);
        EXPECT_GT(measure.cpuNs, limit);
        EXPECT_LE(measure.cpuNs, limit + c.past)
            << "cut off " << (measure.cpuNs - limit) / kUs << " us past its limit: "
            << (c.past == kPastWithACoreNs
                    ? "the least wait is longer than half a millisecond, or did not come "
                      "back down once the redo had a core"
                    : "the watcher waited longer than 20 ms between two looks");
        // It stood still once: each look after which it ran at least half the time halves what the
        // limit has left, and each other doubles the least wait up to the most wait, and then comes
        // every most wait.
        EXPECT_LE(measure.looks, kProgressLooks + std::log2(double(kMostWatchNs) / kLeastWatchNs) + 3 +
                                     watched / kMostWatchNs);
    }
}

// What a test's redo does, each of its parts on its own thread's clock, and what it shows: it waits,
// once done, until the test lets it end, so that its thread is there for /proc to read.
struct RedoPlan {
    double sleepFirst = 0, burn = 0, sleepThen = 0, burnThen = 0;
};
struct RedoSeen {
    std::mutex mu;
    std::condition_variable changed;
    int thread = 0;
    std::pair<int, int> priority{}; // as it began
    bool started = false, held = true, ended = false;

    void LetEnd() {
        const std::lock_guard<std::mutex> lock(mu);
        held = false;
        changed.notify_all();
    }
};
class PlannedRedo final : public CostRedo {
  public:
    PlannedRedo(RedoPlan plan, std::shared_ptr<RedoSeen> seen) : plan_(plan), seen_(std::move(seen)) {}
    void Run() override {
        {
            const std::lock_guard<std::mutex> lock(seen_->mu);
            seen_->thread = static_cast<int>(gettid());
            seen_->priority = test::OwnPriority();
            seen_->started = true;
        }
        std::this_thread::sleep_for(std::chrono::duration<double>(plan_.sleepFirst));
        test::BurnThreadCpu(plan_.burn);
        std::this_thread::sleep_for(std::chrono::duration<double>(plan_.sleepThen));
        test::BurnThreadCpu(plan_.burnThen);
        std::unique_lock<std::mutex> lock(seen_->mu);
        seen_->changed.wait(lock, [&] { return !seen_->held; });
        seen_->ended = true;
    }

  private:
    const RedoPlan plan_;
    std::shared_ptr<RedoSeen> seen_;
};

// Lets a redo end however the test ends.
struct RedoEndsAtLast {
    std::shared_ptr<RedoSeen> seen;
    ~RedoEndsAtLast() { seen->LetEnd(); }
};

TEST(CostMeter, ASecondMeasureOnAThreadOfItsOwnIsCutOffOnceItPassesItsLimitAndLeftAtTheLeastPriority) {
    // Given a limit of 0.1 s: redos that pass it, at once or after a sleep; one that stops just short
    // of it for a second (a redo that waits for a core is as still as one asleep), then passes it;
    // and one within it. The thread that asks sleeps while each runs, looking at the redo's clock no
    // more often than the limit and its progress call for: as often again for a redo that stands
    // still costs the watcher as much again for nothing. Cut off, the redo's thread goes on at the
    // least priority (nice 19), as /proc shows it, until it ends by itself. Where the test runs at
    // nice 19 already (as the CI and scripts/test run it) /proc shows that whoever was lowered, or
    // none: each setpriority call is noted, and the one the cut-off makes is the redo's own thread's,
    // never the process's main thread (the game's frame loop).
    const int started = test::OwnPriority().second;
    if (started >= 19)
        std::printf("at nice %d: /proc cannot show a lowering; the setpriority calls noted show it\n",
                    started);
    struct Case {
        const char* name;
        RedoPlan plan;
        bool over; // past the limit
        // Cut off within this of passing it, unless the redo waited for a core: half a millisecond
        // for a redo that has its core, 0.02 s where it stood still first.
        int64_t past;
    };
    const int64_t limit = 100 * kMs;
    const Case cases[] = {
        {"past its limit", {0, 0.15, 0, 0}, true, kPastWithACoreNs},
        {"past its limit after 20 ms asleep", {0.02, 0.15, 0, 0}, true, kPastWithACoreNs},
        {"still for a second just short of its limit, then past it",
         {0, 0.0997, 1.0, 0.05},
         true,
         kPastMostNs},
        {"within its limit", {0, 0.02, 0, 0}, false, kPastWithACoreNs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto seen = std::make_shared<RedoSeen>();
        const RedoEndsAtLast endsAtLast{seen};
        const int watcher = static_cast<int>(gettid());
        const double waitedBefore = test::WaitedForACore(watcher).value_or(0);
        const double cpuBefore = test::ThreadCpuSeconds();
        const size_t callsBefore = test::PriorityCalls().size();
        const auto wallBefore = std::chrono::steady_clock::now();
        if (!c.over) seen->LetEnd();
        const SecondMeasure measure =
            ThreadCostClocks().Measure(std::make_shared<PlannedRedo>(c.plan, seen), limit);
        const double took =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
        const double asked = test::ThreadCpuSeconds() - cpuBefore;
        const double waited = test::WaitedForACore(watcher).value_or(0) - waitedBefore;
        int redo = 0;
        std::pair<int, int> began{};
        {
            const std::lock_guard<std::mutex> lock(seen->mu);
            redo = seen->thread;
            began = seen->priority;
        }
        const std::optional<test::ThreadPriority> now = c.over ? test::PriorityOf(redo) : std::nullopt;
        const double redoWaited = c.over ? test::WaitedForACore(redo).value_or(0) : 0;
        std::printf("%s: %s at %.2f ms after %d looks over %.0f ms; the thread that asked ran %.2f ms and "
                    "waited %.2f ms for a core, the redo waited %.2f ms; the redo began at policy %d nice %d",
                    c.name, measure.cutOff ? "cut off" : "measured", static_cast<double>(measure.cpuNs) / kMs,
                    measure.looks, took * 1e3, asked * 1e3, waited * 1e3, redoWaited * 1e3, began.first,
                    began.second);
        if (now) std::printf(", runs on at policy %d nice %d", now->policy, now->nice);
        std::printf("\n");
        // What this thread, which watched, set: once cut off, the redo's thread to nice 19; else
        // nothing. And no thread of the process set the main thread's priority.
        const std::vector<test::PriorityCall> calls = test::PriorityCalls();
        std::vector<test::PriorityCall> watcherSet;
        for (size_t n = callsBefore; n < calls.size(); n++)
            if (calls[n].caller == watcher) watcherSet.push_back(calls[n]);
        if (c.over) {
            ASSERT_EQ(watcherSet.size(), 1u)
                << "the cut-off set a priority " << watcherSet.size() << " times";
            EXPECT_EQ(watcherSet[0].which, PRIO_PROCESS);
            EXPECT_EQ(watcherSet[0].who, redo)
                << "the cut-off lowered thread " << watcherSet[0].who << ", not the redo's (" << redo << ")";
            EXPECT_EQ(watcherSet[0].prio, 19);
            EXPECT_EQ(watcherSet[0].result, 0) << "the lowering was refused";
        } else {
            EXPECT_TRUE(watcherSet.empty()) << "a redo within its limit had a priority set";
        }
        for (size_t n = callsBefore; n < calls.size(); n++)
            EXPECT_NE(calls[n].which == PRIO_PROCESS && calls[n].who == 0 ? calls[n].caller : calls[n].who,
                      getpid())
                << "thread " << calls[n].caller << " set the main thread's priority to " << calls[n].prio;
        EXPECT_EQ(test::OwnPriority().second, started) << "the watching thread's priority changed";
        // It slept while the redo ran: it did not do the work itself.
        EXPECT_LT(asked, static_cast<double>(limit) / kS);
        // The redo began at the priority of the thread that asked.
        EXPECT_EQ(began, test::OwnPriority());
        // Each look after which the redo ran at least half the time since the last halves what the
        // limit has left, and each other doubles the least wait up to the most wait, which comes back
        // down at the next of the first kind (a busy machine may starve the redo more than once).
        EXPECT_LE(measure.looks,
                  (kProgressLooks + 1) * (std::log2(double(kMostWatchNs) / kLeastWatchNs) + 3) +
                      took * 1e9 / kMostWatchNs);
        if (c.over) {
            EXPECT_TRUE(measure.cutOff);
            EXPECT_GT(measure.cpuNs, limit);
            // Past the limit by no more than the redo can run between two looks: the case's wait
            // with its timer's slack, twice what the redo waited for a core (the least wait doubles
            // only after a look at which it had run less than half the time), and what the thread
            // that looks waited for a core and ran.
            EXPECT_LE(static_cast<double>(measure.cpuNs) / kS,
                      0.1 + static_cast<double>(c.past) / kS + 0.001 + 2 * redoWaited + waited + asked)
                << "cut off " << (measure.cpuNs - limit) / kUs << " us past its limit, more than "
                << c.past / kUs << " us and what the two threads waited";
            EXPECT_TRUE(measure.lowered);
            ASSERT_TRUE(now) << "the redo's thread was not found while it ran";
            EXPECT_EQ(now->nice, 19);
            EXPECT_EQ(now->policy, began.first);
            seen->LetEnd();
        } else {
            EXPECT_FALSE(measure.cutOff);
            EXPECT_GE(static_cast<double>(measure.cpuNs) / kS, c.plan.burn);
        }
        EXPECT_TRUE(test::WaitJudgedByCpu(
            [&] {
                const std::lock_guard<std::mutex> lock(seen->mu);
                return seen->ended;
            },
            10))
            << "the redo never ended by itself";
    }
}

TEST(CostMeter, ARedoThatEndsWakesTheThreadWatchingItAtOnce) {
    // A redo of 20 ms, given a limit of two seconds: the thread that asks sleeps until it is done, not
    // for as long as the limit lets the redo run. What it slept is what it waited for the redo (which
    // may wait for a core on a busy machine); of three, the least.
    double leastSlept = 1e9;
    for (int n = 0; n < 3; n++) {
        auto seen = std::make_shared<RedoSeen>();
        seen->LetEnd();
        SecondMeasure measure;
        const test::CallCost cost = test::CostOf([&] {
            measure =
                ThreadCostClocks().Measure(std::make_shared<PlannedRedo>(RedoPlan{0, 0.02}, seen), 2 * kS);
        });
        EXPECT_FALSE(measure.cutOff);
        leastSlept = std::min(leastSlept, static_cast<double>(cost.slept.count()) / 1e3);
    }
    std::printf("the thread that asked slept %.1f ms at the least\n", leastSlept * 1e3);
    EXPECT_LT(leastSlept, 1.0) << "the thread that asked slept out the redo's limit after it was done";
}

} // namespace
} // namespace vsm
