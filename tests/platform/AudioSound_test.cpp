// OpenAL output: clips played through OpenAL Soft's wave-file writer, the context the game asks
// for, running with no device, and a device that goes away or comes later.
// Each case runs in a fresh child process, since OpenAL Soft reads its configuration only once.
#include "DeviceLook.h"
#include "OggClip.h"
#include "SongPlay.h"
#include "ThreadLook.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "platform/audio/TSound.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <AL/alc.h>
#include <AL/efx.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/un.h>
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

// How a wave file's samples are laid out: their encoding, and where they begin and end.
struct WaveFormat {
    int channels = 0;
    int rate = 0;
    int format = 0; // 1: integers, 3: floats
    int bits = 0;
    size_t data = 0; // where the samples begin; 0 when the file holds none yet
    size_t end = 0;  // where they end, as far as the bytes read go
};

// The layout of the wave file whose first bytes are `b`.
WaveFormat ReadWaveFormat(const std::vector<uint8_t>& b) {
    WaveFormat f;
    if (b.size() < 12 || std::memcmp(b.data(), "RIFF", 4) != 0 || std::memcmp(b.data() + 8, "WAVE", 4) != 0)
        return f;
    for (size_t at = 12; at + 8 <= b.size();) {
        uint32_t size = Le(b, at + 4, 4);
        size_t body = at + 8;
        if (std::memcmp(b.data() + at, "fmt ", 4) == 0 && body + 16 <= b.size()) {
            f.format = static_cast<int>(Le(b, body, 2));
            f.channels = static_cast<int>(Le(b, body + 2, 2));
            f.rate = static_cast<int>(Le(b, body + 4, 4));
            f.bits = static_cast<int>(Le(b, body + 14, 2));
            if (f.format == 0xFFFE && body + 26 <= b.size()) f.format = static_cast<int>(Le(b, body + 24, 2));
        } else if (std::memcmp(b.data() + at, "data", 4) == 0) {
            f.data = body;
            // A writer that was not closed leaves the size unset: take the rest of the file.
            f.end = (size == 0 || body + size > b.size()) ? b.size() : body + size;
            return f;
        }
        at = body + size + (size & 1);
    }
    return f;
}

// The sample at `at` of `b` as a float in -1..1; 0 in an encoding not read.
float SampleAt(const std::vector<uint8_t>& b, size_t at, const WaveFormat& f) {
    if (f.format == 1 && f.bits == 16)
        return static_cast<float>(static_cast<int16_t>(Le(b, at, 2))) / 32768.0f;
    if (f.format == 3 && f.bits == 32) {
        uint32_t u = Le(b, at, 4);
        float v;
        std::memcpy(&v, &u, 4);
        return v;
    }
    if (f.format == 1 && f.bits == 8) return (static_cast<float>(b[at]) - 128.0f) / 128.0f;
    return 0;
}

// The bytes of the file from `from` to its end.
std::vector<uint8_t> BytesFrom(const std::string& path, size_t from) {
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    const std::streamoff size = in.tellg();
    if (!in || size <= static_cast<std::streamoff>(from)) return {};
    std::vector<uint8_t> b(static_cast<size_t>(size) - from);
    in.seekg(static_cast<std::streamoff>(from));
    in.read(reinterpret_cast<char*>(b.data()), static_cast<std::streamsize>(b.size()));
    b.resize(static_cast<size_t>(in.gcount()));
    return b;
}

Wave ReadWave(const std::string& path) {
    Wave w;
    const std::vector<uint8_t> b = BytesFrom(path, 0);
    const WaveFormat f = ReadWaveFormat(b);
    if (f.data == 0 || f.bits < 8) return w;
    w.channels = f.channels;
    w.rate = f.rate;
    const size_t bytes = static_cast<size_t>(f.bits / 8);
    for (size_t p = f.data; p + bytes <= f.end; p += bytes)
        w.samples.push_back(SampleAt(b, p, f));
    return w;
}

