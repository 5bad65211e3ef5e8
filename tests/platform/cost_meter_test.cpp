// CostMeter: a song's decoding charged piece by piece by its thread's CPU time alone, driven here by
// clocks the test moves. A stall anywhere in an ordinary song's reads (inside each kind of piece,
// between pieces, at a read's end) never stops it, whatever share of a core its thread gets; a
// packet whose cost comes back when it is done again stops it at once, its second measure cut off
// at what the credit had left. A piece over what the credit has left, not only over the whole
// credit, is measured again. And the second measure on a thread of its own: cut off as soon as its
// CPU time passes its limit, while the thread that asked sleeps, and left to end by itself.
#include "SongPlay.h"
#include "platform/audio/CostMeter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vsm {
namespace {

constexpr int64_t kUs = 1000, kMs = 1000 * kUs, kS = 1000 * kMs;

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
        if (ns > limitNs) return {limitNs + 1, true};
        return {ns, false};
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

// What /proc says of the calling thread: the CPU time it ran and the time it waited for a core, in
// nanoseconds.
struct Sched {
    long long ran = 0, waited = 0;
};
Sched SchedOfThisThread() {
    std::ifstream file("/proc/thread-self/schedstat");
    Sched s;
    file >> s.ran >> s.waited;
    return s;
}

TEST(CostMeter, ASecondMeasureOnAThreadOfItsOwnIsCutOffOnceItPassesItsLimitAndEndsByItself) {
    // A redo that burns `burn` seconds of its thread's CPU time, given a limit of 0.1 s.
    class Burn final : public CostRedo {
      public:
        Burn(double seconds, std::shared_ptr<std::atomic<bool>> ended)
            : seconds_(seconds), ended_(std::move(ended)) {}
        void Run() override {
            test::BurnThreadCpu(seconds_);
            *ended_ = true;
        }

      private:
        const double seconds_;
        std::shared_ptr<std::atomic<bool>> ended_;
    };
    const int64_t limit = 100 * kMs;
    for (double burn : {1.0, 0.02}) {
        SCOPED_TRACE(std::to_string(burn) + " s of work");
        auto ended = std::make_shared<std::atomic<bool>>(false);
        const Sched before = SchedOfThisThread();
        const double cpuBefore = test::ThreadCpuSeconds();
        const SecondMeasure measure = ThreadCostClocks().Measure(std::make_shared<Burn>(burn, ended), limit);
        const double asked = test::ThreadCpuSeconds() - cpuBefore;
        const Sched after = SchedOfThisThread();
        const double waited = static_cast<double>(after.waited - before.waited) / 1e9;
        std::printf(
            "%.2f s of work: %s at %.1f ms; the thread that asked ran %.2f ms and waited %.2f ms for a "
            "core\n",
            burn, measure.cutOff ? "cut off" : "measured", static_cast<double>(measure.cpuNs) / kMs,
            asked * 1e3, waited * 1e3);
        // It slept while the redo ran: it did not do the work itself, nor look at the redo's clock
        // without end.
        EXPECT_LT(asked, 0.05);
        if (burn * kS > limit) {
            EXPECT_TRUE(measure.cutOff);
            EXPECT_GT(measure.cpuNs, limit);
            // Past the limit by no more than the redo can run between two looks: a watch's least
            // wait with its timer's slack, and what the thread that looks waited for a core and ran.
            EXPECT_LE(static_cast<double>(measure.cpuNs) / kS, 0.1 + 0.0015 + waited + asked);
        } else {
            EXPECT_FALSE(measure.cutOff);
            EXPECT_GE(static_cast<double>(measure.cpuNs) / kS, burn);
            EXPECT_TRUE(*ended);
        }
        EXPECT_TRUE(AwaitSecondMeasures(std::chrono::seconds(60))) << "the redo never ended by itself";
        EXPECT_TRUE(*ended);
    }
}

} // namespace
} // namespace vsm
