// The real executable under Xvfb playing an endless game on a custom level whose music is a song of
// the player's own: an ordinary song, the two hand-made songs of tests/platform/songs (five-byte
// packets that cost libvorbis a second or two each; 64 unused residues whose tables would take a
// decoder 74 MB) and shapes whose passes are mostly pages or cost with no sound. Whatever the song,
// the game keeps drawing frames while it plays, answers a close request at once, and saves the
// endless game as it ends; a song it cannot afford is told, once. An ordinary song also begins only
// with its level's first frame, and plays on without a break however long the game's frames take:
// held up for 0.45 s now and then, and for 1.5 s as the level starts and at each screen change (the
// pause menu opened over the level and closed). The recording of what the game played holds no
// silence.
// song_in_level.sh does the playing; this test makes the songs and checks what each run left.
#include "../platform/HostileOgg.h"
#include "GameScript.h"
#include "RecordedSound.h"
#include "platform/audio/OggScan.h"
#include "profiles/TProfileManager.h"
#include "services/Paths.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

namespace vsm::test {
namespace {

// What stall_display.py tells: the frames recorded and the moment (in microseconds since the game's
// process started) when the game opened the song, when each stop of its display began and ended with
// the game's swaps ended by then, and every 20 ms how far the recording had got.
struct Stall {
    long long stoppedFrame = 0, continuedFrame = 0, stoppedUs = 0, continuedUs = 0;
    long long swapsStopped = -1, swapsContinued = -1;
};
struct RecordingLook {
    long long frame = 0, us = 0;
};
struct StallLog {
    long long openedFrame = -1, openedUs = 0;
    std::vector<Stall> stalls;
    std::vector<RecordingLook> looks;
};

StallLog ReadStallLog(const std::string& path) {
    StallLog log;
    std::istringstream lines(FileText(path));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string word;
        Stall s;
        RecordingLook look;
        in >> word;
        if (word == "opened") in >> log.openedFrame >> log.openedUs;
        if (word == "stall" && in >> s.stoppedFrame >> s.continuedFrame >> s.stoppedUs >> s.continuedUs >>
                                   s.swapsStopped >> s.swapsContinued)
            log.stalls.push_back(s);
        if (word == "at" && in >> look.frame >> look.us && look.frame >= 0) log.looks.push_back(look);
    }
    return log;
}

// What song_told.py tells: when the game opened the song (microseconds since its process started,
// -1 when it never did), and each line it printed naming the song, with when it was seen.
struct ToldLine {
    long long us = 0;
    std::string text;
};
struct Told {
    long long openedUs = -1;
    std::vector<ToldLine> lines;
};

Told ReadTold(const std::string& path) {
    Told told;
    std::istringstream lines(FileText(path));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string word;
        ToldLine l;
        in >> word;
        if (word == "opened") in >> told.openedUs;
        if (word == "told" && in >> l.us) {
            std::getline(in >> std::ws, l.text);
            told.lines.push_back(l);
        }
    }
    return told;
}

std::vector<long long> ReadFrameTimes(const std::string& path) {
    std::vector<long long> times;
    std::istringstream in(FileText(path));
    for (long long us = 0; in >> us;)
        times.push_back(us);
    return times;
}

// The longest the game went without a swap over [fromUs, toUs], in ms, counted from `sinceUs` on.
long long LongestFrame(const std::vector<long long>& swaps, long long fromUs, long long toUs,
                       long long sinceUs) {
    long long longest = 0;
    for (size_t i = 1; i < swaps.size(); i++)
        if (swaps[i] > std::max(fromUs, sinceUs) && swaps[i - 1] < toUs)
            longest = std::max(longest, swaps[i] - std::max(swaps[i - 1], sinceUs));
    return longest / 1000;
}

// The most swaps a stopped display lets end: one whose answer was on its way as the server stopped,
// and one more for the count taken a moment after the stop. Each swap waits on the server, so none
// ended during a stop at rest or with eight times the cores in load, while a display that was not
// stopped let 65 to 81 end over "stops" of 1.5 s at rest.
constexpr long long kSwapsThroughAStop = 2;

