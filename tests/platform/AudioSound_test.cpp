// OpenAL output: clips played through OpenAL Soft's wave-file writer, the context the game asks
// for, and running with no device.
// Each case runs in a fresh child process, since OpenAL Soft reads its configuration only once.
#include "OggClip.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <AL/alc.h>
#include <AL/efx.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/resource.h>
#include <unistd.h>

namespace vsm {
namespace {

using Clock = std::chrono::steady_clock;

// Samples of a wave file as floats in -1..1, interleaved; empty when it cannot be read.
struct Wave {
    int channels = 0;
    int rate = 0;
    std::vector<float> samples;
};

uint32_t Le(const std::vector<uint8_t>& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; i--)
        v = (v << 8) | b[at + static_cast<size_t>(i)];
    return v;
}

Wave ReadWave(const std::string& path) {
    Wave w;
    std::ifstream f(path, std::ios::binary);
    std::vector<uint8_t> b((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return w;
    int format = 0, bits = 0;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = Le(b, at + 4, 4);
        size_t body = at + 8;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && body + 16 <= b.size()) {
            format = static_cast<int>(Le(b, body, 2));
            w.channels = static_cast<int>(Le(b, body + 2, 2));
            w.rate = static_cast<int>(Le(b, body + 4, 4));
            bits = static_cast<int>(Le(b, body + 14, 2));
            if (format == 0xFFFE && body + 26 <= b.size()) format = static_cast<int>(Le(b, body + 24, 2));
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            // A writer that was not closed leaves the size unset: take the rest of the file.
            size_t end = (size == 0 || body + size > b.size()) ? b.size() : body + size;
            for (size_t p = body; p + static_cast<size_t>(bits / 8) <= end;
                 p += static_cast<size_t>(bits / 8)) {
                if (format == 1 && bits == 16) {
                    w.samples.push_back(static_cast<float>(static_cast<int16_t>(Le(b, p, 2))) / 32768.0f);
                } else if (format == 3 && bits == 32) {
                    uint32_t u = Le(b, p, 4);
                    float v;
                    std::memcpy(&v, &u, 4);
                    w.samples.push_back(v);
                } else if (format == 1 && bits == 8) {
                    w.samples.push_back((static_cast<float>(b[p]) - 128.0f) / 128.0f);
                }
            }
            break;
        }
        at = body + size + (size & 1);
    }
    return w;
}

// Seconds of output whose samples are clearly above silence (a 0.5 sine is mostly above 0.1).
double LoudSeconds(const Wave& w) {
    if (w.channels <= 0 || w.rate <= 0) return 0;
    size_t loud = 0;
    for (size_t i = 0; i + static_cast<size_t>(w.channels) <= w.samples.size();
         i += static_cast<size_t>(w.channels))
        if (std::fabs(w.samples[i]) > 0.1f) loud++;
    return static_cast<double>(loud) / w.rate;
}

// Calls UpdateAudio, as the game's frames do, for the given time.
void PumpFor(double seconds) {
    Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        UpdateAudio();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

// Points OpenAL Soft at its wave writer writing to `wav`, or to a file in the scratch folder; returns
// the wave file's path.
std::string UseWaveWriter(const std::string& dir, std::string wav = "") {
    if (wav.empty()) wav = dir + "/out.wav";
    const std::string conf = dir + "/alsoft.conf";
    std::ofstream(conf) << "[general]\ndrivers=wave\n[wave]\nfile=" << wav << "\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "wave", 1);
    return wav;
}

int Fail(const char* why) {
    std::fprintf(stderr, "%s\n", why);
    return 1;
}

// Plays a 2 s clip, longer than the voice's buffers hold, on a channel nobody keeps.
int StreamedClipReachesTheWaveFile() {
    std::string dir = test::ScratchDir("wave-stream");
    std::string wav = UseWaveWriter(dir);
    UseRealBackend();
    if (!SetAudioDriver("OpenAL")) return Fail("the wave writer did not open");
    if (!test::WriteBytes(dir + "/tone.ogg", test::EncodeOggTone(2.0, 44100, 2))) return Fail("no clip");
    SoundPtr s = LoadSound(dir + "/tone.ogg");
    if (!s) return Fail("the clip did not load");
    PlaySound(s); // the channel is dropped at once: the sound must still play to its end
    PumpFor(2.6);
    CloseAudio();
    double loud = LoudSeconds(ReadWave(wav));
    std::fprintf(stderr, "loud seconds: %.2f\n", loud);
    return loud > 1.5 && loud < 2.2 ? 0 : Fail("the wave file does not hold the whole clip once");
}

// A looping 0.3 s clip plays on past its length until stopped; a paused one is silent.
int LoopingClipKeepsPlaying() {
    std::string dir = test::ScratchDir("wave-loop");
    std::string wav = UseWaveWriter(dir);
    UseRealBackend();
    if (!SetAudioDriver("OpenAL")) return Fail("the wave writer did not open");
    if (!test::WriteBytes(dir + "/tone.ogg", test::EncodeOggTone(0.3))) return Fail("no clip");
    SoundPtr s = LoadSound(dir + "/tone.ogg", SOUND_LOOP);
    if (!s) return Fail("the clip did not load");
    ChannelPtr ch = CueSound(s);
    SetChannelVolume(ch, 3.0f); // clamped to full
    PumpFor(0.5);
    if (ChannelPlaying(ch)) return Fail("a cued channel plays");
    ResumeChannel(ch);
    PumpFor(1.5);
    if (!ChannelPlaying(ch)) return Fail("the loop stopped");
    StopChannel(ch);
    if (ChannelPlaying(ch)) return Fail("a stopped channel plays");
    PumpFor(0.3);
    CloseAudio();
    double loud = LoudSeconds(ReadWave(wav));
    std::fprintf(stderr, "loud seconds: %.2f\n", loud);
    return loud > 1.0 && loud < 1.8 ? 0 : Fail("the wave file does not hold the loop");
}

// No usable OpenAL device: either OpenAL opens nothing and FreeAudio takes over, or OpenAL Soft
// gives its null device; either way sounds load and play silently and nothing fails.
int NoDeviceIsSilentButWorks() {
    std::string dir = test::ScratchDir("no-device");
    setenv("ALSOFT_DRIVERS", "no-such-driver", 1);
    UseRealBackend();
    if (!SetAudioDriver("OpenAL") && !SetAudioDriver("FreeAudio")) return Fail("no driver at all");
    std::fprintf(stderr, "driver: %s\n", CurrentAudioDriver().c_str());
    if (!test::WriteBytes(dir + "/tone.ogg", test::EncodeOggTone(0.2))) return Fail("no clip");
    SoundPtr s = LoadSound(dir + "/tone.ogg");
    if (!s) return Fail("the clip did not load");
    ChannelPtr ch = PlaySound(s);
    if (!ch) return Fail("no channel");
    if (!ChannelPlaying(ch)) return Fail("the channel does not play");
    SetChannelVolume(ch, 0.5f);
    PauseChannel(ch);
    if (ChannelPlaying(ch)) return Fail("a paused channel plays");
    ResumeChannel(ch);
    Clock::time_point limit = Clock::now() + std::chrono::seconds(10);
    while (ChannelPlaying(ch) && Clock::now() < limit)
        PumpFor(0.05);
    if (ChannelPlaying(ch)) return Fail("the sound never ended");
    CloseAudio();
    return 0;
}

// The game's context asks for no effect sends: OpenAL Soft makes room for every send in each of
// its 256 voices whether or not a sound uses one.
int ContextWithoutEffectSends() {
    setenv("ALSOFT_DRIVERS", "null", 1);
    UseRealBackend();
    if (!SetAudioDriver("OpenAL")) return Fail("OpenAL's null device did not open");
    ALCcontext* context = alcGetCurrentContext();
    if (!context) return Fail("no current context");
    ALCint sends = -1;
    alcGetIntegerv(alcGetContextsDevice(context), ALC_MAX_AUXILIARY_SENDS, 1, &sends);
    std::fprintf(stderr, "effect sends: %d\n", sends);
    CloseAudio();
    return sends == 0 ? 0 : Fail("the context has effect sends");
}

// The process's CPU time, in seconds.
double ProcessCpuSeconds() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
           static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Plays a looping song through the wave writer into `file` and writes the CPU time the process took
// over 2 s of frames, and the lines told, to `report`. A wave writer whose writes fail (/dev/full)
// is OpenAL Soft's own path for a device that goes away: its sources stop and will not play again.
int SongOnADevice(const char* file, const std::string& report) {
    std::string dir = test::ScratchDir("lost-device");
    UseWaveWriter(dir, file);
    UseRealBackend();
    if (!SetAudioDriver("OpenAL")) return Fail("the wave writer did not open");
    if (!test::WriteBytes(dir + "/song.ogg", test::EncodeOggTone(3.0, 44100, 2))) return Fail("no clip");
    SoundPtr song = LoadSound(dir + "/song.ogg", SOUND_LOOP);
    if (!song) return Fail("the song did not load");
    ChannelPtr channel;
    double cpu = 0;
    const std::vector<std::string> told = test::Printed([&] {
        channel = PlaySound(song);
        PumpFor(0.5); // the device is seen lost within this, on /dev/full
        const double before = ProcessCpuSeconds();
        PumpFor(2.0);
        cpu = ProcessCpuSeconds() - before;
    });
    const bool playing = ChannelPlaying(channel) != 0;
    CloseAudio();
    std::ofstream out(report);
    out << cpu << "\n" << playing << "\n";
    for (const std::string& line : told)
        out << line << "\n";
    return 0;
}

struct DeviceReport {
    double cpu = -1;
    bool playing = false;
    std::vector<std::string> told;
};

DeviceReport ReadReport(const std::string& path) {
    DeviceReport r;
    std::ifstream in(path);
    in >> r.cpu >> r.playing;
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line))
        r.told.push_back(line);
    return r;
}