// A stretch of sound in a wave file: where it begins and how long it lasts, in seconds, and the
// frequency of the tone it holds.
struct Heard {
    double at = 0;
    double seconds = 0;
    double hz = 0;
};

// The stretches of the first channel that are clearly above silence, in 10-ms windows; a quiet gap
// shorter than 50 ms does not part two of them.
std::vector<Heard> Stretches(const Wave& w) {
    std::vector<Heard> heard;
    if (w.channels <= 0 || w.rate <= 0) return heard;
    const size_t window = static_cast<size_t>(w.rate / 100), frames = w.samples.size() / w.channels;
    auto sample = [&](size_t frame) { return w.samples[frame * static_cast<size_t>(w.channels)]; };
    size_t from = 0, loudTo = 0, crossings = 0;
    bool in = false;
    auto close = [&] {
        const double seconds = static_cast<double>(loudTo - from) / w.rate;
        heard.push_back({static_cast<double>(from) / w.rate, seconds, crossings / 2.0 / seconds});
        in = false;
    };
    for (size_t at = 0; at + window <= frames; at += window) {
        double power = 0;
        for (size_t i = at; i < at + window; i++)
            power += static_cast<double>(sample(i)) * sample(i);
        const bool loud = std::sqrt(power / static_cast<double>(window)) > 0.1;
        if (loud && !in) {
            in = true;
            from = at;
            crossings = 0;
        }
        if (!in) continue;
        if (loud) {
            for (size_t i = std::max(at, size_t{1}); i < at + window; i++)
                if ((sample(i - 1) < 0) != (sample(i) < 0)) crossings++;
            loudTo = at + window;
        } else if (at - loudTo >= 5 * window) {
            close();
        }
    }
    if (in) close();
    return heard;
}

std::string Describe(const std::vector<Heard>& heard) {
    std::string text = std::to_string(heard.size()) + " stretches of sound:";
    char line[96];
    for (const Heard& h : heard) {
        std::snprintf(line, sizeof line, " %.2f s of %.0f Hz at %.2f s;", h.seconds, h.hz, h.at);
        text += line;
    }
    return text;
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

// A wave file the writer is still writing, read as it grows: each look reads only what was written
// since the last, so that a test looking often takes no core from what it listens to.
class GrowingWave {
  public:
    explicit GrowingWave(std::string path) : path_(std::move(path)) {}

    // Seconds so far whose first channel is clearly above silence (a 0.5 sine is mostly above 0.1).
    double LoudSeconds() {
        if (format_.data == 0) {
            format_ = ReadWaveFormat(BytesFrom(path_, 0));
            if (format_.data == 0 || format_.channels <= 0 || format_.rate <= 0 || format_.bits < 8) {
                format_ = {};
                return 0;
            }
            read_ = format_.data;
        }
        const std::vector<uint8_t> fresh = BytesFrom(path_, read_);
        const size_t frameBytes = static_cast<size_t>(format_.channels * format_.bits / 8);
        const size_t frames = fresh.size() / frameBytes;
        for (size_t i = 0; i < frames; i++)
            if (std::fabs(SampleAt(fresh, i * frameBytes, format_)) > 0.1f) loud_++;
        read_ += frames * frameBytes;
        return static_cast<double>(loud_) / format_.rate;
    }

  private:
    std::string path_;
    WaveFormat format_;
    size_t read_ = 0;
    size_t loud_ = 0;
};

// What a wait for what other threads do (OpenAL Soft's mixer finding its writes fail or mixing what
// is played, a voice's thread decoding it or ending) is given: far more than they need on a machine
// many times busier than a loaded one (seconds there), and well within the 300 s ctest gives the test.
constexpr double kOtherThreadsSeconds = 100;

// Calls UpdateAudio, as the game's frames do, until the wave file holds `seconds` of sound (as
// GrowingWave counts them: some seven eighths of the seconds a tone of 0.5 played), or for
// kOtherThreadsSeconds; the seconds of sound it holds then. On a starved machine what plays reaches
// the file late (a voice's thread decoding late, the mixer mixing what it owes at once), never early:
// a test that plays for a time of the clock would hear less than was played.
double PumpUntilLoud(GrowingWave& wave, double seconds) {
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(kOtherThreadsSeconds));
    double loud = wave.LoudSeconds();
    while (loud < seconds && Clock::now() < end) {
        PumpFor(0.1);
        loud = wave.LoudSeconds();
    }
    return loud;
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
    const test::LooksWaitedFor waited;
    std::string dir = test::ScratchDir("wave-stream");
    std::string wav = UseWaveWriter(dir);
    UseRealBackend();
    if (!SetAudioDriver("OpenAL")) return Fail("the wave writer did not open");
    if (!test::WriteBytes(dir + "/tone.ogg", test::EncodeOggTone(2.0, 44100, 2))) return Fail("no clip");
    SoundPtr s = LoadSound(dir + "/tone.ogg");
    if (!s) return Fail("the clip did not load");
    PlaySound(s); // the channel is dropped at once: the sound must still play to its end
    GrowingWave heard(wav);
    PumpUntilLoud(heard, 1.5);
    PumpFor(0.6); // time to play it a second time, were it played again
    CloseAudio();
    const double loud = heard.LoudSeconds();
    std::fprintf(stderr, "loud seconds: %.2f\n", loud);
    return loud > 1.5 && loud < 2.2 ? 0 : Fail("the wave file does not hold the whole clip once");
}