// The longest of the game's frames over a stop, in ms, on its own clock: from the last swap that had
// ended when the display stopped to the first that ended after it continued, by the swaps' numbers
// (the lines of VSM_FRAME_TIMES that stall_display.py counted), not by moments taken in two
// processes, which a loaded machine can put seconds apart. -1 when the swaps are not in the times.
long long HeldFrameMs(const std::vector<long long>& swaps, const Stall& s) {
    if (s.swapsStopped < 1 || s.swapsContinued < s.swapsStopped ||
        s.swapsContinued >= static_cast<long long>(swaps.size()))
        return -1;
    long long longest = 0;
    for (long long n = s.swapsStopped; n <= s.swapsContinued; n++)
        longest = std::max(longest, swaps[static_cast<size_t>(n)] - swaps[static_cast<size_t>(n - 1)]);
    return longest / 1000;
}

// How far the game's clock (VSM_FRAME_TIMES) lags the stops' moments, for mapping the recording onto
// the game's frames in what is printed: it starts once the game's libraries are loaded, tens of ms
// after its process, hundreds on a loaded machine. The first swap after a stop ends once the display
// continues, or later when the game waits for a core: the least wait of the stops.
long long ClockLag(const std::vector<long long>& swaps, const std::vector<Stall>& stalls) {
    long long lag = LLONG_MIN;
    for (const Stall& s : stalls)
        if (s.swapsContinued >= 0 && s.swapsContinued < static_cast<long long>(swaps.size()))
            lag = std::max(lag, s.continuedUs - swaps[static_cast<size_t>(s.swapsContinued)]);
    return lag == LLONG_MIN ? 0 : lag;
}

// How a run's display was stopped: the stops made, and the least the game's frame over each one must
// have taken for the stop to have held the game up.
struct StallPlan {
    size_t stops = 0;
    long long heldMs = 0;
};

// The voices' queue (OpenALDevice): what a voice has decoded ahead of what is heard.
constexpr long long kQueueMs = 800;
// How far the recording may fall behind the clock before a break it makes is the recorder's: the
// queue, less the 20 ms a voice's thread may take to look at its source again, and 80 ms for the
// looks at the recording's length, which a loaded machine makes late and which miss the worst of a
// stretch that falls behind between two of them.
constexpr long long kRecorderLateMs = kQueueMs - 100;

// The most the recording fell behind the clock, in ms, over the looks taken while it held frames
// from `fromFrame` to `toFrame`: how far each look's frames recorded were behind the best pace the
// recording had kept up to it.
long long RecordingBehindMs(const StallLog& stops, long long rate, long long fromFrame, long long toFrame) {
    long long best = LLONG_MIN, worst = 0;
    for (const RecordingLook& l : stops.looks) {
        const long long ahead = l.frame - l.us * rate / 1000000;
        best = std::max(best, ahead);
        if (l.frame >= fromFrame && l.frame <= toFrame) worst = std::max(worst, best - ahead);
    }
    return worst * 1000 / rate;
}

