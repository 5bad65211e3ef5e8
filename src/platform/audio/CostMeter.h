// CostMeter: what a sound's decoding may cost its thread, judged piece by piece by CPU time alone.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>

namespace vsm {

// The sound a voice's queue holds ahead of what is heard, in seconds: the device (OpenALDevice)
// queues this much of every sound it plays, so that a decoding held up for less goes unheard.
constexpr double SOUND_QUEUE_SECONDS = 0.8;

// A sound's decoding may take at most this share of a core, measured by its thread's CPU time
// against the sound it gives, and never more of it at once than the queue covers: a credit of CPU
// time that starts full, grows by SOUND_COST_SHARE of each second of sound given, holds at most
// SOUND_COST_SHARE of SOUND_QUEUE_SECONDS (0.16 s), and loses the CPU time each piece of decoding
// took (the set-up, a stretch of the page search, a packet, a conversion of samples). The share is
// what a voice's thread can count on where the machine is shared: beside the game and two busy
// loops on two cores it got a third of a core at the least, so that a burst the credit lets through
// is decoded in under 0.5 s, before a queue of 0.7 s runs dry, and the game's own frames keep the
// rest. ARCHITECTURE.md gives the arithmetic. An encoder's densest song takes 3-4 % of a core here
// (384 kHz stereo noise at the highest quality), its costliest packet about a millisecond.
//
// One reading of a clock decides nothing: a piece that overspends what the credit has left is
// measured again before it is counted, done a second time on a thread of its own, and charged the
// smaller of the two measures. A host's stall charged to the thread does not come back when the work
// is done again; a costly packet does, and the second measure is cut off as soon as it passes what
// the credit has left: the sound is stopped at once, at its first costly piece, with the music broken
// at most over that piece and the credit.
constexpr double SOUND_COST_SHARE = 0.2;

// What a piece of decoding is: the work between two readings of the thread's CPU clock that can be
// done again for a second measure.
enum class CostPiece { SetUp, Search, Packet, Convert };

// A piece of decoding done again for its second measure. It owns everything it touches: it may run
// on a thread of its own that outlives the decoder and the voice.
class CostRedo {
  public:
    virtual ~CostRedo() = default;
    // Does the piece's work again, changing nothing the decoder holds.
    virtual void Run() = 0;
};

// The CPU time a redo took, whether it was cut off as soon as that passed the limit it was given (it
// then goes on to its end by itself, unwatched) and then dropped to the least priority, and how many
// times the thread that watched it looked at its clock.
struct SecondMeasure {
    int64_t cpuNs = 0;
    bool cutOff = false;
    bool lowered = false;
    int looks = 0;
};

// The clocks a meter reads and where it has a piece done again: given, so that a test drives the
// meter with clocks of its own.
class CostClocks {
  public:
    virtual ~CostClocks() = default;
    // The CPU time of the thread that decodes, in nanoseconds.
    virtual int64_t CpuNs() = 0;
    // The monotonic wall clock, in nanoseconds. It only decides when the CPU clock is worth reading
    // (a system call), never what is charged.
    virtual int64_t WallNs() = 0;
    // Runs the redo and returns its CPU time, or, as soon as that passes limitNs, returns cut off and
    // leaves the redo to finish by itself.
    virtual SecondMeasure Measure(std::shared_ptr<CostRedo> redo, int64_t limitNs) = 0;
};

// The clocks of the calling thread (one for the process: they keep no state). Each second measure
// runs on a thread of its own, named kSecondMeasureThread, watched by that thread's CPU clock while
// the caller sleeps (WatchRedo). Cut off, the redo's thread drops to nice 19, so that what it has
// left never takes a core from the game's threads; where that is refused, it goes on at its own.
// Where no thread can be started the redo runs on the caller's, to its end.
CostClocks& ThreadCostClocks();

// A redo running on a thread of its own as the thread that watches it sees it, and the clock that
// thread waits by: given, so that a test drives a watch with a redo and a clock of its own.
class RedoWatch {
  public:
    virtual ~RedoWatch() = default;
    // A look at the redo: done, with the CPU time it took, or still running, with its CPU time so
    // far. One whose clock cannot be read is waited for until it is done.
    struct Look {
        bool done = false;
        int64_t cpuNs = 0;
    };
    virtual Look LookAt() = 0;
    // The monotonic wall clock, in nanoseconds.
    virtual int64_t WallNs() = 0;
    // Sleeps up to ns, or until the redo is done.
    virtual void Wait(int64_t ns) = 0;
    // Drops the redo's thread to the least priority; false when that is refused.
    virtual bool Lower() = 0;
};

// Watches the redo until it is done, or until its CPU time has passed limitNs: then it is lowered
// and left to end by itself, cut off. It looks again no sooner than what the limit has left less what
// the redo took (its CPU time cannot pass the limit sooner) or a least wait, which starts at
// kLeastWatchNs, doubles up to kMostWatchNs at each look after which the redo ran less than half the
// time since the last (it waited for a core), and comes back down to kLeastWatchNs at each look after
// which it ran at least half (it has a core again): a redo starved for long costs the watcher a look
// every kMostWatchNs, and one that then runs again is looked at as its limit calls for, not as its
// starvation did. A redo given a core within a wait runs at most that wait past its limit before
// the look that cuts it off: never more than kMostWatchNs, at the game's priority, however long it
// was starved. So a watch of T looks at most
// (kProgressLooks + 1) * (log2(kMostWatchNs / kLeastWatchNs) + 3) + T / kMostWatchNs times, whatever
// share of a core the redo gets, and kProgressLooks + log2(kMostWatchNs / kLeastWatchNs) + 3 +
// T / kMostWatchNs times where it stands still once.
SecondMeasure WatchRedo(RedoWatch& redo, int64_t limitNs);
// The name of a second measure's thread, as /proc shows it (at most 15 characters).
constexpr char kSecondMeasureThread[] = "second measure";
static_assert(sizeof kSecondMeasureThread <= 16);
// The least wait between two looks at a redo's clock, and the most looks a watch takes after which
// the redo ran at least half the time (a redo that has the core it asks for), each halving what the
// limit has left, from a limit of the whole credit.
constexpr int64_t kLeastWatchNs = 500000;
constexpr int kProgressLooks = 12;
// The most the least wait grows to while a redo waits for a core: what a redo given a core again may
// run past its limit before it is cut off, an eighth of the whole credit, and a look every 20 ms
// for as long as it is starved (a read of its clock and a wake of the watcher, some 0.1 ms each).
constexpr int64_t kMostWatchNs = 20000000;

// Waits up to `limit` until no second measure cut off still runs, and tells whether none does then:
// what a redo touched is the caller's again (a test's source of bytes, its counts).
bool AwaitSecondMeasures(std::chrono::milliseconds limit);
// Waits until no second measure cut off still runs, however long that takes: for a harness that
// bounds the whole of its run itself (a fuzzer's timeout, a benchmark's reader), so that a redo
// starved by a busy machine is waited for, and one that never ends is that harness's to report.
void AwaitSecondMeasures();
// How many second measures the process has begun on threads of their own, each counted before its
// thread starts: a test that counts the process's threads tells the measures' from the rest.
long SecondMeasuresBegun();
// How many second measures run now, on threads of their own or not.
int SecondMeasuresRunning();

// The credit of one decoding (SOUND_COST_SHARE), charged piece by piece: each piece its own
// thread's CPU time from a reading where it begins to one where it ends. What comes between pieces
// (taking samples out of libvorbis, keeping and counting them, a read's loop and its end: bounded by
// the samples it hands on) is charged to nothing, unless it took so little wall time that the
// reading before it is the piece's beginning too. Used by one thread.
class CostMeter {
  public:
    explicit CostMeter(CostClocks& clocks);

