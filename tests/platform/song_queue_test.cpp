// A song as the OpenAL device queues it, heard sample by sample through a loopback device that mixes
// exactly one frame of the game's sound before each Update: steady noise plays without a break at
// every rate the game takes through frames of up to half a second, the first one included, and
// through a frame loop held for two seconds while the sound card goes on mixing; a song played once
// is heard for its length and ends; a voice started again is heard from the start each time, and
// a sound cued and resumed on a channel that played before is heard each time; a song whose
// stretches take the most bytes for their sound is heard sample for sample without a break; an
// effect started from the head decoded as it loaded is heard sample for sample across the head's
// end; a voice paused and resumed goes on where it was, also after its queue ran dry; a stopped
// voice is silent once the mixer has faded it out; a buffer OpenAL refuses to queue is kept, its
// sound played once OpenAL takes it, and told once a start, and the start's queue is whole again
// then; an effect whose last buffer was refused is heard to its end once OpenAL takes it; a voice
// waiting for another thread's packet of its song plays at once the next sound it is started on;
// another thread's failing OpenAL calls are never taken for the voice's own; a start queues 0.8 s
// whatever rate its voice played before; and a cued sound is silent until its resume, then heard
// from its first sample.
#include "HostileOgg.h"
#include "LoopbackAudio.h"
#include "SongPlay.h"
#include "ThreadLook.h"
#include "ThreadOnCall.h"
#include "ThreadWaits.h"
#include "platform/Audio.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <mutex>
#include <set>
#include <string>
#include <thread>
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

// What a voice played: every sample mixed.
struct Played {
    std::vector<int16_t> pcm; // stereo
    bool playingAtEnd = false;
};

// A voice of a loopback device of its own (one that has played nothing: a voice destroyed still fades
// out for a moment), played as the game's frames play it: a frame mixes so many output frames, then
// calls Update.
class LoopbackVoice {
  public:
    explicit LoopbackVoice(int outRate) : device_(OpenALDevice::OpenLoopback(outRate)) {
        if (device_) voice_ = device_->CreateVoice();
    }
    bool Ok() const { return device_ && voice_ >= 0; }
    OpenALDevice& Device() { return *device_; }
    int Voice() const { return voice_; }
    void Start(const std::shared_ptr<TSound>& sound, bool paused = false) {
        device_->Start(voice_, sound, paused);
    }
    // Has the sound's head decoded beside the game, as LoadSound has it decoded, and waits until it is.
    void Loaded(const TSound& sound) {
        device_->SoundLoaded(sound);
        device_->Settle();
    }
    // Mixes the next `frames` output frames onto the end of out, then calls Update; returns the
    // first of them.
    size_t Frame(int frames, std::vector<int16_t>& out) {
        const size_t at = out.size();
        out.resize(at + 2 * static_cast<size_t>(frames));
        device_->RenderLoopback(out.data() + at, frames);
        device_->Update();
        return at / 2;
    }
    bool Playing() { return device_->Playing(voice_); }

  private:
    std::unique_ptr<OpenALDevice> device_;
    int voice_ = -1;
};