// The song waits for its level's first frame and then plays on through slow frames. It is steady
// noise: at the game's music volume it is never quiet for 5 ms, so a break in it is silence (save for
// the game's other sounds). The display was stopped from the moment the game opened the song as the
// level loaded, longer than the song's queue lasts, so the level's first frame waited that long; then
// again as the plan says. The stops are first shown to have held the game's frames up. The song must
// begin only once that first frame was shown, and then never break: every voice has a thread that
// keeps its queue full whatever the frame loop does, so no frame's length excuses a break.
//
// One break is not the song's: the recorder's. OpenAL Soft's wave writer mixes from a thread of the
// game's process, by the clock; held off its core for longer than a queue lasts (on a machine far
// busier than the eight times every wait allows for), it then mixes what it owes at once, faster
// than any voice's thread refills, and the rest of what it owes is silence. A sound card's mixer
// held as long would run dry too, whatever the game queued. So a break is excused where, from a
// queue before it to its end, the recording had fallen behind the clock by kRecorderLateMs or more.
void ExpectNoBreakThroughSlowFrames(const std::string& work, const std::string& log, const StallPlan& plan) {
    RecordedSound sound;
    ASSERT_TRUE(ReadRecording(work + "/sound.wav", sound)) << "no recording of the game's sound" << log;
    ASSERT_EQ(sound.channels, 2);
    const StallLog stops = ReadStallLog(work + "/stalls");
    ASSERT_GE(stops.openedFrame, 0) << FileText(work + "/stalls");
    ASSERT_EQ(stops.stalls.size(), plan.stops) << FileText(work + "/stalls");
    const std::vector<long long> swaps = ReadFrameTimes(work + "/frame-times");
    const long long rate = sound.rate;
    const long long closeFrame =
        (std::stoll("0" + FileText(work + "/sound-at-close")) - static_cast<long long>(sound.soundOffset)) /
        (2 * sound.channels);

    // The song, heard in the recording: the first 50 ms of loud noise since the game opened it (the
    // title's tune before it is no noise), from its first sound, which is above what a silence is.
    const size_t window = static_cast<size_t>(rate / 100);
    constexpr int kSilence = 128;
    const auto songStart = static_cast<long long>(FirstSound(
        sound, FirstNoise(sound, static_cast<size_t>(stops.openedFrame), window, 1000, 5), kSilence));
    ASSERT_LT(songStart, closeFrame) << "the song was never heard in the recording";
    auto songMs = [&](long long frame) { return (frame - songStart) * 1000 / rate; };
    // The song began once its level's first frame, held up by the first stop, was shown: after the
    // display was continued. The frames recorded at a moment can trail it by the writer's 4 KB and a
    // mix of 1024 frames.
    const Stall& first = stops.stalls[0];
    const long long trail = 2048;
    std::printf("the song began %lld ms after the first stop ended\n", -songMs(first.continuedFrame));
    EXPECT_GE(songStart, first.continuedFrame - trail)
        << "the song began " << songMs(first.continuedFrame)
        << " ms before its level's first frame was let through to the screen";
    // Each stop held the game's frames up: hardly a swap ended while the display was stopped, and the
    // frame over it, from the swap before it to the one after, took the stop's time.
    const long long lag = ClockLag(swaps, stops.stalls);
    std::printf("the game's clock lags its process's start by %lld ms\n", lag / 1000);
    for (size_t n = 0; n < stops.stalls.size(); n++) {
        const Stall& s = stops.stalls[n];
        const long long frame = HeldFrameMs(swaps, s);
        std::printf("stop %zu: from %lld ms to %lld ms of the song, swaps %lld to %lld; the game's frame "
                    "over it took %lld ms\n",
                    n + 1, songMs(s.stoppedFrame), songMs(s.continuedFrame), s.swapsStopped, s.swapsContinued,
                    frame);
        EXPECT_LE(s.swapsContinued - s.swapsStopped, kSwapsThroughAStop)
            << "stop " << n + 1 << " did not hold the game's frames up: swaps went on ending";
        EXPECT_GE(frame, plan.heldMs) << "stop " << n + 1 << " did not hold the game's frames up";
    }
    // A recorded frame's moment on the game's clock, from the last one the stops' log tells before it.
    auto usAt = [&](long long frame) {
        long long at = stops.openedFrame, us = stops.openedUs;
        for (const Stall& s : stops.stalls)
            if (s.stoppedFrame <= frame) at = s.stoppedFrame, us = s.stoppedUs;
        return us - lag + (frame - at) * 1000000 / rate;
    };
    const long long songStartUs = usAt(songStart);
    std::printf("the longest frame from the song's start to the close request took %lld ms\n",
                LongestFrame(swaps, songStartUs, usAt(closeFrame), songStartUs));
    std::printf("the recording fell behind the clock by %lld ms at most\n",
                RecordingBehindMs(stops, rate, songStart, closeFrame));

    const std::vector<SoundRun> breaks = SilentRuns(sound, static_cast<size_t>(songStart),
                                                    static_cast<size_t>(closeFrame), kSilence, window / 2);
    long long longestBreak = 0;
    int heldAgainst = 0;
    for (const SoundRun& r : breaks) {
        const auto from = static_cast<long long>(r.from), to = static_cast<long long>(r.to);
        size_t after = 0; // the stops begun before the break
        while (after < stops.stalls.size() && stops.stalls[after].stoppedFrame <= from)
            after++;
        // The frames over the break, give or take the 0.1 s that the moments mapped from the
        // recording can be off by: told, though no length of them excuses it.
        const long long frame = LongestFrame(swaps, usAt(from) - 100000, usAt(to) + 100000, songStartUs);
        const long long behind = RecordingBehindMs(stops, rate, from - (kQueueMs + 200) * rate / 1000, to);
        const bool recorders = behind >= kRecorderLateMs;
        std::printf("silence of %lld ms from %lld ms of the song, after stop %zu, the longest frame over it "
                    "%lld ms; the recording had fallen %lld ms behind the clock%s\n",
                    (to - from) * 1000 / rate, songMs(from), after, frame, behind,
                    recorders ? ": the recorder's break, not the song's" : "");
        if (!recorders) {
            heldAgainst++;
            longestBreak = std::max(longestBreak, to - from);
        }
    }
    EXPECT_EQ(heldAgainst, 0) << "breaks in the song, the longest " << longestBreak * 1000 / rate
                              << " ms, in the " << songMs(closeFrame)
                              << " ms from its start to the close request" << log;
}