    // A piece of work begins. The CPU clock is read here unless the wall clock has moved less than
    // a bookkeeping's worth (kGapNs) since the last reading, which then begins the piece.
    void Begin(CostPiece piece);
    // Whether a piece is begun and not ended, and which it is.
    bool Open() const { return open_; }
    CostPiece Piece() const { return piece_; }
    // Whether an open piece of the page search has gone on long enough to be ended: the wall clock
    // has moved a millisecond since it began, or half of what the credit has left. The page search
    // steps through a file of empty pages in a fraction of a microsecond each, which a reading of the
    // CPU clock at each step would cost many times over.
    bool SearchDue() const;
    // The piece ends: the CPU clock is read, and the piece charged what it took when that fits what
    // the credit has left. True when it does not: the caller then has it measured again (Judge).
    bool End();
    // Has the piece that End found over the credit done again (redo) for a second measure, cut off
    // once it passes what the credit has left, and charges the smaller measure. True when the sound
    // is to be stopped: the second measure overspent too. The wait for it is charged to nothing. A
    // null redo (no memory to make it) leaves the first measure to stand.
    bool Judge(std::shared_ptr<CostRedo> redo);
    // Counts frames of sound given at `rate`, and the credit they earn.
    void Gave(uint64_t frames, int rate);

    // The CPU time charged so far, and what the credit has left, in nanoseconds.
    int64_t ChargedNs() const { return charged_; }
    double LeftNs() const { return credit_; }
    // The last second measure taken, and how many were.
    SecondMeasure LastMeasure() const { return last_; }
    int Measures() const { return measures_; }

    // The most the credit holds, in nanoseconds.
    static constexpr double kCreditMostNs = SOUND_COST_SHARE * SOUND_QUEUE_SECONDS * 1e9;
    // The wall time under which what comes between two pieces is taken for bookkeeping: its CPU time
    // cannot exceed it, and the reading that ended the one piece begins the next. Bookkeeping takes
    // a few microseconds; a stall there passes the wall clock as long as it is charged.
    static constexpr int64_t kGapNs = 50000;
    // How long an open piece of the page search runs before it is ended, at most (SearchDue).
    static constexpr int64_t kSearchPieceNs = 1000000;

  private:
    void Charge(int64_t ns);

    CostClocks& clocks_;
    double credit_ = kCreditMostNs;
    int64_t charged_ = 0;
    // The last reading of the CPU clock, and the wall clock then; `fresh_` false when the next piece
    // must read its own (none yet, or a second measure waited for since).
    int64_t readCpu_ = 0, readWall_ = 0;
    bool fresh_ = false;
    // The open piece: where it began on either clock, and the first measure of one that overspent.
    bool open_ = false;
    CostPiece piece_ = CostPiece::SetUp;
    int64_t fromCpu_ = 0, fromWall_ = 0, first_ = 0;
    SecondMeasure last_;
    int measures_ = 0;
};

} // namespace vsm