// Starts the sound on a voice of its own mixing at outRate, then for each frame of the schedule
// mixes that many output frames and calls Update, as a frame of the game does; stops early once the
// voice no longer plays when untilEnd is set.
Played Play(int outRate, const std::shared_ptr<TSound>& sound, const std::vector<int>& frames,
            bool untilEnd = false) {
    Played p;
    LoopbackVoice voice(outRate);
    EXPECT_TRUE(voice.Ok());
    if (!voice.Ok()) return p;
    // Room for every frame from the start: grown frame by frame, the output was copied whole into a
    // new one four times a play, a tenth of the CPU time of steady noise at 384 kHz under
    // ThreadSanitizer.
    size_t total = 0;
    for (int n : frames)
        total += 2 * static_cast<size_t>(n);
    p.pcm.reserve(total);
    voice.Start(sound);
    for (int n : frames) {
        voice.Frame(n, p.pcm);
        if (untilEnd && !voice.Playing()) break;
    }
    p.playingAtEnd = voice.Playing();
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

// Starts the voice on the sound with no OpenAL context current, so that every OpenAL call fails: the
// start and three frames' worth of tries are refused. What was printed meanwhile.
std::vector<std::string> StartRefusedForThreeFrames(OpenALDevice& device, int voice,
                                                    const std::shared_ptr<TSound>& sound) {
    ALCcontext* context = alcGetCurrentContext();
    EXPECT_NE(context, nullptr);
    return test::Printed([&] {
        alcMakeContextCurrent(nullptr);
        device.Start(voice, sound, false);
        for (int frame = 0; frame < 3; frame++)
            device.Update();
        alcMakeContextCurrent(context);
    });
}

// The first and last frames heard (-1 when none was), and the longest quiet run between them and
// where it began.
struct HeardPcm {
    long first = -1, last = -1;
    long longestQuiet = 0, quietAt = -1;
};
HeardPcm Listen(const std::vector<int16_t>& pcm) {
    HeardPcm h;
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

// Whether `pcm` holds `seconds` of sound from its first frame heard to its last, within a few frames,
// with no break between them.
::testing::AssertionResult HeardWholeWithoutABreak(const std::vector<int16_t>& pcm, int outRate,
                                                   double seconds) {
    const HeardPcm heard = Listen(pcm);
    if (heard.first < 0) return ::testing::AssertionFailure() << "nothing was heard";
    const double heardSeconds = static_cast<double>(heard.last + 1 - heard.first) / outRate;
    if (std::fabs(heardSeconds - seconds) > 0.003)
        return ::testing::AssertionFailure() << heardSeconds << " s heard of " << seconds << " s";
    if (heard.longestQuiet >= std::lround(kBreakSeconds * outRate))
        return ::testing::AssertionFailure()
               << "a break of " << heard.longestQuiet << " frames at frame " << heard.quietAt;
    return ::testing::AssertionSuccess();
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

// OpenAL Soft mixes a stereo source at its device's rate sample for sample, but for its dither and
// panning gains: each sample heard is within this of the one queued. It hears a source 1 ms late.
constexpr int kMixerError = 4;

// Whether frame a of one stereo run and frame b of another are the same, within the mixer's error.
bool SameFrame(const std::vector<int16_t>& x, size_t a, const std::vector<int16_t>& y, size_t b) {
    return std::abs(x[2 * a] - y[2 * b]) <= kMixerError &&
           std::abs(x[2 * a + 1] - y[2 * b + 1]) <= kMixerError;
}

bool Silent(const std::vector<int16_t>& pcm, size_t frame) {
    return std::abs(pcm[2 * frame]) <= kMixerError && std::abs(pcm[2 * frame + 1]) <= kMixerError;
}

std::vector<int16_t> Samples(const std::vector<char>& bytes) {
    std::vector<int16_t> samples(bytes.size() / 2);
    std::memcpy(samples.data(), bytes.data(), 2 * samples.size());
    return samples;
}

// Follows what a voice was heard playing against its song's pass (as a decoder gives it, stereo at the
// output's rate), played from its start and looped: every frame heard is the pass's next one, within
// the mixer's error, or silence, a moment the voice had nothing queued. The first frame that is
// neither fails the test, once.
class PassFollower {
  public:
    explicit PassFollower(std::vector<int16_t> pass) : pass_(std::move(pass)) {}
    // Follows the frames of pcm from `from` to `to` (its end when past it); returns how many of them
    // were the pass's.
    int64_t Follow(const std::vector<int16_t>& pcm, size_t from, size_t to = SIZE_MAX) {
        const size_t frames = pass_.size() / 2;
        int64_t followed = 0;
        for (size_t f = from; f < std::min(to, pcm.size() / 2) && !wrong_ && frames > 0; f++) {
            const auto at = static_cast<size_t>(heard_ % static_cast<int64_t>(frames));
            if (SameFrame(pcm, f, pass_, at)) {
                heard_++;
                followed++;
            } else if (!Silent(pcm, f)) {
                wrong_ = true;
                ADD_FAILURE() << "output frame " << f << " (" << pcm[2 * f] << ", " << pcm[2 * f + 1]
                              << ") is neither silence nor frame " << heard_ << " of the song ("
                              << pass_[2 * at] << ", " << pass_[2 * at + 1] << ")";
            }
        }
        return followed;
    }
    // Frames of the pass heard so far, every pass counted.
    int64_t Heard() const { return heard_; }
    // Whether a frame was heard that is neither the pass's nor silence.
    bool Wrong() const { return wrong_; }

  private:
    std::vector<int16_t> pass_;
    int64_t heard_ = 0;
    bool wrong_ = false;
};

// Frames of the pass heard sample for sample in pcm from `from` on: its first frame within 2 ms of
// `from` (the mixer hears a source 1 ms late), then every frame the pass's next one or silence, to
// pcm's end. 0, after a failure, when its first frame was not heard there; a frame that is neither
// fails the test (PassFollower).
int64_t FollowedFromItsStart(const std::vector<int16_t>& pcm, size_t from, const std::vector<int16_t>& pass,
                             int outRate) {
    const size_t within = from + static_cast<size_t>(outRate / 500);
    size_t first = from;
    while (first < within && first < pcm.size() / 2 && !SameFrame(pcm, first, pass, 0))
        first++;
    if (first == within || first >= pcm.size() / 2) {
        ADD_FAILURE() << "the sound's first frame was not heard within 2 ms of output frame " << from;
        return 0;
    }
    PassFollower follow(pass);
    return follow.Follow(pcm, first);
}

// A stretch of a song at 384 kHz: its seconds, and the bytes each of its frames takes (0: as the
// encoder wrote it, about 1.3).
struct Stretch {
    double seconds;
    double bytesPerFrame;
};

// Noise at 384 kHz, stereo, at the encoder's highest quality (encoded at 192 kHz, its header made to
// say 384 kHz), in stretches one after the other: the pages of a stretch that costs more bytes than
// the encoder wrote are each followed by empty pages.
std::vector<uint8_t> SongOfStretches(const std::vector<Stretch>& stretches) {
    const int rate = 384000;
    double seconds = 0;
    for (const Stretch& s : stretches)
        seconds += s.seconds;
    test::VorbisPackets v =
        test::SplitVorbis(test::EncodeOggTone(seconds * 2, 192000, 2, 0, 0.5, 1.0f, true));
    for (int b = 0; b < 4; b++)
        v.id[12 + b] = static_cast<uint8_t>(uint32_t(rate) >> (8 * b));
    std::vector<uint8_t> out;
    test::OggPager pager(out, 0x5eed);
    test::WriteHeaders(pager, v);
    size_t next = 0;
    double end = 0;
    for (size_t s = 0; s < stretches.size(); s++) {
        const bool last = s + 1 == stretches.size();
        end += stretches[s].seconds;
        const auto endFrame = static_cast<int64_t>(end * rate);
        // Pages of about 4 KB of sound, each paged alone so that the empty pages follow it.
        while (next < v.audio.size() && (last || v.audio[next].granule <= endFrame)) {
            std::vector<test::OggPacketBytes> page;
            size_t bytes = 0;
            const int64_t from = next > 0 ? v.audio[next - 1].granule : 0;
            while (next < v.audio.size() && (last || v.audio[next].granule <= endFrame) && bytes < 4000) {
                bytes += v.audio[next].bytes.size();
                page.push_back(v.audio[next++]);
            }
            const size_t at = out.size();
            pager.Packets(page, 4096, false, last && next == v.audio.size());
            const double wanted =
                stretches[s].bytesPerFrame * static_cast<double>(page.back().granule - from);
            for (double have = static_cast<double>(out.size() - at); have + 27 <= wanted; have += 27)
                pager.Page({}, {}, -1, false, false);
        }
    }
    return out;
}

// Steady noise at each rate the game takes is a test of its own, the song's rate its parameter: all
// the rates in one test came near its time under ThreadSanitizer on a loaded two-core machine; apart,
// each rate has a time of its own and CTest runs them side by side.
class SongQueueAtRate : public ::testing::TestWithParam<int> {};

TEST_P(SongQueueAtRate, SteadyNoisePlaysWithoutABreakThroughFramesOfUpToHalfASecond) {
    // 48 kHz: every frame of every schedule is a whole number of output frames.
    const int outRate = 48000, rate = GetParam();
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    const long breakFrames = std::lround(kBreakSeconds * outRate);
    for (int channels : {1, 2}) {
        // Two seconds, looped: the schedules play past a return to the start.
        const std::shared_ptr<TSound> sound = Sound(NoiseSong(2.0, rate, channels), true);
        for (int fps : {10, 30, 60}) {
            const std::string name = std::to_string(rate) + " Hz, " + std::to_string(channels) + " ch, " +
                                     std::to_string(fps) + " frames a second";
            SCOPED_TRACE(name);
            const std::vector<int> frames = Schedule(outRate, fps);
            const Played played = Play(outRate, sound, frames);
            const HeardPcm heard = Listen(played.pcm);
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

// Every rate the game takes; each test is named after its rate (…/384000).
INSTANTIATE_TEST_SUITE_P(, SongQueueAtRate,
                         ::testing::Values(8000, 22050, 44100, 48000, 96000, 192000, 384000),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::to_string(info.param);
                         });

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
            EXPECT_FALSE(played.playingAtEnd);
            EXPECT_TRUE(HeardWholeWithoutABreak(played.pcm, outRate, seconds));
        }
    }
}

TEST(SongQueue, AVoiceStartedAgainIsHeardFromItsStartEachTime) {
    // Every sound of the game is played again on a channel that played before.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    // Longer than the queue: every buffer of the voice is queued when it is started again.
    const std::shared_ptr<TSound> sound = Sound(NoiseSong(1.0, outRate, 2), false);
    const std::vector<int16_t> pass = Samples(test::DecodedPass(sound));
    ASSERT_FALSE(pass.empty());
    struct Case {
        const char* name;
        std::function<void(LoopbackVoice&)> between;
    };
    const Case cases[] = {
        {"stopped", [](LoopbackVoice& v) { v.Device().Stop(v.Voice()); }},
        {"started again as it plays", [](LoopbackVoice&) {}},
        {"paused", [](LoopbackVoice& v) { v.Device().Pause(v.Voice()); }},
        {"played to its end",
         [&](LoopbackVoice& v) {
             std::vector<int16_t> pcm;
             for (int frame = 0; frame < 120 && v.Playing(); frame++)
                 v.Frame(outRate / 60, pcm);
             EXPECT_FALSE(v.Playing());
         }},
        {"stopped, cued and stopped",
         [&](LoopbackVoice& v) {
             v.Device().Stop(v.Voice());
             v.Start(sound, true);
             v.Device().Stop(v.Voice());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackVoice voice(outRate);
        ASSERT_TRUE(voice.Ok());
        for (int start = 0; start < 3; start++) {
            SCOPED_TRACE("start " + std::to_string(start));
            if (start > 0) c.between(voice);
            voice.Start(sound);
            // A fifth of a second in frames of the game: the song from its start once what the mixer
            // held of what played before has gone (2 ms), then sample for sample.
            std::vector<int16_t> pcm;
            for (int frame = 0; frame < 12; frame++)
                voice.Frame(outRate / 60, pcm);
            const size_t frames = pcm.size() / 2, settled = outRate / 500;
            size_t first = 0;
            while (first < settled && !SameFrame(pcm, first, pass, 0))
                first++;
            if (first == settled) {
                ADD_FAILURE() << "the song's start was not heard";
                continue;
            }
            PassFollower follow(pass);
            EXPECT_EQ(follow.Follow(pcm, first), static_cast<int64_t>(frames - first));
        }
    }
}

TEST(SongQueue, ASongWhoseStretchesTakeTheMostBytesIsHeardSampleForSampleWithoutABreak) {
    // At 384 kHz, where a frame's sound is the most a voice holds and decodes. Looped; a pass is a
    // second that takes 14 bytes a frame (ten times what the encoder wrote: empty pages after each of
    // its pages), then the encoder's sound.
    const int outRate = 384000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    const double costly = 1.0;
    const std::shared_ptr<TSound> sound = Sound(SongOfStretches({{costly, 14}, {2.0, 0}}), true);
    const std::vector<int16_t> pass = Samples(test::DecodedPass(sound));
    ASSERT_FALSE(pass.empty());
    const auto passFrames = static_cast<int64_t>(pass.size() / 2);
    // Frames of the game while the costly stretch is heard: 10, 20 and 60 a second and one of half a
    // second, over and over; while the encoder's sound is heard, 60 a second. Two passes.
    std::vector<int> costlyCycle;
    costlyCycle.insert(costlyCycle.end(), 5, outRate / 10);
    costlyCycle.insert(costlyCycle.end(), 12, outRate / 20);
    costlyCycle.insert(costlyCycle.end(), 8, outRate / 60);
    costlyCycle.push_back(outRate / 2);
    costlyCycle.insert(costlyCycle.end(), 3, outRate / 60);
    LoopbackVoice voice(outRate);
    ASSERT_TRUE(voice.Ok());
    voice.Start(sound);
    std::vector<int16_t> pcm;
    PassFollower follow(pass);
    size_t costlyFrame = 0;
    long firstShort = -1;
    for (long k = 0; follow.Heard() < 2 * passFrames && !follow.Wrong() && k < 1000; k++) {
        int n = outRate / 60;
        if (follow.Heard() % passFrames < static_cast<int64_t>(costly * outRate))
            n = costlyCycle[costlyFrame++ % costlyCycle.size()];
        const size_t at = voice.Frame(n, pcm);
        // Every frame hears the song throughout, but for the first 1 ms (the mixer's delay).
        const int64_t heard = follow.Follow(pcm, at);
        if (heard < n - (k == 0 ? outRate / 1000 : 0) && firstShort < 0) firstShort = k;
    }
    EXPECT_EQ(firstShort, -1) << "frame " << firstShort << " did not hear the song throughout";
    EXPECT_GE(follow.Heard(), 2 * passFrames);
}

TEST(SongQueue, TheSongGoesOnWhileTheFrameLoopIsHeld) {
    // The sound card mixes on while the game's frame loop is held (a level loading, a frame of two
    // seconds): the voice's thread keeps its queue full without the game's calls. Mixed here in
    // periods of 20 ms, as a sound card's are, with no Update between them.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    const double seconds = 3.0;
    const std::shared_ptr<TSound> sound = Sound(NoiseSong(seconds, outRate, 2), false);
    const std::vector<int16_t> pass = Samples(test::DecodedPass(sound));
    ASSERT_FALSE(pass.empty());
    LoopbackVoice voice(outRate);
    ASSERT_TRUE(voice.Ok());
    voice.Start(sound);
    std::vector<int16_t> pcm;
    voice.Frame(outRate / 60, pcm);
    for (int period = 0; period < 100; period++) { // two seconds held
        const size_t at = pcm.size();
        pcm.resize(at + 2 * static_cast<size_t>(outRate / 50));
        voice.Device().RenderLoopback(pcm.data() + at, outRate / 50);
    }
    for (int frame = 0; frame < 60 && voice.Playing(); frame++)
        voice.Frame(outRate / 60, pcm);
    const HeardPcm heard = Listen(pcm);
    ASSERT_GE(heard.first, 0) << "nothing was heard";
    EXPECT_LT(heard.longestQuiet, std::lround(kBreakSeconds * outRate))
        << "a break of " << 1000.0 * heard.longestQuiet / outRate << " ms at "
        << static_cast<double>(heard.quietAt) / outRate << " s";
    // Sample for sample, to the end but the last millisecond, which the mixer had not yet let out
    // when the voice was done.
    PassFollower follow(pass);
    EXPECT_GE(follow.Follow(pcm, static_cast<size_t>(heard.first)),
              static_cast<int64_t>(pass.size() / 2) - outRate / 1000);
    EXPECT_FALSE(follow.Wrong());
}

TEST(SongQueue, AnEffectStartedFromItsHeadIsHeardSampleForSampleAcrossTheHeadsEndToItsEnd) {
    // An effect has its first 0.8 s decoded as it loads, which its start queues at once; its voice's
    // thread decodes it again from its start, passes over what the head held and queues what comes
    // after. Heard to its end, played at once or cued and resumed: every frame after the head's end
    // is the effect's next one, sample for sample, none of the head again; also for an effect that
    // ends a buffer past its head.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    for (double seconds : {0.85, 1.8})
        for (bool cued : {false, true}) {
            SCOPED_TRACE(std::to_string(seconds) + " s, " + (cued ? "cued and resumed" : "played"));
            const std::shared_ptr<TSound> sound = Sound(NoiseSong(seconds, outRate, 2), false);
            const std::vector<int16_t> pass = Samples(test::DecodedPass(sound));
            ASSERT_FALSE(pass.empty());
            ASSERT_GT(static_cast<int64_t>(pass.size() / 2), OpenALDevice::QueueFrames(outRate))
                << "the effect ends inside its head";
            LoopbackVoice voice(outRate);
            ASSERT_TRUE(voice.Ok());
            voice.Loaded(*sound);
            voice.Start(sound, cued);
            std::vector<int16_t> pcm;
            if (cued) {
                for (int frame = 0; frame < 6; frame++)
                    voice.Frame(outRate / 60, pcm);
                voice.Device().Resume(voice.Voice());
            }
            const size_t from = pcm.size() / 2;
            PlayToItsEnd(voice.Device(), voice.Voice(), outRate, 10, pcm);
            EXPECT_FALSE(voice.Playing());
            // To its end but the last millisecond, which the mixer had not yet let out when the voice
            // was done.
            EXPECT_GE(FollowedFromItsStart(pcm, from, pass, outRate),
                      static_cast<int64_t>(pass.size() / 2) - outRate / 1000);
        }
}

TEST(SongQueue, ASoundCuedAndResumedOnAChannelThatPlayedBeforeIsHeardEachTime) {
    // As every effect of the game plays: cued on one of the rotating channels, its volume set, then
    // resumed, on a channel that played the sound before, to its end or not.
    const int outRate = 48000;
    test::LoopbackAudioBackend& backend = test::UseLoopbackAudio(outRate);
    const std::string dir = test::ScratchDir("song-queue-cue");
    ASSERT_TRUE(test::WriteBytes(dir + "/click.ogg", NoiseSong(0.5, outRate, 2)));
    const SoundPtr sound = LoadSound(dir + "/click.ogg");
    ASSERT_NE(sound, nullptr);
    if (!backend.Device()) GTEST_SKIP() << "OpenAL has no loopback device here";
    const ChannelPtr channel = AllocChannel();
    ASSERT_NE(channel, nullptr);
    for (int play = 0; play < 3; play++) {
        SCOPED_TRACE("play " + std::to_string(play + 1));
        ASSERT_EQ(CueSound(sound, channel), channel);
        SetChannelVolume(channel, 1.0f);
        ResumeChannel(channel);
        std::vector<int16_t> pcm;
        // The second play is cut short by the third; the others are heard to their end.
        for (int frame = 0; frame < (play == 1 ? 12 : 60); frame++)
            backend.Frame(outRate / 60, pcm);
        EXPECT_NEAR(LoudSeconds(pcm, outRate), play == 1 ? 0.2 : 0.5, 0.01);
    }
    CloseAudio();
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

TEST(SongQueue, AStoppedVoiceIsSilentOnceTheMixerHasFadedItOut) {
    // A stop rewinds the source and takes its queue back: of the 0.8 s queued nothing is heard after
    // it but the moment the mixer fades a stopped voice out over (its first 10 ms), whether a song's
    // thread queued it or the start queued an effect's head. Listened to for a second of frames.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    struct Case {
        const char* name;
        std::shared_ptr<TSound> sound;
        bool loaded; // its head decoded as it loaded
        int frames;  // of the game before the stop
    };
    const Case cases[] = {
        {"a song mid-play", Sound(NoiseSong(2.0, outRate, 2), true), false, 18},
        {"an effect started from its head", Sound(NoiseSong(1.8, outRate, 2), false), true, 18},
        {"an effect stopped in the frame it started", Sound(NoiseSong(1.8, outRate, 2), false), true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackVoice voice(outRate);
        ASSERT_TRUE(voice.Ok());
        if (c.loaded) voice.Loaded(*c.sound);
        voice.Start(c.sound);
        std::vector<int16_t> pcm;
        for (int frame = 0; frame < c.frames; frame++)
            voice.Frame(outRate / 60, pcm);
        EXPECT_TRUE(c.frames == 0 || LoudSeconds(pcm, outRate) > 0.25) << "it did not play before the stop";
        voice.Device().Stop(voice.Voice());
        EXPECT_FALSE(voice.Playing());
        const size_t stopped = pcm.size() / 2;
        for (int frame = 0; frame < 60; frame++)
            voice.Frame(outRate / 60, pcm);
        EXPECT_FALSE(voice.Playing());
        size_t heard = 0, first = 0;
        for (size_t f = stopped + outRate / 100; f < pcm.size() / 2; f++)
            if (!Silent(pcm, f) && heard++ == 0) first = f;
        EXPECT_EQ(heard, 0u) << static_cast<double>(heard) / outRate << " s heard after the stop, from "
                             << static_cast<double>(first - stopped) / outRate << " s after it";
    }
}

// A song read as it plays whose reads, once held, do not come back until let go: a voice's thread
// inside a packet that takes seconds, for as long as the test likes.
class HeldReads final : public ByteSource {
  public:
    explicit HeldReads(std::vector<uint8_t> bytes) : bytes_(std::move(bytes)) {}
    uint64_t Size() const override { return bytes_.size(); }
    size_t ReadAt(uint64_t offset, void* out, size_t n) const override {
        std::unique_lock<std::mutex> lock(mu_);
        if (held_) {
            entered_ = true;
            changed_.notify_all();
            changed_.wait(lock, [&] { return !held_; });
        }
        returned_++;
        changed_.notify_all();
        return MemoryBytes(bytes_.data(), bytes_.size()).ReadAt(offset, out, n);
    }
    void Hold() {
        const std::lock_guard<std::mutex> lock(mu_);
        held_ = true;
    }
    void LetGo() {
        const std::lock_guard<std::mutex> lock(mu_);
        held_ = false;
        changed_.notify_all();
    }
    // Waits, for at most what a machine much busier than this one needs, until a read is held, or
    // until a held read has come back; false when it never was.
    bool Entered() {
        return WaitFor([&] { return entered_; });
    }
    bool CameBack(int after) {
        return WaitFor([&] { return returned_ > after; });
    }
    int Returned() const {
        const std::lock_guard<std::mutex> lock(mu_);
        return returned_;
    }

  private:
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock<std::mutex> lock(mu_);
        return changed_.wait_for(lock, std::chrono::seconds(60), done);
    }
    std::vector<uint8_t> bytes_;
    mutable std::mutex mu_;
    mutable std::condition_variable changed_;
    mutable bool held_ = false, entered_ = false;
    mutable int returned_ = 0;
};

TEST(SongQueue, NeitherAVoiceDestroyedNorADeviceClosedWaitsForAVoiceStillDecoding) {
    // The game's frame goes on whatever a voice's thread is inside, and the program's end (the device
    // closed as it ends) is not held up by a song whose packet takes seconds: the thread ends by
    // itself once its decoding comes back, touching nothing of what was closed.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    for (bool closeDevice : {false, true}) {
        SCOPED_TRACE(closeDevice ? "the device closed" : "the voice destroyed");
        auto reads = std::make_shared<HeldReads>(NoiseSong(2.0, outRate, 2));
        const std::shared_ptr<TSound> sound = test::SoundFrom(reads, 0);
        ASSERT_NE(sound, nullptr);
        ASSERT_TRUE(sound->content->source->Data() == nullptr) << "the song is not read as it plays";
        std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(outRate);
        ASSERT_NE(device, nullptr);
        const int voice = device->CreateVoice();
        ASSERT_GE(voice, 0);
        reads->Hold();
        device->Start(voice, sound, false);
        ASSERT_TRUE(reads->Entered()) << "the voice's thread never read the song";
        const int returned = reads->Returned();
        // Asked on a thread of the test's, which is given what a machine much busier than this one
        // needs: while a read is held, a close that waited for it would never come back.
        auto closed = std::async(std::launch::async, [&] {
            if (closeDevice)
                device.reset();
            else
                device->DestroyVoice(voice);
        });
        const bool done = closed.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
        reads->LetGo();
        closed.wait();
        EXPECT_TRUE(done) << "it waited for the voice's decoding";
        EXPECT_TRUE(reads->CameBack(returned)) << "the held read never came back";
    }
}

TEST(SongQueue, AVoiceWaitingForAnotherThreadsPacketOfItsSongPlaysTheNextSoundItIsStartedOnAtOnce) {
    // A song is decoded by one thread at a time. The song cache drops a song's channel while a packet
    // of it takes seconds (a read held here) and starts the song again on another voice, whose thread
    // waits for that packet's verdict; then the game starts another sound on that voice instead. That
    // sound is heard at once, from its start: the voice waits for the packet only while it is to play
    // the song.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    auto reads = std::make_shared<HeldReads>(NoiseSong(2.0, outRate, 2));
    const std::shared_ptr<TSound> song = test::SoundFrom(reads, SOUND_LOOP);
    ASSERT_NE(song, nullptr);
    ASSERT_TRUE(song->content->source->Data() == nullptr) << "the song is not read as it plays";
    const double seconds = 0.3;
    const std::shared_ptr<TSound> effect = Sound(NoiseSong(seconds, outRate, 2), false);
    std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(outRate);
    ASSERT_NE(device, nullptr);
    const int dropped = device->CreateVoice(), voice = device->CreateVoice();
    ASSERT_GE(dropped, 0);
    ASSERT_GE(voice, 0);
    reads->Hold();
    device->Start(dropped, song, false);
    if (!reads->Entered()) {
        reads->LetGo();
        FAIL() << "the dropped voice's thread never read the song";
    }
    device->DestroyVoice(dropped);
    const std::set<int> before = test::ProcessThreads();
    device->Start(voice, song, false);
    std::vector<int> started;
    for (int id : test::ProcessThreads())
        if (!before.count(id)) started.push_back(id);
    if (started.size() != 1 || !test::WaitUntilAsleep(started[0])) {
        reads->LetGo();
        FAIL() << "the voice's thread was not seen waiting for the packet (" << started.size()
               << " thread(s) started)";
    }
    device->Start(voice, effect, false);
    // Heard on a thread of the test's, given what a machine much busier than this one needs: every
    // mix first waits for the voices' threads, so a voice that waits for the packet holds it up until
    // the read is let go.
    auto mixed = std::async(std::launch::async, [&] {
        std::vector<int16_t> pcm;
        for (int frame = 0; frame < 30; frame++) {
            const size_t at = pcm.size();
            pcm.resize(at + 2 * static_cast<size_t>(outRate / 60));
            device->RenderLoopback(pcm.data() + at, outRate / 60);
            device->Update();
        }
        return pcm;
    });
    const bool atOnce = mixed.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    reads->LetGo();
    const std::vector<int16_t> pcm = mixed.get();
    EXPECT_TRUE(atOnce) << "the mix waited a minute for the packet of the song the voice no longer plays";
    const HeardPcm heard = Listen(pcm);
    EXPECT_LT(heard.first, outRate / 500)
        << "first heard at " << static_cast<double>(heard.first) / outRate << " s";
    EXPECT_TRUE(HeardWholeWithoutABreak(pcm, outRate, seconds));
}

TEST(SongQueue, ABufferOpenALRefusesIsKeptAndPlayedLaterAndToldOnceAStart) {
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    const double seconds = 1.5;
    const std::shared_ptr<TSound> sound = Sound(NoiseSong(seconds, 48000, 2), false);
    std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(outRate);
    ASSERT_NE(device, nullptr);
    const int voice = device->CreateVoice();
    ASSERT_GE(voice, 0);
    for (int start = 0; start < 2; start++) {
        SCOPED_TRACE("start " + std::to_string(start + 1));
        const std::vector<std::string> lines = StartRefusedForThreeFrames(*device, voice, sound);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "sound not queued: song.ogg: OpenAL refused a buffer (invalid operation); tried "
                            "again until it takes it");
        // Then OpenAL takes them: the song is heard whole, from its start, without a break.
        std::vector<int16_t> pcm;
        EXPECT_TRUE(test::Printed([&] { PlayToItsEnd(*device, voice, outRate, 10, pcm); }).empty());
        EXPECT_FALSE(device->Playing(voice));
        EXPECT_TRUE(HeardWholeWithoutABreak(pcm, outRate, seconds));
        // Its buffers taken back while OpenAL answers; the moment a stopped voice still fades out
        // for is mixed away before the next start.
        device->Stop(voice);
        std::vector<int16_t> fade(2 * static_cast<size_t>(outRate / 10));
        device->RenderLoopback(fade.data(), outRate / 10);
    }
}

TEST(SongQueue, AStartOpenALRefusedQueuesInFullOnceOpenALTakesBuffersAgain) {
    // A buffer OpenAL refuses stays the voice's, to be queued later: once OpenAL takes buffers again
    // the voice queues 0.8 s, as any start does, or the whole of an effect shorter than that, whether
    // its thread met the refusals or the start did as it queued an effect's head. Heard with the
    // game's frame loop held from then on: one mix of two seconds, no Update, runs dry once what was
    // queued is played.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    struct Case {
        const char* name;
        double seconds;
        bool loaded; // its head decoded as it loaded
    };
    const Case cases[] = {
        {"a song its thread queues", 3.0, false},
        {"an effect whose start queues its head", 3.0, true},
        {"an effect shorter than the queue, its head all of it", 0.5, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::shared_ptr<TSound> sound = Sound(NoiseSong(c.seconds, outRate, 2), false);
        LoopbackVoice voice(outRate);
        ASSERT_TRUE(voice.Ok());
        if (c.loaded) voice.Loaded(*sound);
        const std::vector<std::string> told =
            StartRefusedForThreeFrames(voice.Device(), voice.Voice(), sound);
        EXPECT_EQ(told,
                  std::vector<std::string>{"sound not queued: song.ogg: OpenAL refused a buffer (invalid "
                                           "operation); tried again until it takes it"});
        std::vector<int16_t> held(2 * 2 * static_cast<size_t>(outRate));
        voice.Device().RenderLoopback(held.data(), 2 * outRate);
        const double queued =
            std::min(c.seconds, static_cast<double>(OpenALDevice::QueueFrames(outRate)) / outRate);
        EXPECT_TRUE(HeardWholeWithoutABreak(held, outRate, queued)) << "heard with the frame loop held";
    }
}

TEST(SongQueue, AnEffectWhoseLastBufferOpenALRefusedIsHeardToItsEndOnceOpenALTakesIt) {
    // An effect shorter than a buffer (50 ms): its first buffer is its last, decoded as its decoder
    // ends. OpenAL refuses it at the start and for three frames; the voice's thread keeps it and
    // queues it once OpenAL takes buffers again, so the effect is heard whole, as when nothing was
    // refused. Also for an effect whose head, all of it, was decoded as it loaded and refused as the
    // start queued it.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    const double seconds = 0.04;
    for (bool loaded : {false, true}) {
        SCOPED_TRACE(loaded ? "its head decoded as it loaded" : "decoded by its voice's thread");
        const std::shared_ptr<TSound> sound = Sound(NoiseSong(seconds, outRate, 2), false);
        ASSERT_LT(sound->durationMs, 50.0) << "the effect is not shorter than a buffer";
        LoopbackVoice voice(outRate);
        ASSERT_TRUE(voice.Ok());
        if (loaded) voice.Loaded(*sound);
        const std::vector<std::string> told =
            StartRefusedForThreeFrames(voice.Device(), voice.Voice(), sound);
        EXPECT_EQ(told,
                  std::vector<std::string>{"sound not queued: song.ogg: OpenAL refused a buffer (invalid "
                                           "operation); tried again until it takes it"});
        std::vector<int16_t> pcm;
        PlayToItsEnd(voice.Device(), voice.Voice(), outRate, 2, pcm);
        EXPECT_FALSE(voice.Playing());
        EXPECT_TRUE(HeardWholeWithoutABreak(pcm, outRate, seconds));
    }
}

TEST(SongQueue, ASongStoppedAsTooCostlyIsToldOnceWhateverTheGameDidToItsVoiceMeanwhile) {
    // The song cache drops a song's channel and starts the song on a new one each time a screen asks
    // for it, here every half second, while each packet of the hand-made song takes seconds: the
    // voice that found it too costly is long gone when it comes back. Its verdict is told all the
    // same, once, and the song is not decoded by one more thread for each start meanwhile: a sound is
    // decoded by one thread at a time, the others wait for its verdict. On a device that mixes in
    // real time, so that the voices' threads run as they would in the game.
    std::unique_ptr<OpenALDevice> device = OpenALDevice::Open();
    if (!device) GTEST_SKIP() << "no OpenAL device opens here";
    const std::shared_ptr<TSound> sound = test::SoundFrom(test::HandMadeSong("dl13_s48.ogg"), SOUND_LOOP);
    ASSERT_NE(sound, nullptr);
    sound->path = "dl13.ogg";
    const std::set<int> before = test::ProcessThreads();
    int mostDecoding = 0, starts = 0, voice = -1;
    std::vector<std::string> told;
    // Until the verdict, or until the process has used many times the CPU time the song's first packet
    // takes (one to two and a half seconds) and its second measure.
    const double cpuFrom = test::ProcessCpuSeconds();
    for (int tick = 0; test::ProcessCpuSeconds() - cpuFrom < 60; tick++) {
        if (tick % 5 == 0) {
            // Counted as each start is replaced: the voices' threads that have decoded the song (taken
            // 50 ms of CPU time; one that waits its turn takes next to none, and a destroyed voice's
            // that waited ends as soon as a busy machine gives it a core).
            int decoding = 0;
            for (int id : test::ProcessThreads())
                if (!before.count(id) && test::CpuSecondsOf(id) >= 0.05) decoding++;
            mostDecoding = std::max(mostDecoding, decoding);
            if (sound->stopped != SoundStop::None) break;
            if (voice >= 0) device->DestroyVoice(voice);
            voice = device->CreateVoice();
            ASSERT_GE(voice, 0);
            device->Start(voice, sound, false);
            starts++;
        }
        const std::vector<std::string> lines = test::Printed([&] { device->Update(); });
        told.insert(told.end(), lines.begin(), lines.end());
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    std::printf("%d starts before the verdict; at most %d voices' threads decoding the song at once\n",
                starts, mostDecoding);
    EXPECT_EQ(told, std::vector<std::string>{"sound stopped: dl13.ogg: " +
                                             std::string(SoundStopText(SoundStop::Costly))});
    EXPECT_GE(starts, 2) << "the song was judged before the game started it again";
    // The thread that took the first voice's packet, whose verdict the others waited for.
    EXPECT_EQ(mostDecoding, 1);
    // Once told, it is not started again: its voice's thread ends, and the device's close waits for none.
    // (The second measure that stopped the song may run on, at the least priority: no voice's.)
    device->Start(voice, sound, false);
    EXPECT_EQ(test::WaitForThreadsAtMost(before.size(), 10), before.size()) << "a voice's thread did not end";
}

TEST(SongQueue, AStallThePlayerHeardIsForgivenEachTimeAndACostThatComesBackIsToldAtOnce) {
    // Ten seconds of noise read from its file as it plays, looped: a read of its sixth block (1.5 s
    // into a pass) burns the voice's thread's CPU time on two passes, 30 s of sound apart. Right
    // after each, a frame of the game mixes 1.2 s at once in some cases: the source runs dry, and
    // the voice's thread, which has queued all it could, plays it again. A burn that is gone when
    // the block is read again (a host's stall) is forgiven however often it comes and whether the
    // music broke over it or not. One that comes back is the song's own: it stops the song at the
    // first, told once.
    const int outRate = 44100;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    const std::vector<uint8_t> noise = NoiseSong(10, 44100, 2);
    struct Case {
        const char* name;
        double burn;    // seconds of CPU time, at each of the two reads
        bool broken;    // a frame longer than the queue after each
        bool comesBack; // the block burns as much again when it is next read
    };
    const double credit = SOUND_COST_SHARE * SOUND_QUEUE_SECONDS;
    const Case cases[] = {
        {"a stall of 0.6 s, heard, twice", 0.6, true, false},
        {"a stall of 0.6 s, unheard, twice", 0.6, false, false},
        {"most of the credit spent as the music broke, twice", credit * 0.8, true, false},
        {"the music broke twice over a decoding that spent nothing", 0, true, false},
        {"0.6 s that comes back, heard", 0.6, true, true},
        {"0.6 s that comes back, unheard", 0.6, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto source = std::make_shared<test::CostlyReads>(noise);
        const std::shared_ptr<TSound> sound = test::SoundFrom(source, SOUND_LOOP);
        ASSERT_NE(sound, nullptr);
        sound->path = "song.ogg";
        // Read by the voice's thread; the moments are counted for the test's.
        const uint64_t sixth = 5 * 16 * 1024;
        std::atomic<int> passes{0}, moments{0};
        // The block just burnt is read again by the second measure, after the block its walk began
        // in: that read burns as much again.
        bool again = false;
        source->cost = [&, sixth](uint64_t offset) {
            if (offset != sixth) return 0.0;
            if (again) {
                again = false;
                return c.burn;
            }
            const int pass = ++passes;
            if (pass != 1 && pass != 4) return 0.0;
            moments++;
            again = c.comesBack;
            return c.burn;
        };
        LoopbackVoice voice(outRate);
        ASSERT_TRUE(voice.Ok());
        std::vector<int16_t> pcm;
        int seen = 0;
        const std::vector<std::string> told = test::Printed([&] {
            voice.Start(sound);
            // Up to 50 s of sound, in frames of 1/60 s, until the voice no longer plays.
            for (int frame = 0; frame < 50 * 60 && voice.Playing(); frame++) {
                const bool breakNow = c.broken && moments > seen;
                seen = moments;
                voice.Frame(breakNow ? outRate * 6 / 5 : outRate / 60, pcm);
                pcm.clear();
            }
        });
        if (c.comesBack) {
            EXPECT_EQ(moments.load(), 1) << "not stopped at the first costly read";
            EXPECT_EQ(told, std::vector<std::string>{"sound stopped: song.ogg: " +
                                                     std::string(SoundStopText(SoundStop::Costly))});
            EXPECT_FALSE(voice.Playing());
        } else {
            EXPECT_EQ(moments.load(), 2) << "the reads that burn were not both made";
            EXPECT_TRUE(told.empty()) << told.front();
            EXPECT_TRUE(voice.Playing());
        }
        // A second measure cut off burns on by itself, and may still touch what the cost touches.
        EXPECT_TRUE(test::AllSecondMeasuresEnded()) << "a second measure never ended";
    }
}

TEST(SongQueue, AnotherThreadsFailingOpenALCallsAreNeverTakenForTheVoicesOwn) {
    // OpenAL keeps one error for the whole context: whichever thread calls next may read it, or clear
    // it. A thread beside the device leaves an error pending right before each step of the voice's
    // thread: while the thread is inside its first read of the song (a read held), and before each
    // call of the game's that lets it step (on a loopback device each waits for the voices' threads
    // first). Played from its start, or cued and resumed: no buffer of the voice's is refused and
    // none is kept from being taken back, nothing is told, and every sample is heard.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    const double seconds = 1.5;
    for (bool cued : {false, true}) {
        SCOPED_TRACE(cued ? "cued and resumed" : "played from its start");
        auto reads = std::make_shared<HeldReads>(NoiseSong(seconds, 48000, 2));
        const std::shared_ptr<TSound> sound = test::SoundFrom(reads, 0);
        ASSERT_NE(sound, nullptr);
        sound->path = "song.ogg";
        std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(outRate);
        ASSERT_NE(device, nullptr);
        const int voice = device->CreateVoice();
        ASSERT_GE(voice, 0);
        // A thread beside the device that calls OpenAL as code beside it must, holding the device's
        // lock for each call, and carelessly never reads the error its failing call leaves (a source
        // of no name: AL_INVALID_NAME, left for the next caller).
        test::ThreadOnCall other([&device] {
            const auto held = device->HoldOpenAL();
            alSourcePlay(0xDEADu);
        });
        bool left = true;
        const auto leave = [&] { left = other.Run() && left; };
        const int cuedFrames = cued ? 12 : 0;
        std::vector<int16_t> pcm;
        const std::vector<std::string> told = test::Printed([&] {
            reads->Hold();
            device->Start(voice, sound, cued);
            const bool entered = reads->Entered();
            leave();
            reads->LetGo();
            ASSERT_TRUE(entered) << "the voice's thread never read the song";
            // No Playing between them: it too lets the thread step.
            for (int frame = 0; frame < cuedFrames + static_cast<int>((seconds + 0.5) * 60); frame++) {
                if (cued && frame == cuedFrames) device->Resume(voice);
                const size_t at = pcm.size();
                pcm.resize(at + 2 * static_cast<size_t>(outRate / 60));
                leave();
                device->RenderLoopback(pcm.data() + at, outRate / 60);
                leave();
                device->Update();
            }
        });
        EXPECT_TRUE(left) << "the other thread did not leave its error within a minute";
        EXPECT_GT(other.Runs(), 0);
        EXPECT_FALSE(device->Playing(voice));
        EXPECT_TRUE(told.empty()) << told.front();
        EXPECT_TRUE(HeardWholeWithoutABreak(pcm, outRate, seconds));
    }
}

TEST(SongQueue, AStartQueuesPointEightSecondsWhateverRateItsVoicePlayedBefore) {
    // A voice makes more buffers for a song above 96 kHz, each holding less than 50 ms of it; a sound
    // started on it afterwards queues 0.8 s of its own, however many buffers the voice has. Heard with
    // the game's frame loop held from the start: one mix of two seconds, no Update, runs dry once
    // what was queued is played.
    const int outRate = 48000;
    if (!OpenALDevice::OpenLoopback(outRate)) GTEST_SKIP() << "OpenAL has no loopback device here";
    struct Case {
        int before; // the rate of what the voice played before; 0: nothing
        int rate;
    };
    const Case cases[] = {{0, 44100},     {192000, 44100}, {384000, 44100},
                          {192000, 8000}, {8000, 192000},  {44100, 384000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz after " +
                     (c.before ? std::to_string(c.before) + " Hz" : std::string("nothing")));
        LoopbackVoice voice(outRate);
        ASSERT_TRUE(voice.Ok());
        std::vector<int16_t> pcm;
        if (c.before) {
            voice.Start(Sound(NoiseSong(1.0, c.before, 2), true));
            for (int frame = 0; frame < 12; frame++)
                voice.Frame(outRate / 60, pcm);
            voice.Device().Stop(voice.Voice());
            // The moment a stopped voice still fades out for.
            voice.Frame(outRate / 10, pcm);
        }
        voice.Start(Sound(NoiseSong(3.0, c.rate, 2), false));
        std::vector<int16_t> held(2 * 2 * static_cast<size_t>(outRate));
        voice.Device().RenderLoopback(held.data(), 2 * outRate);
        const double queued = static_cast<double>(OpenALDevice::QueueFrames(c.rate)) / c.rate;
        EXPECT_NEAR(LoudSeconds(held, outRate), queued, 0.005) << "heard with the frame loop held";
    }
}

TEST(SongQueue, ACuedSoundIsSilentUntilItsResumeAndThenHeardFromItsFirstSample) {
    // Cued, a sound's voice fills its queue over frames of the game, and nothing of it is heard;
    // resumed, it is heard from its first sample on, sample for sample: on a new channel and on
    // channels that played before.
    const int outRate = 48000;
    test::LoopbackAudioBackend& backend = test::UseLoopbackAudio(outRate);
    const std::string dir = test::ScratchDir("song-queue-cued");
    ASSERT_TRUE(test::WriteBytes(dir + "/cued.ogg", NoiseSong(1.0, outRate, 2)));
    ASSERT_TRUE(test::WriteBytes(dir + "/before.ogg", NoiseSong(0.5, 22050, 1)));
    const SoundPtr sound = LoadSound(dir + "/cued.ogg");
    const SoundPtr before = LoadSound(dir + "/before.ogg", SOUND_LOOP);
    ASSERT_NE(sound, nullptr);
    ASSERT_NE(before, nullptr);
    if (!backend.Device()) GTEST_SKIP() << "OpenAL has no loopback device here";
    const std::vector<int16_t> pass = Samples(test::DecodedPass(sound));
    ASSERT_FALSE(pass.empty());
    struct Case {
        const char* name;
        std::function<void(const ChannelPtr&, std::vector<int16_t>&)> before;
    };
    const auto frames = [&](int n, std::vector<int16_t>& pcm) {
        for (int frame = 0; frame < n; frame++)
            backend.Frame(outRate / 60, pcm);
    };
    const Case cases[] = {
        {"a new channel", [](const ChannelPtr&, std::vector<int16_t>&) {}},
        {"a channel stopped as it played",
         [&](const ChannelPtr& channel, std::vector<int16_t>& pcm) {
             PlaySound(before, channel);
             frames(10, pcm);
             StopChannel(channel);
         }},
        {"a channel paused as it played",
         [&](const ChannelPtr& channel, std::vector<int16_t>& pcm) {
             PlaySound(before, channel);
             frames(10, pcm);
             PauseChannel(channel);
         }},
        {"a channel that played the sound to its end",
         [&](const ChannelPtr& channel, std::vector<int16_t>& pcm) {
             PlaySound(sound, channel);
             frames(90, pcm);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ChannelPtr channel = AllocChannel();
        ASSERT_NE(channel, nullptr);
        std::vector<int16_t> pcm;
        c.before(channel, pcm);
        ASSERT_EQ(CueSound(sound, channel), channel);
        // Half a second of frames, cued; what played before fades out in its first 10 ms.
        const size_t cued = pcm.size() / 2, faded = cued + outRate / 100;
        frames(30, pcm);
        const size_t resumed = pcm.size() / 2;
        size_t heard = 0;
        for (size_t f = faded; f < resumed; f++)
            heard += Silent(pcm, f) ? 0 : 1;
        EXPECT_EQ(heard, 0u) << "frames heard while the sound was cued";
        ResumeChannel(channel);
        frames(30, pcm);
        // The mixer hears a source 1 ms late: the song's first frame within 2 ms, then every frame.
        size_t first = resumed;
        while (first < resumed + outRate / 500 && !SameFrame(pcm, first, pass, 0))
            first++;
        if (first == resumed + outRate / 500) {
            ADD_FAILURE() << "the sound's first frame was not heard after its resume";
            continue;
        }
        PassFollower follow(pass);
        EXPECT_EQ(follow.Follow(pcm, first), static_cast<int64_t>(pcm.size() / 2 - first))
            << "the sound was not heard sample for sample from its first";
        StopChannel(channel);
        frames(6, pcm);
    }
    CloseAudio();
}

} // namespace
} // namespace vsm