class OpenALSound : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(OpenALSound, AStreamedClipOnADroppedChannelReachesTheWaveFile) {
    EXPECT_EXIT(std::exit(StreamedClipReachesTheWaveFile()), ::testing::ExitedWithCode(0), "");
}

TEST_F(OpenALSound, ALoopingClipPlaysUntilStopped) {
    EXPECT_EXIT(std::exit(LoopingClipKeepsPlaying()), ::testing::ExitedWithCode(0), "");
}

TEST_F(OpenALSound, TheContextHasNoEffectSends) {
    EXPECT_EXIT(std::exit(ContextWithoutEffectSends()), ::testing::ExitedWithCode(0), "");
}

TEST_F(OpenALSound, WithoutADevicePlayIsSilentAndNothingFails) {
    EXPECT_EXIT(std::exit(NoDeviceIsSilentButWorks()), ::testing::ExitedWithCode(0), "");
}

// A device that goes away as a song plays costs no more than one that plays: the song's thread
// waits for its next look instead of decoding and playing again at once, the game is told once, and
// the channel no longer plays.
TEST_F(OpenALSound, ALostDeviceIsToldOnceAndCostsNoMoreThanAWorkingOne) {
    // Not a scratch folder: each child's exit clears the scratch folders it knows of, the parent's too.
    // Each child runs this test again from its start, so the parent's folder reaches it by name.
    const char* given = std::getenv("VSM_LOST_DEVICE_REPORTS");
    const std::string dir =
        given ? given
              : (std::filesystem::temp_directory_path() / ("vsm-lost-device-" + std::to_string(getpid())))
                    .string();
    std::filesystem::create_directories(dir);
    setenv("VSM_LOST_DEVICE_REPORTS", dir.c_str(), 1);
    const std::string working = dir + "/working", lost = dir + "/lost";
    EXPECT_EXIT(std::exit(SongOnADevice("/dev/null", working)), ::testing::ExitedWithCode(0), "");
    EXPECT_EXIT(std::exit(SongOnADevice("/dev/full", lost)), ::testing::ExitedWithCode(0), "");
    const DeviceReport w = ReadReport(working), l = ReadReport(lost);
    std::filesystem::remove_all(dir);
    std::printf("CPU over 2 s of frames: working device %.3f s, lost device %.3f s\n", w.cpu, l.cpu);
    ASSERT_GE(w.cpu, 0);
    ASSERT_GE(l.cpu, 0);
    EXPECT_TRUE(w.told.empty());
    EXPECT_TRUE(w.playing);
    EXPECT_EQ(l.told, std::vector<std::string>{"sound device lost"});
    EXPECT_FALSE(l.playing);
    // The working device mixes in real time and its song's thread decodes; the lost one does neither.
    EXPECT_LE(l.cpu, w.cpu + 0.05);
}

} // namespace
} // namespace vsm