// What a run of song_in_level.sh left, and what the game printed.
struct LevelRun {
    int frames = 0, seconds = 0, closeMs = 0, status = -1;
    long peakKB = 0;
    std::string log; // the game's output, for failures
};

// Plays the song as a custom level's music (song_in_level.sh with `options`) and checks what every
// run must show: the game drew frames while the song played, ended by itself on the close request,
// and saved the endless game on the custom level. Prints what the run measured, as `name`. Sets
// skipped when the script's tools are missing.
void PlaySongInLevel(const std::string& name, const std::string& work, const std::string& song,
                     const std::string& options, LevelRun& run, bool& skipped) {
    skipped = false;
    const std::string command =
        "bash " + Quoted(SourceDir() + "/tests/xvfb/song_in_level.sh") + " " + Quoted(VSM_GAME_EXE) + " " +
        Quoted(ResourcesDir()) + " " + Quoted(work) + " " + Quoted(song) + " " +
        Quoted(SourceDir() + "/content/davar_levels_lp/level_endless_01.tsc") + " " + options;
    const int raw = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(raw));
    if (WEXITSTATUS(raw) == SKIP_STATUS) {
        skipped = true;
        return;
    }
    ASSERT_EQ(WEXITSTATUS(raw), 0)
        << "1: the level was not reached, a helper failed or the game still ran 30 s after it was asked "
           "to close; 2: never reported its title up; 3: no display (screenshots in "
        << work << "/shots)" << GameEnding(work);
    ASSERT_EQ(std::sscanf(FileText(work + "/result").c_str(),
                          "frames %d seconds %d close_ms %d status %d peak_kb %ld", &run.frames, &run.seconds,
                          &run.closeMs, &run.status, &run.peakKB),
              5);
    run.log = "\nthe game's output:\n" + FileText(work + "/game.log");
    // The longest the game went without a swap from the level's first frame on, for the record: the
    // first swap after the moment the game opened the song, on the game's clock, which runs behind
    // its process's (so that a level's first frame shown quicker than the lag is passed over).
    const Told told = ReadTold(work + "/told");
    const std::vector<long long> swaps = ReadFrameTimes(work + "/frame-times");
    const auto level = std::upper_bound(swaps.begin(), swaps.end(), told.openedUs);
    long long longestMs = 0;
    for (auto s = level; s != swaps.end() && s + 1 != swaps.end(); ++s)
        longestMs = std::max(longestMs, (*(s + 1) - *s) / 1000);
    // What the run measured, for the record: the game's answer to the close request is timed in
    // bench/README.md, not asserted here.
    std::printf(
        "%s: %d frames presented in %d s of moving the pointer; the longest gap between them from the "
        "level's first frame on %lld ms; closed %d ms after the request; resident memory at most "
        "%ld KB\n",
        name.c_str(), run.frames, run.seconds, longestMs, run.closeMs, run.peakKB);
    EXPECT_GE(told.openedUs, 0) << "the game never opened the song" << run.log;
    EXPECT_EQ(run.status, 0) << run.log;
    // Drawing went on while the song played: at the least a frame a second (a decoder that holds
    // up the frame loop draws none).
    EXPECT_GE(run.frames, run.seconds) << run.log;
    // The endless game was saved as the game closed, on the custom level.
    bDir = ResourcesDir();
    TProfileManager store = TProfileManager::Create(work + "/home/vessamoor/profiles", "dat");
    ASSERT_EQ(store.SelectProfile("mira"), 1);
    EXPECT_EQ(store.GetNumber("endlessResume"), 1) << run.log;
    EXPECT_NE(store.GetString("endlessLevel").find("zz-own.tsc"), std::string::npos) << run.log;
}

