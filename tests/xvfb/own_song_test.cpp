// The real executable under Xvfb playing an endless game on a custom level whose music is a song of
// the player's own, in the shapes that cost a decoder most as they loop, each well inside the
// limits a song is looked over for. Whatever the song, the game keeps drawing frames while it
// plays, answers a close request at once, and saves the endless game as it ends. An ordinary song
// also begins only with its level's first frame, which is held up for 1.2 s, and plays on without a
// break through a few later frames held up for 0.45 s each: the recording of what the game played
// holds no silence.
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
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace vsm::test {
namespace {

// What stall_display.py tells: the frames recorded and the moment (in microseconds since the game's
// process started) when the game opened the song, and when each stop of its display began and ended.
struct Stall {
    long long stoppedFrame = 0, continuedFrame = 0, stoppedUs = 0, continuedUs = 0;
};
struct StallLog {
    long long openedFrame = -1, openedUs = 0;
    std::vector<Stall> stalls;
};

StallLog ReadStallLog(const std::string& path) {
    StallLog log;
    std::istringstream lines(FileText(path));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream in(line);
        std::string word;
        Stall s;
        in >> word;
        if (word == "opened") in >> log.openedFrame >> log.openedUs;
        if (word == "stall" && in >> s.stoppedFrame >> s.continuedFrame >> s.stoppedUs >> s.continuedUs)
            log.stalls.push_back(s);
    }
    return log;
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

// How far the game's clock (VSM_FRAME_TIMES) lags the stops' moments: it starts once the game's
// libraries are loaded, tens of ms after its process, hundreds on a loaded machine. Found as the
// lag that puts the middles of the most stops in frames of at least `heldMs` (the game's frames
// otherwise take about 16 ms), the middle of the lags that do.
long long ClockLag(const std::vector<long long>& swaps, const std::vector<Stall>& stalls, long long heldMs) {
    long long first = -1, last = -1;
    size_t most = 0;
    for (long long lag = 0; lag <= 2000000; lag += 5000) {
        size_t held = 0;
        for (const Stall& s : stalls) {
            const long long middle = (s.stoppedUs + s.continuedUs) / 2 - lag;
            held += LongestFrame(swaps, middle, middle, 0) >= heldMs ? 1 : 0;
        }
        if (held > most) most = held, first = last = lag;
        if (held == most && last == lag - 5000) last = lag;
    }
    return first < 0 ? 0 : (first + last) / 2;
}

// The longest frame a song is promised to play through without a break.
constexpr long long kPromisedFrameMs = 500;

// The song waits for its level's first frame and then plays on through slow frames. It is steady
// noise: at the game's music volume it is never quiet for 5 ms, so a break in it is silence (save for
// the game's other sounds). The display was stopped from the moment the game opened the song as the
// level loaded, for 1.2 s, longer than the song's queue lasts, so the level's first frame waited
// that long; then for 0.45 s every 1.5 s. The stops are first shown to have held the game's frames
// up. The song must begin only once that first frame was shown. A break is told, but not held
// against the song, where a frame over it took longer than the promise (a machine loaded enough
// stretches a stop's frame past it), unless it came before the level's first frame was shown: a
// song that plays through its level's loading has no excuse.
void ExpectNoBreakThroughSlowFrames(const std::string& work, const std::string& log) {
    RecordedSound sound;
    ASSERT_TRUE(ReadRecording(work + "/sound.wav", sound)) << "no recording of the game's sound" << log;
    ASSERT_EQ(sound.channels, 2);
    const StallLog stops = ReadStallLog(work + "/stalls");
    ASSERT_GE(stops.openedFrame, 0) << FileText(work + "/stalls");
    ASSERT_EQ(stops.stalls.size(), 5u) << FileText(work + "/stalls");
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
    // Each stop held the game's frames up: the frame over its middle took 0.4 s or more.
    const long long lag = ClockLag(swaps, stops.stalls, 400);
    std::printf("the game's clock lags its process's start by %lld ms\n", lag / 1000);
    // The moment the level's first frame, the one the first stop held, was shown.
    const long long firstMiddle = (first.stoppedUs + first.continuedUs) / 2 - lag;
    const auto firstShown = std::upper_bound(swaps.begin(), swaps.end(), firstMiddle);
    const long long firstShownUs = firstShown == swaps.end() ? firstMiddle : *firstShown;
    for (size_t n = 0; n < stops.stalls.size(); n++) {
        const Stall& s = stops.stalls[n];
        const long long middle = (s.stoppedUs + s.continuedUs) / 2 - lag;
        const long long frame = LongestFrame(swaps, middle, middle, 0);
        std::printf("stop %zu: from %lld ms to %lld ms of the song; the game's frame over it took %lld ms\n",
                    n + 1, songMs(s.stoppedFrame), songMs(s.continuedFrame), frame);
        EXPECT_GE(frame, 400) << "stop " << n + 1 << " did not hold the game's frames up";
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
        // recording can be off by.
        const long long frame = LongestFrame(swaps, usAt(from) - 100000, usAt(to) + 100000, songStartUs);
        // A break that began before the level's first frame was shown, by more than the moments'
        // error, is in a frame the song should never have played through.
        const bool beforeFirstFrame = usAt(from) < firstShownUs - 100000;
        std::printf("silence of %lld ms from %lld ms of the song, after stop %zu, the longest frame over it "
                    "%lld ms%s\n",
                    (to - from) * 1000 / rate, songMs(from), after, frame,
                    beforeFirstFrame ? ", before the level's first frame was shown" : "");
        if (frame <= kPromisedFrameMs || beforeFirstFrame) {
            heldAgainst++;
            longestBreak = std::max(longestBreak, to - from);
        }
    }
    EXPECT_EQ(heldAgainst, 0) << "breaks in the song, before its level's first frame or though no frame over "
                              << "them took longer than " << kPromisedFrameMs << " ms, the longest "
                              << longestBreak * 1000 / rate << " ms, in the " << songMs(closeFrame)
                              << " ms from its start to the close request";
}

TEST(RealGameGl, APlayersSongNeverHoldsUpTheGame) {
    for (const char* tool : {"Xvfb", "xdotool", "import", "convert", "python3"})
        if (!ToolInstalled(tool)) GTEST_SKIP() << tool << " is not installed";
    struct Case {
        const char* name;
        std::vector<uint8_t> (*make)();
        bool stalls = false; // slow frames made from the song's start on, and its sound checked
    };
    const Case cases[] = {
        // White noise: any break in it is silence.
        {"an ordinary song of ten seconds", [] { return EncodeOggTone(10, 44100, 2, 440, 0.5, 0.4f, true); },
         true},
        {"a single sample, then empty pages up to the limit", [] { return OneSampleSong((1 << 19) - 100); }},
        {"every page the end of the stream at granule 0, up to the page limit",
         [] {
             return EndOfStreamPagesSong(SplitVorbis(EncodeOggTone(10, 44100, 2, 440, 0)), (1 << 19) - 100);
         }},
        {"63 MB with granules -1, the first -10^9",
         [] {
             return WithGranules(HostileOgg(SongShape::Ordinary, 63 * (size_t(1) << 20)),
                                 [](size_t n, bool last, int64_t old) {
                                     return last ? old : n == 0 ? int64_t(-1000000000) : int64_t(-1);
                                 });
         }},
        {"empty pages going on a packet up to the page limit, then granule -2",
         [] { return BackwardSeekSong((1 << 19) - 1000); }},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string work = ScratchDir("xvfb-song-" + std::to_string(n++));
        const std::string song = work + "-song.ogg";
        ASSERT_TRUE(WriteBytes(song, c.make()));
        const std::string command = "bash " + Quoted(SourceDir() + "/tests/xvfb/song_in_level.sh") + " " +
                                    Quoted(VSM_GAME_EXE) + " " + Quoted(ResourcesDir()) + " " + Quoted(work) +
                                    " " + Quoted(song) + " " +
                                    Quoted(SourceDir() + "/content/davar_levels_lp/level_endless_01.tsc") +
                                    (c.stalls ? " stalls" : "");
        const int raw = std::system(command.c_str());
        std::remove(song.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        if (WEXITSTATUS(raw) == SKIP_STATUS) GTEST_SKIP() << "the virtual display's tools are missing";
        ASSERT_EQ(WEXITSTATUS(raw), 0)
            << "1: the level was not reached or the game still ran 30 s after it was "
               "asked to close; 2: never reported its title up; 3: no display (see "
            << work << "/game.log and " << work << "/shots)";
        int frames = 0, seconds = 0, closeMs = 0, status = -1;
        long peakKB = 0;
        ASSERT_EQ(std::sscanf(FileText(work + "/result").c_str(),
                              "frames %d seconds %d close_ms %d status %d peak_kb %ld", &frames, &seconds,
                              &closeMs, &status, &peakKB),
                  5);
        // What the run measured, for the record: the game's answer to the close request is timed
        // in bench/README.md, not asserted here.
        std::printf("%s: %d frames presented in %d s of moving the pointer; closed %d ms after the request; "
                    "resident memory at most %ld KB\n",
                    c.name, frames, seconds, closeMs, peakKB);
        const std::string log = "\nthe game's output:\n" + FileText(work + "/game.log");
        EXPECT_EQ(status, 0) << log;
        // Drawing went on while the song played: at the least a frame a second (a decoder that holds
        // up the frame loop draws none).
        EXPECT_GE(frames, seconds) << log;
        // The endless game was saved as the game closed, on the custom level.
        bDir = ResourcesDir();
        TProfileManager store = TProfileManager::Create(work + "/home/vessamoor/profiles", "dat");
        ASSERT_EQ(store.SelectProfile("mira"), 1);
        EXPECT_EQ(store.GetNumber("endlessResume"), 1) << log;
        EXPECT_NE(store.GetString("endlessLevel").find("zz-own.tsc"), std::string::npos) << log;
        if (c.stalls) ExpectNoBreakThroughSlowFrames(work, log);
    }
}

} // namespace
} // namespace vsm::test
