// Benchmark: a song's start while no sound device opens (the sound server down), which asks for a
// look for the default device on the audio layer's thread when none runs (the open is that thread's,
// not the start's), beside that failed open alone and an effect's start, which asks for none.
// Run it with the sound server down; a device that opens is reported and the figures are skipped.
// The process's first open, which also sets OpenAL Soft up (its configuration read, its way to the
// sound chosen), is timed once and given apart (first_open_ms).
#include "OggClip.h"

#include "platform/Audio.h"
#include "platform/Headless.h"

#include <AL/alc.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double firstOpenMs = -1;
bool deviceOpened = false;

// Opens the default device once, as the game's start does; whether it opened is kept.
void FirstOpen() {
    if (firstOpenMs >= 0) return;
    const Clock::time_point start = Clock::now();
    ALCdevice* device = alcOpenDevice(nullptr);
    firstOpenMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    if (!device) return;
    deviceOpened = true;
    alcCloseDevice(device);
}

struct Sounds {
    std::string dir;
    vsm::SoundPtr song, effect;
    ~Sounds() { std::filesystem::remove_all(dir); }
};

// The game's audio started as its start-up does, with no device, and a song and an effect loaded.
Sounds& GameWithoutADevice() {
    static Sounds sounds = [] {
        Sounds s;
        s.dir =
            (std::filesystem::temp_directory_path() / ("vsm-bench-song-start-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(s.dir);
        auto write = [&](const std::string& name, double seconds) {
            const std::vector<uint8_t> bytes = vsm::test::EncodeOggTone(seconds, 44100, 2);
            std::ofstream(s.dir + "/" + name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
            return s.dir + "/" + name;
        };
        vsm::UseRealBackend();
        if (!vsm::SetAudioDriver("OpenAL")) vsm::SetAudioDriver("FreeAudio");
        s.song = vsm::LoadSound(write("song.ogg", 3.0), vsm::SOUND_LOOP);
        s.effect = vsm::LoadSound(write("effect.ogg", 0.5));
        return s;
    }();
    return sounds;
}

void BM_FailedOpen(benchmark::State& state) {
    FirstOpen();
    if (deviceOpened) {
        state.SkipWithError("a sound device opened: run with the sound server down");
        return;
    }
    for (auto _ : state) {
        ALCdevice* device = alcOpenDevice(nullptr);
        if (device) {
            alcCloseDevice(device);
            state.SkipWithError("a sound device opened while measuring");
            break;
        }
    }
    state.counters["first_open_ms"] = firstOpenMs;
}
BENCHMARK(BM_FailedOpen)->Unit(benchmark::kMicrosecond);

// The song's start a screen makes as it loads (cued, as the song cache does), which asks for a look
// for a device; and an effect's, which does not.
void SoundStart(benchmark::State& state, bool song) {
    FirstOpen();
    if (deviceOpened) {
        state.SkipWithError("a sound device opened: run with the sound server down");
        return;
    }
    Sounds& sounds = GameWithoutADevice();
    if (!sounds.song || !sounds.effect) {
        state.SkipWithError("the sounds did not load");
        return;
    }
    vsm::ChannelPtr channel;
    for (auto _ : state)
        channel = song ? vsm::CueSound(sounds.song, channel) : vsm::PlaySound(sounds.effect, channel);
    if (vsm::CurrentAudioDriver() != "FreeAudio")
        state.SkipWithError("a sound device opened while measuring");
}
void BM_SongStartWithoutADevice(benchmark::State& state) {
    SoundStart(state, true);
}
void BM_EffectStartWithoutADevice(benchmark::State& state) {
    SoundStart(state, false);
}
BENCHMARK(BM_SongStartWithoutADevice)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EffectStartWithoutADevice)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