// A looping 0.3 s clip plays on past its length until stopped; a paused one is silent.
int LoopingClipKeepsPlaying() {
    const test::LooksWaitedFor waited;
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
    GrowingWave heard(wav);
    if (ChannelPlaying(ch)) return Fail("a cued channel plays");
    if (heard.LoudSeconds() > 0) return Fail("a cued channel was heard");
    ResumeChannel(ch);
    // Three passes and more of the 0.3 s clip.
    if (PumpUntilLoud(heard, 1.0) < 1.0) return Fail("the loop was not heard for a second");
    if (!ChannelPlaying(ch)) return Fail("the loop stopped");
    StopChannel(ch);
    const double atStop = heard.LoudSeconds();
    if (ChannelPlaying(ch)) return Fail("a stopped channel plays");
    PumpFor(0.3);
    CloseAudio();
    const double loud = heard.LoudSeconds();
    std::fprintf(stderr, "loud seconds: %.2f, %.2f at the stop\n", loud, atStop);
    // What the writer had mixed and not yet written at the stop, at most a mix and its 4 KB.
    return loud < atStop + 0.1 ? 0 : Fail("the loop was heard after its stop");
}

// No usable OpenAL device: either OpenAL opens nothing and FreeAudio takes over, or OpenAL Soft
// gives its null device; either way sounds load and play silently and nothing fails.
int NoDeviceIsSilentButWorks() {
    const test::LooksWaitedFor waited;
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
    const test::LooksWaitedFor waited;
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

// Calls UpdateAudio, as the game's frames do, until it prints a line or `seconds` have passed; the
// lines printed.
std::vector<std::string> FramesUntilToldOrFor(double seconds) {
    const Clock::time_point end =
        Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    std::vector<std::string> told;
    while (told.empty() && Clock::now() < end) {
        told = test::Printed([] { UpdateAudio(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return told;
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
    const test::LooksWaitedFor waited;
    std::string dir = test::ScratchDir("lost-device");
    UseWaveWriter(dir, file);
    UseRealBackend();
    if (!SetAudioDriver("OpenAL")) return Fail("the wave writer did not open");
    if (!test::WriteBytes(dir + "/song.ogg", test::EncodeOggTone(3.0, 44100, 2))) return Fail("no clip");
    SoundPtr song = LoadSound(dir + "/song.ogg", SOUND_LOOP);
    if (!song) return Fail("the song did not load");
    ChannelPtr channel;
    double cpu = 0;
    channel = PlaySound(song);
    // The device is seen lost on /dev/full as soon as its mixer writes, however late that is.
    std::vector<std::string> told =
        FramesUntilToldOrFor(std::string(file) == "/dev/full" ? kOtherThreadsSeconds : 0.5);
    const std::vector<std::string> toldAfter = test::Printed([&] {
        const double before = ProcessCpuSeconds();
        PumpFor(2.0);
        cpu = ProcessCpuSeconds() - before;
    });
    told.insert(told.end(), toldAfter.begin(), toldAfter.end());
    const bool playing = ChannelPlaying(channel) != 0;
    CloseAudio();
    std::ofstream out(report);
    out << cpu << "\n" << playing << "\n";
    for (const std::string& line : told)
        out << line << "\n";
    return 0;
}

// The game starts while the wave writer's folder is missing, as a sound server that is down: OpenAL
// opens no device. The folder is made, as the server is started, and the next song's start has the
// device looked for and opened: that song is heard from then on, and an effect played after it too;
// nothing before it is.
int NoDeviceAtTheStartThenOne() {
    const test::LooksWaitedFor waited;
    const std::string dir = test::ScratchDir("no-device-at-start"), later = dir + "/later",
                      wav = later + "/out.wav";
    UseWaveWriter(dir, wav);
    UseRealBackend();
    if (!test::WriteBytes(dir + "/song.ogg", test::EncodeOggTone(3.0, 44100, 2, 440)) ||
        !test::WriteBytes(dir + "/effect.ogg", test::EncodeOggTone(0.5, 44100, 2, 880)))
        return Fail("no clip");
    std::string wrong;
    const std::vector<std::string> told = test::Printed([&] {
        test::StartUpAudio();
        const SoundPtr song = LoadSound(dir + "/song.ogg", SOUND_LOOP);
        const SoundPtr effect = LoadSound(dir + "/effect.ogg");
        if (!song || !effect) {
            wrong = "the clips did not load";
            return;
        }
        PlaySound(effect);
        ChannelPtr music = PlaySound(song);
        PumpFor(0.3);
        if (CurrentAudioDriver() != "FreeAudio") wrong = "a device opened while the writer had no folder";
        std::filesystem::create_directories(later);
        PlaySound(effect);
        PumpFor(0.3);
        if (CurrentAudioDriver() != "FreeAudio") wrong = "an effect opened a device";
        music = PlaySound(song, music);
        if (CurrentAudioDriver() != "OpenAL") wrong = "the song's start opened no device";
        GrowingWave heard(wav);
        PumpUntilLoud(heard, 1.0);
        StopChannel(music);
        PumpFor(0.3);
        const double songHeard = heard.LoudSeconds();
        PlaySound(effect);
        PumpUntilLoud(heard, songHeard + 0.35);
        PumpFor(0.3);
        CloseAudio();
    });
    if (!wrong.empty()) return Fail(wrong.c_str());
    if (told != std::vector<std::string>{"no sound device"}) {
        std::string lines = "the lines told were not the one \"no sound device\":";
        for (const std::string& line : told)
            lines += " \"" + line + "\"";
        return Fail(lines.c_str());
    }
    const std::vector<Heard> heard = Stretches(ReadWave(wav));
    const std::string description = Describe(heard);
    std::fprintf(stderr, "%s\n", description.c_str());
    // The song for the second and more it played, then the effect once, an octave above it; nothing
    // else. On a starved machine a recorder held off its core may break either with a silence of its
    // own, so each is what its stretches add up to.
    double song = 0, effect = 0;
    bool inOrder = true;
    for (const Heard& h : heard) {
        if (std::fabs(h.hz - 440) < 44 && effect == 0) {
            song += h.seconds;
        } else if (std::fabs(h.hz - 880) < 88) {
            effect += h.seconds;
        } else {
            inOrder = false;
        }
    }
    const bool right = inOrder && song > 0.6 && effect > 0.35 && effect < 0.65;
    return right ? 0 : Fail("the song whose start opened the device and the effect after it were not heard");
}

// The wave writer's file is a link to /dev/full as the device opens: its writes fail, and OpenAL
// Soft takes the device away, here while nothing plays. The frames alone see that (no voice's thread
// runs to), and tell it; the link then leads to a file, as a server comes back, and the next song
// has the device opened anew and is heard on it.
int LostWhileNothingPlays() {
    const test::LooksWaitedFor waited;
    const std::string dir = test::ScratchDir("lost-while-quiet"), link = dir + "/out.wav",
                      heardFile = dir + "/heard.wav";
    std::filesystem::create_symlink("/dev/full", link);
    UseWaveWriter(dir, link);
    UseRealBackend();
    if (!SetAudioDriver("OpenAL")) return Fail("the wave writer did not open");
    if (!test::WriteBytes(dir + "/song.ogg", test::EncodeOggTone(3.0, 44100, 2))) return Fail("no clip");
    const SoundPtr song = LoadSound(dir + "/song.ogg", SOUND_LOOP);
    if (!song) return Fail("the song did not load");
    const std::vector<std::string> told = FramesUntilToldOrFor(kOtherThreadsSeconds);
    if (told != std::vector<std::string>{"sound device lost"})
        return Fail("the device lost while nothing played was not told within 100 s of frames");
    std::filesystem::remove(link);
    std::filesystem::create_symlink(heardFile, link);
    const ChannelPtr music = PlaySound(song);
    GrowingWave heard(heardFile);
    const double loud = PumpUntilLoud(heard, 0.6);
    CloseAudio();
    std::fprintf(stderr, "loud seconds: %.2f\n", loud);
    return loud >= 0.6 ? 0 : Fail("the song after the loss was not heard on a device opened anew");
}

// Three songs play on a device that goes away (its writes fail): every voice's thread ends, the
// channels still held, and the process runs no more threads than before they started.
int ThreadsEndAfterALoss() {
    const test::LooksWaitedFor waited;
    const std::string dir = test::ScratchDir("lost-threads");
    UseWaveWriter(dir, "/dev/full");
    UseRealBackend();
    if (!SetAudioDriver("OpenAL")) return Fail("the wave writer did not open");
    std::vector<SoundPtr> songs;
    for (int i = 0; i < 3; i++) {
        const std::string path = dir + "/song" + std::to_string(i) + ".ogg";
        if (!test::WriteBytes(path, test::EncodeOggTone(3.0, 44100, 2, 330 + 110 * i)))
            return Fail("no clip");
        songs.push_back(LoadSound(path, SOUND_LOOP));
        if (!songs.back()) return Fail("a song did not load");
    }
    const int before = test::ThreadCount();
    std::vector<ChannelPtr> channels;
    for (const SoundPtr& song : songs)
        channels.push_back(PlaySound(song));
    const std::vector<std::string> told = FramesUntilToldOrFor(kOtherThreadsSeconds);
    if (told != std::vector<std::string>{"sound device lost"})
        return Fail("the loss was not told within 100 s");
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(kOtherThreadsSeconds));
    while (test::ThreadCount() > before && Clock::now() < end)
        PumpFor(0.05);
    const int after = test::ThreadCount();
    std::fprintf(stderr, "threads: %d before the songs, %d after the loss\n", before, after);
    if (after > before) return Fail("voices' threads still ran 100 s after the device was lost");
    CloseAudio();
    return 0;
}

// Has OpenAL reach a sound server at `dir`'s socket through ALSA's PulseAudio plugin, as the README
// advises; returns the socket's path.
std::string ThroughAlsaToAServerIn(const std::string& dir) {
    const std::string socketPath = dir + "/pulse-socket", alsa = dir + "/asound.conf",
                      conf = dir + "/alsoft.conf";
    std::ofstream(alsa) << "pcm.!default { type pulse }\nctl.!default { type pulse }\n";
    std::ofstream(conf) << "[general]\ndrivers=alsa\n";
    setenv("ALSOFT_CONF", conf.c_str(), 1);
    setenv("ALSOFT_DRIVERS", "alsa", 1);
    setenv("ALSA_CONFIG_PATH", alsa.c_str(), 1);
    setenv("PULSE_SERVER", ("unix:" + socketPath).c_str(), 1);
    return socketPath;
}

// Has the socket at path listen, as a sound server that accepts connections and never answers (hung,
// or wedged at its start); false when it does not.
bool ListenAndNeverAnswer(const std::string& path) {
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (server < 0 || path.size() >= sizeof address.sun_path) return false;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    return bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
           listen(server, 16) == 0;
}

// A sound server that accepts a connection and never answers, reached through ALSA's PulseAudio
// plugin: an open of the default device waits there for libpulse's 30 s. The game starts while
// nothing listens on the server's socket and says so; then the socket listens and answers nothing.
// Songs' starts, effects and frames go on while the look waits, none taking long, and the game's end
// ends the process at once. Writes to `report` the steady clock's count as the game's end begins, and
// the longest frame in seconds.
int FramesBesideAHungServer(const std::string& dir, const std::string& report) {
    const std::string socketPath = ThroughAlsaToAServerIn(dir);
    if (!test::WriteBytes(dir + "/song.ogg", test::EncodeOggTone(3.0, 44100, 2, 440)) ||
        !test::WriteBytes(dir + "/other.ogg", test::EncodeOggTone(3.0, 44100, 2, 660)) ||
        !test::WriteBytes(dir + "/effect.ogg", test::EncodeOggTone(0.3, 44100, 2, 880)))
        return Fail("no clip");
    UseRealBackend();
    std::vector<std::string> told;
    {
        // Its open, refused at once, is waited for to its end however busy the machine.
        const test::LooksWaitedFor waited;
        told = test::Printed(test::StartUpAudio);
    }
    if (told != std::vector<std::string>{"no sound device"})
        return Fail("the start-up without a server did not say \"no sound device\" alone");
    if (!ListenAndNeverAnswer(socketPath)) return Fail("the server's socket does not listen");
    const SoundPtr song = LoadSound(dir + "/song.ogg", SOUND_LOOP);
    const SoundPtr other = LoadSound(dir + "/other.ogg", SOUND_LOOP);
    const SoundPtr effect = LoadSound(dir + "/effect.ogg");
    if (!song || !other || !effect) return Fail("the clips did not load");

    // Two seconds of frames of 1/60 s: a song's start every half second, an effect every sixth.
    double longest = 0;
    ChannelPtr music;
    for (int frame = 0; frame < 120; frame++) {
        const Clock::time_point start = Clock::now();
        if (frame % 30 == 0) music = PlaySound(frame % 60 == 0 ? song : other, music);
        if (frame % 10 == 5) PlaySound(effect);
        UpdateAudio();
        longest = std::max(longest, std::chrono::duration<double>(Clock::now() - start).count());
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    if (!LookingForSoundDevice())
        return Fail("the look did not wait on the server (is ALSA's PulseAudio plugin, libasound2-plugins, "
                    "installed?)");
    if (CurrentAudioDriver() != "FreeAudio" || !ChannelPlaying(music))
        return Fail("the song did not play on the silent driver meanwhile");
    // A margin far above a frame on a busy machine, far below the open's wait.
    if (longest > 3.0) return Fail("a frame waited on the hung server");
    std::ofstream(report) << Clock::now().time_since_epoch().count() << " " << longest << "\n";
    RunProgram([] { End(); });
    return Fail("the game's end returned while the look still waited on the server");
}

// The game starts while its sound server accepts connections and never answers: the real backend's
// open waits there on the audio layer's thread, and the start-up goes on after a second, saying
// nothing of a device it has not found yet not to be there (its look still runs); the end then ends
// the process at once, the look still waiting. Writes to `report` what the start-up slept, in
// milliseconds.
int StartUpBesideAHungServer(const std::string& dir, const std::string& report) {
    if (!ListenAndNeverAnswer(ThroughAlsaToAServerIn(dir)))
        return Fail("the server's socket does not listen");
    UseRealBackend();
    std::vector<std::string> told;
    const test::CallCost cost = test::CostOf([&] { told = test::Printed(test::StartUpAudio); });
    if (!told.empty()) return Fail("the start-up beside a hung server told a line while its look still ran");
    if (!LookingForSoundDevice())
        return Fail("the open did not wait on the server (is ALSA's PulseAudio plugin, libasound2-plugins, "
                    "installed?)");
    std::ofstream(report) << cost.slept.count() << "\n";
    RunProgram([] { End(); });
    return Fail("the game's end returned while the start-up's open still waited on the server");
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

// A folder a death test's child reports in. Not a scratch folder: the child ends without the exit
// work that clears them. Each child runs its test again from its start, so the parent's folder
// reaches it by name, through the environment variable named.
std::string ChildsFolder(const char* variable, const std::string& prefix) {
    const char* given = std::getenv(variable);
    const std::string dir =
        given ? given
              : (std::filesystem::temp_directory_path() / (prefix + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    setenv(variable, dir.c_str(), 1);
    return dir;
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

TEST_F(OpenALSound, AGameStartedWithoutADeviceHearsTheSongWhoseStartFindsOne) {
    EXPECT_EXIT(std::exit(NoDeviceAtTheStartThenOne()), ::testing::ExitedWithCode(0), "");
}

TEST_F(OpenALSound, ADeviceLostWhileNothingPlaysIsToldAndTheNextSongOpensOneAnew) {
    EXPECT_EXIT(std::exit(LostWhileNothingPlays()), ::testing::ExitedWithCode(0), "");
}

TEST_F(OpenALSound, AfterALossEveryVoicesThreadEnds) {
    EXPECT_EXIT(std::exit(ThreadsEndAfterALoss()), ::testing::ExitedWithCode(0), "");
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

// The game's close is answered at once, whatever the look for a device is doing: the process ends
// without its destructors, while the look is inside the sound library.
TEST_F(OpenALSound, AHungSoundServerHoldsUpNoFrameAndNotTheGamesEnd) {
    const std::string dir = ChildsFolder("VSM_HUNG_SERVER_DIR", "vsm-hung-server-");
    const std::string report = dir + "/end-asked";
    const Clock::time_point start = Clock::now();
    EXPECT_EXIT(std::exit(FramesBesideAHungServer(dir, report)), ::testing::ExitedWithCode(0), "");
    const Clock::time_point ended = Clock::now();
    Clock::rep asked = 0;
    double longest = -1;
    std::ifstream(report) >> asked >> longest;
    std::filesystem::remove_all(dir);
    ASSERT_GT(asked, 0) << "the child did not reach the game's end";
    const double endMs =
        std::chrono::duration<double, std::milli>(ended - Clock::time_point(Clock::duration(asked))).count();
    std::printf("the child ran %.1f s; its longest frame took %.1f ms, its end %.0f ms\n",
                std::chrono::duration<double>(ended - start).count(), longest * 1000, endMs);
    // Libpulse's wait is 30 s: an end that waits for the look takes tens of seconds.
    EXPECT_LT(endMs, 5000) << "the game's end waited for the look";
}

// The start-up's open that a hung server holds holds up the start-up for a second at most, through
// the real backend as through the test's.
TEST_F(OpenALSound, AHungSoundServerHoldsUpTheStartUpASecondAtMost) {
    const std::string dir = ChildsFolder("VSM_HUNG_START_DIR", "vsm-hung-start-");
    const std::string report = dir + "/start-slept";
    EXPECT_EXIT(std::exit(StartUpBesideAHungServer(dir, report)), ::testing::ExitedWithCode(0), "");
    long long slept = -1;
    std::ifstream(report) >> slept;
    std::filesystem::remove_all(dir);
    ASSERT_GE(slept, 0) << "the child did not come through its start-up";
    std::printf("the start-up slept %lld ms beside the hung server\n", slept);
    // A second's wait sleeps a second, however busy the machine; libpulse's wait is 30 s.
    EXPECT_LT(slept, 1500) << "the start-up waited for the hung server";
}

} // namespace
} // namespace vsm