bool ToolsInstalled() {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "python3"})
        if (!ToolInstalled(tool)) return false;
    return true;
}

// An ordinary song of ten seconds: white noise, so that any break in it is silence.
std::vector<uint8_t> OrdinarySong() {
    return EncodeOggTone(10, 44100, 2, 440, 0.5, 0.4f, true);
}

// A song a player brings, played as a custom level's music: the game keeps drawing frames while it
// plays, and what the game tells about it is `what`, once, or nothing.
struct PlayersSong {
    const char* name;               // what the song is, in what the run prints
    std::vector<uint8_t> (*make)(); // the song, or
    const char* file;               // a hand-made one, under tests/platform/songs
    // What the game prints about the song, once, as "<what>: <the song's path>: <why>"; nothing
    // when it plays it.
    const char* what = nullptr;
    const char* why = nullptr;
    bool stalls = false; // slow frames made from the song's start on, and its sound checked
};

// Plays the song in a game of its own. Each song is a test of its own: a game's start, the menus
// and the level cost most of a run, which a loaded machine stretches to minutes, and the seven
// songs' runs in one test came near its time.
void PlayPlayersSong(const PlayersSong& c) {
    if (!ToolsInstalled()) GTEST_SKIP() << "a tool of the virtual display is not installed";
    const std::string work = ScratchDir("xvfb-song");
    std::string song = SourceDir() + "/tests/platform/songs/" + (c.file ? c.file : "");
    if (c.make) {
        song = work + "-song.ogg";
        ASSERT_TRUE(WriteBytes(song, c.make()));
    }
    LevelRun run;
    bool skipped = false;
    PlaySongInLevel(c.name, work, song, std::string(c.stalls ? "stalls" : "") + (c.what ? " told" : ""), run,
                    skipped);
    if (c.make) std::remove(song.c_str());
    if (skipped) GTEST_SKIP() << "the virtual display's tools are missing";
    if (testing::Test::HasFatalFailure()) return;
    // What the game told about the song: that it stopped or refused it, once, or nothing.
    const Told told = ReadTold(work + "/told");
    const std::string path = work + "/home/vessamoor/custom-art/own-song.ogg";
    for (const ToldLine& l : told.lines)
        std::printf("%s: told %lld ms after the game opened the song: %s\n", c.name,
                    (l.us - told.openedUs) / 1000, l.text.c_str());
    if (c.what) {
        ASSERT_EQ(told.lines.size(), 1u) << run.log;
        EXPECT_EQ(told.lines[0].text, std::string(c.what) + ": " + path + ": " + c.why);
    } else {
        EXPECT_TRUE(told.lines.empty()) << "the game stopped or refused the song" << run.log;
    }
    if (c.stalls) ExpectNoBreakThroughSlowFrames(work, run.log, {5, 400});
}

constexpr const char* kCostly = "decoding it takes over a fifth of a processor core";

TEST(RealGameGl, APlayersOrdinarySongNeverHoldsUpTheGame) {
    PlayPlayersSong({"an ordinary song of ten seconds", OrdinarySong, nullptr, nullptr, nullptr, true});
}

