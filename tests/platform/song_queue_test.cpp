// A song as the OpenAL device queues it, heard sample by sample through a loopback device that mixes
// exactly one frame of the game's sound before each Update: steady noise plays without a break at
// every rate the game takes through frames of up to half a second, the first one included; a song
// played once is heard for its length and ends; a costly song's decoding each frame follows what
// was played, not the room it has, and a costly song still ends; a voice paused and resumed goes on
// where it was, also after its queue ran dry; and a buffer OpenAL refuses to queue is kept, its
// sound played once OpenAL takes it, and told once a start.
#include "HostileOgg.h"
#include "SongPlay.h"
#include "platform/Audio.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"

#include <AL/alc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace vsm {
namespace {

// A break is a run of this long (2 ms) with both channels within kQuiet of silence.
constexpr double kBreakSeconds = 0.002;
constexpr int kQuiet = 256;
// Seconds of white noise at the highest quality: the most bytes and work an encoder's song takes
// for its sound. The encoder takes rates up to 192 kHz: a faster song is encoded at 192 kHz and
// its header made to say its rate, which the decoder takes as it is.
std::vector<uint8_t> NoiseSong(double seconds, int rate, int channels) {
    const int encoded = std::min(rate, 192000);
    std::vector<uint8_t> song =
        test::EncodeOggTone(seconds * rate / encoded, encoded, channels, 0, 0.5, 1.0f, true);
    return encoded == rate ? song : test::WithRate(std::move(song), static_cast<uint32_t>(rate));
}

std::shared_ptr<TSound> Sound(std::vector<uint8_t> bytes, bool loop) {
    std::shared_ptr<TSound> sound = test::SoundFrom(std::move(bytes), loop ? SOUND_LOOP : 0);
    EXPECT_NE(sound, nullptr);
    if (sound) sound->path = "song.ogg";
    return sound;
}

// What a voice played: every sample mixed, and each read with the output frames mixed before it.
struct Played {
    std::vector<int16_t> pcm; // stereo
    struct Read {
        VoiceRead read;
        long mixedBefore = 0; // output frames mixed since the read before (0 for the start's)
    };
    std::vector<Read> reads;
    bool playingAtEnd = false;
};

// Starts the sound on a loopback device of its own mixing at outRate (one that has played nothing:
// a voice destroyed still fades out for a moment), then for each frame of the schedule mixes that
// many output frames and calls Update, as a frame of the game does; stops early once the voice no
// longer plays when untilEnd is set.
Played Play(int outRate, const std::shared_ptr<TSound>& sound, const std::vector<int>& frames,
            bool untilEnd = false) {
    Played p;
    std::unique_ptr<OpenALDevice> loopback = OpenALDevice::OpenLoopback(outRate);
    EXPECT_NE(loopback, nullptr);
    if (!loopback) return p;
    OpenALDevice& device = *loopback;
    const int voice = device.CreateVoice();
    EXPECT_GE(voice, 0);
    device.Start(voice, sound, false);
    p.reads.push_back({device.LastRead(voice), 0});
    for (int n : frames) {
        const size_t at = p.pcm.size();
        p.pcm.resize(at + 2 * static_cast<size_t>(n));
        device.RenderLoopback(p.pcm.data() + at, n);
        device.Update();
        p.reads.push_back({device.LastRead(voice), n});
        if (untilEnd && !device.Playing(voice)) break;
    }
    p.playingAtEnd = device.Playing(voice);
    return p;
}

bool Loud(const std::vector<int16_t>& pcm, size_t frame) {
    return std::abs(pcm[2 * frame]) > kQuiet || std::abs(pcm[2 * frame + 1]) > kQuiet;
}

// Seconds of the output that are heard.
double LoudSeconds(const std::vector<int16_t>& pcm, int outRate) {
    long loud = 0;
    for (size_t f = 0; f < pcm.size() / 2; f++)
        loud += Loud(pcm, f) ? 1 : 0;
    return static_cast<double>(loud) / outRate;
}

// Mixes frames of 1/60 s, each followed by an Update, until the voice no longer plays (at most
// `seconds`), appending what was mixed to pcm.
void PlayToItsEnd(OpenALDevice& device, int voice, int outRate, double seconds, std::vector<int16_t>& pcm) {
    const int frame = outRate / 60;
    for (int n = 0; n < seconds * 60 && device.Playing(voice); n++) {
        const size_t at = pcm.size();
        pcm.resize(at + 2 * static_cast<size_t>(frame));
        device.RenderLoopback(pcm.data() + at, frame);
        device.Update();
    }
}

// The first and last frames heard (-1 when none was), and the longest quiet run between them and
// where it began.
struct Heard {
    long first = -1, last = -1;
    long longestQuiet = 0, quietAt = -1;
};
Heard Listen(const std::vector<int16_t>& pcm) {
    Heard h;
    long quietFrom = -1;
    for (size_t f = 0; f < pcm.size() / 2; f++) {
        const long n = static_cast<long>(f);
        if (!Loud(pcm, f)) {
            if (quietFrom < 0) quietFrom = n;
            continue;
        }
        if (h.first < 0) h.first = n;
        if (quietFrom >= 0 && h.first < quietFrom && n - quietFrom > h.longestQuiet) {
            h.longestQuiet = n - quietFrom;
            h.quietAt = quietFrom;
        }
        quietFrom = -1;
        h.last = n;
    }
    return h;
}

// Every read of the voice did no more than the budget of what was played: 0.8 s (the whole queue) at
// the start, then at each update what was mixed since the last, a buffer of 50 ms that was playing
// then, and two buffers of catch-up. `reference` is a decoder of the same song, which tells the
// budgets.
void ExpectReadsWithinTheirCredit(const Played& played, const SoundDecoder& reference, int outRate) {
    const double rate = reference.Rate();
    for (size_t r = 0; r < played.reads.size(); r++) {
        const double seconds =
            r == 0 ? 0.8 : static_cast<double>(played.reads[r].mixedBefore) / outRate + 0.15;
        const SoundBudget most = reference.BudgetFor(static_cast<int64_t>(std::ceil(seconds * rate)));
        const SoundReadCost cost = played.reads[r].read.cost;
        if (cost.PaidBytes() > most.bytes || cost.PaidWork() > most.work) {
            ADD_FAILURE() << "read " << r << " (" << (r == 0 ? "the start" : "an update") << ") took "
                          << cost.bytes << " bytes and " << cost.work << " work (its budget "
                          << played.reads[r].read.budget.bytes << " and " << played.reads[r].read.budget.work
                          << "); what was played pays for " << most.bytes << " and " << most.work;
            return;
        }
    }
}

// Frames of the game, in output frames: half a second first (the frame the song starts in may be
// that long), then `fps` frames a second with half-second frames among them, four in a row once (a
// queue refilled by less than was played runs dry over a few).
std::vector<int> Schedule(int outRate, int fps) {
    const int normal = outRate / fps, slow = outRate / 2;
    std::vector<int> frames = {slow};
    auto run = [&](double seconds) {
        for (int n = 0; n < seconds * fps; n++)
            frames.push_back(normal);
    };
    run(0.7);
    frames.push_back(slow);
    run(0.7);
    frames.insert(frames.end(), 4, slow);
    run(0.6);
    frames.push_back(slow);
    run(0.5);
    return frames;
}

TEST(SongQueue, SteadyNoisePlaysWithoutABreakAtEveryRateThroughFramesOfUpToHalfASecond) {
    // 48 kHz: every frame of every schedule is a whole number of output frames.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    const long breakFrames = std::lround(kBreakSeconds * outRate);
    for (int rate : {8000, 22050, 44100, 48000, 96000, 192000, 384000})
        for (int channels : {1, 2}) {
            // Two seconds, looped: the schedules play past a return to the start.
            const std::shared_ptr<TSound> sound = Sound(NoiseSong(2.0, rate, channels), true);
            for (int fps : {10, 30, 60}) {
                const std::string name = std::to_string(rate) + " Hz, " + std::to_string(channels) + " ch, " +
                                         std::to_string(fps) + " frames a second";
                SCOPED_TRACE(name);
                const std::vector<int> frames = Schedule(outRate, fps);
                const Played played = Play(outRate, sound, frames);
                const Heard heard = Listen(played.pcm);
                ASSERT_GE(heard.first, 0) << "nothing was heard";
                EXPECT_LT(heard.first, breakFrames)
                    << "first heard at " << static_cast<double>(heard.first) / outRate << " s";
                EXPECT_LT(heard.longestQuiet, breakFrames)
                    << "a break of " << 1000.0 * heard.longestQuiet / outRate << " ms at "
                    << static_cast<double>(heard.quietAt) / outRate << " s";
                EXPECT_GE(heard.last + breakFrames, static_cast<long>(played.pcm.size() / 2))
                    << "silent from " << static_cast<double>(heard.last) / outRate << " s";
            }
        }
}

TEST(SongQueue, ASongPlayedOnceIsHeardForItsLengthAndEnds) {
    // Also shows that OpenAL plays a source at four times and more its device's rate: a song at
    // 384 kHz is heard for its length, not stretched.
    for (int outRate : {44100, 48000}) {
        if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
        for (int rate : {8000, 44100, 192000, 384000}) {
            SCOPED_TRACE(std::to_string(rate) + " Hz played at " + std::to_string(outRate) + " Hz");
            const double seconds = 0.71; // 14 buffers of 50 ms and a part of one
            const Played played = Play(outRate, Sound(NoiseSong(seconds, rate, 2), false),
                                       std::vector<int>(120, outRate / 60), true);
            const Heard heard = Listen(played.pcm);
            EXPECT_FALSE(played.playingAtEnd);
            ASSERT_GE(heard.first, 0) << "nothing was heard";
            EXPECT_NEAR(static_cast<double>(heard.last + 1 - heard.first) / outRate, seconds, 0.003);
            EXPECT_LT(heard.longestQuiet, std::lround(kBreakSeconds * outRate));
        }
    }
}

TEST(SongQueue, ACostlySongDecodesEachFrameWhatWasPlayedAndStillEnds) {
    const int outRate = 44100;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        bool loop;
        bool heard; // its sound is heard in the end
    };
    const size_t kKB = 1024;
    const Case cases[] = {
        {"a second of sound after 600 KB of empty pages, played once",
         test::EmptyPagesSong(600 * kKB / 27, 0), false, true},
        {"a second of sound after 2 MB of empty pages, looped", test::EmptyPagesSong(2048 * kKB / 27, 0),
         true, false},
        {"every page the end of the stream at granule 0, looped",
         test::EndOfStreamPagesSong(test::BaseSound(), 5800), true, false},
        {"every page the end of the stream at granule 0, played once",
         test::EndOfStreamPagesSong(test::BaseSound(), 5800), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<TSound> sound = Sound(c.bytes, c.loop);
        // What each read is let do, measured on a decoder of the same song.
        SoundDecoder reference(sound);
        ASSERT_TRUE(reference.Ok());
        // A slow first frame, then frames of 60 a second for up to ten seconds.
        std::vector<int> frames(600, outRate / 60);
        frames[0] = outRate / 2;
        const Played played = Play(outRate, sound, frames, true);
        EXPECT_FALSE(played.playingAtEnd) << "still playing after ten seconds";
        if (c.heard) {
            EXPECT_GE(Listen(played.pcm).first, 0) << "its sound was not heard";
        }
        ExpectReadsWithinTheirCredit(played, reference, outRate);
    }
}

TEST(SongQueue, AVoicePausedAndResumedGoesOnWhereItWasAlsoAfterItsQueueRanDry) {
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    const double seconds = 2.0;
    const std::shared_ptr<TSound> sound = Sound(NoiseSong(seconds, 48000, 2), false);
    // The frame before the pause: shorter than the queue, or longer (the source ran dry in it and
    // holds nothing but what it played: resumed as it was, it would play that again).
    for (double frame : {0.5, 1.0}) {
        SCOPED_TRACE("a frame of " + std::to_string(frame) + " s, then a pause and a resume");
        std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(outRate);
        ASSERT_NE(device, nullptr);
        const int voice = device->CreateVoice();
        ASSERT_GE(voice, 0);
        device->Start(voice, sound, false);
        std::vector<int16_t> pcm(2 * static_cast<size_t>(frame * outRate));
        device->RenderLoopback(pcm.data(), static_cast<int>(frame * outRate));
        device->Pause(voice);
        std::vector<int16_t> paused(2 * static_cast<size_t>(outRate / 10));
        device->RenderLoopback(paused.data(), outRate / 10);
        EXPECT_LT(LoudSeconds(paused, outRate), 0.005) << "heard on while paused"; // but its fade
        device->Resume(voice);
        PlayToItsEnd(*device, voice, outRate, 10, pcm);
        EXPECT_FALSE(device->Playing(voice));
        // Every frame of the song heard once: none of it again.
        EXPECT_NEAR(LoudSeconds(pcm, outRate), seconds, 0.01);
    }
}

TEST(SongQueue, ABufferOpenALRefusesIsKeptAndPlayedLaterAndToldOnceAStart) {
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    const double seconds = 1.5;
    const std::shared_ptr<TSound> sound = Sound(NoiseSong(seconds, 48000, 2), false);
    std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(outRate);
    ASSERT_NE(device, nullptr);
    ALCcontext* context = alcGetCurrentContext();
    ASSERT_NE(context, nullptr);
    const int voice = device->CreateVoice();
    ASSERT_GE(voice, 0);
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        // Without a current context every OpenAL call fails: the start's queue and three frames'
        // refills are refused.
        const std::vector<std::string> lines = test::Printed([&] {
            alcMakeContextCurrent(nullptr);
            device->Start(voice, sound, false);
            for (int frame = 0; frame < 3; frame++)
                device->Update();
            alcMakeContextCurrent(context);
        });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "sound not queued: song.ogg: OpenAL refused a buffer (invalid operation); tried "
                            "again each frame");
        // Then OpenAL takes them: the song is heard whole, from its start, without a break.
        std::vector<int16_t> pcm;
        EXPECT_TRUE(test::Printed([&] { PlayToItsEnd(*device, voice, outRate, 10, pcm); }).empty());
        EXPECT_FALSE(device->Playing(voice));
        const Heard heard = Listen(pcm);
        ASSERT_GE(heard.first, 0) << "nothing was heard";
        EXPECT_NEAR(static_cast<double>(heard.last + 1 - heard.first) / outRate, seconds, 0.003);
        EXPECT_LT(heard.longestQuiet, std::lround(kBreakSeconds * outRate));
        // Its buffers taken back while OpenAL answers; the moment a stopped voice still fades out
        // for is mixed away before the next start.
        device->Stop(voice);
        std::vector<int16_t> fade(2 * static_cast<size_t>(outRate / 10));
        device->RenderLoopback(fade.data(), outRate / 10);
    }
}

} // namespace
} // namespace vsm