// The hand-made songs.
TEST(RealGameGl, APlayersSongOfFiveBytePacketsCostingSecondsNeverHoldsUpTheGame) {
    PlayPlayersSong({"five-byte packets that cost libvorbis seconds each", nullptr, "dl13_s48.ogg",
                     "sound stopped", kCostly});
}

TEST(RealGameGl, APlayersSongWithACostlyPacketEvery800MsNeverHoldsUpTheGame) {
    PlayPlayersSong({"a packet that costs a third of a second every 0.8 s of sound", nullptr, "edge_s48.ogg",
                     "sound stopped", kCostly});
}

TEST(RealGameGl, APlayersSongWhoseTablesTake74MBNeverHoldsUpTheGame) {
    PlayPlayersSong({"64 unused residues whose tables a decoder builds in 74 MB", nullptr, "mr64_s44.ogg",
                     "sound not loaded", "its decoder would hold over 4 MB"});
}

// Beside the hand-made songs, the crafted shapes that still reach something of the audio layer: a
// pass of empty pages and a single sample, looped from memory; packets whose sound is cut away, so
// that their cost has no sound to pay for it; a song read as it plays from a file of 63 MB. Granule
// positions steer nothing (a pass begins and loops where the setup header ends), so the shapes made
// for those have no test.
TEST(RealGameGl, APlayersSongOfOneSampleAndHalfAMillionEmptyPagesNeverHoldsUpTheGame) {
    PlayPlayersSong({"a single sample, then half a million empty pages",
                     [] { return OneSampleSong(MAX_SONG_PAGES - 100); }, nullptr});
}

TEST(RealGameGl, APlayersSongOfHalfAMillionEndsOfStreamNeverHoldsUpTheGame) {
    PlayPlayersSong({"half a million pages each the end of the stream at granule 0, their sound cut away",
                     [] {
                         return EndOfStreamPagesSong(SplitVorbis(EncodeOggTone(10, 44100, 2, 440, 0)),
                                                     MAX_SONG_PAGES - 100);
                     },
                     nullptr, "sound stopped", kCostly});
}

TEST(RealGameGl, APlayersSongOf63MBWithNegativeGranulesNeverHoldsUpTheGame) {
    PlayPlayersSong({"63 MB with granules -1, the first -10^9",
                     [] {
                         return WithGranules(
                             HostileOgg(SongShape::Ordinary, 63 * (size_t(1) << 20)),
                             [](size_t n, bool last, int64_t old) {
                                 return last ? old : n == 0 ? int64_t(-1000000000) : int64_t(-1);
                             });
                     },
                     nullptr});
}

// The ordinary song through frames held up for VSM_SONG_STALL_MS (1.5 s unless told) at the level's
// start and at two screen changes: the pause menu opened by Escape over the level, whose music
// plays on, and closed by Escape. Each stop holds the first frame of the screen it changes to.
TEST(RealGameGl, APlayersSongPlaysOnThroughFramesHeldAtScreenChanges) {
    if (!ToolsInstalled()) GTEST_SKIP() << "a tool of the virtual display is not installed";
    const char* asked = std::getenv("VSM_SONG_STALL_MS");
    const long long heldMs = asked && std::atoll(asked) > 0 ? std::atoll(asked) : 1500;
    std::printf("frames held up for %lld ms (VSM_SONG_STALL_MS)\n", heldMs);
    const std::string work = ScratchDir("xvfb-song-screens");
    const std::string song = work + "-song.ogg";
    ASSERT_TRUE(WriteBytes(song, OrdinarySong()));
    LevelRun run;
    bool skipped = false;
    PlaySongInLevel("an ordinary song of ten seconds", work, song, "screen-stalls=" + std::to_string(heldMs),
                    run, skipped);
    std::remove(song.c_str());
    if (skipped) GTEST_SKIP() << "the virtual display's tools are missing";
    if (HasFatalFailure()) return;
    EXPECT_TRUE(ReadTold(work + "/told").lines.empty()) << "the game stopped the song" << run.log;
    // A stop's frame is at least the stop, less what the game's swaps can put in the server's
    // socket before they wait on it.
    ExpectNoBreakThroughSlowFrames(work, run.log, {3, heldMs - 100});
}

} // namespace
} // namespace vsm::test
