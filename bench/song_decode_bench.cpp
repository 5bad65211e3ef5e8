// Benchmark: a song a player may bring (custom-art/, a custom level's music) in the shapes that
// cost a decoder most for their size, at 1 MB and 64 MB, beside the floor: an ordinary song of the
// same size; then the costliest songs the limits let through (empty pages, empty packets, junk
// just under their limits) and the longest an encoder writes at 8 and 96 kHz. Open: what the main loop does
// before the song plays (the file read and checked, LoadSound, then a voice's decoder opened and its first
// four buffers of 8192 frames decoded, as OpenALDevice::Start does), with the peak resident memory above
// where it started, less the file held. Stream: ten seconds of sound decoded, looping as the music does; the
// counter is the time per second of sound. The peak is VmHWM, reset through /proc/self/clear_refs.
#include "BenchProcess.h"
#include "HostileOgg.h"

#include "platform/Audio.h"
#include "platform/Headless.h"
#include "platform/audio/OggScan.h"
#include "platform/audio/SoundDecoder.h"
#include "platform/audio/TSound.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace {

using vsm::bench::QuietOutput;
using vsm::bench::ResetPeak;
using vsm::bench::StatusKB;

using vsm::test::SongShape;

const SongShape kShapes[] = {
    SongShape::Ordinary,    SongShape::BigVendor,    SongShape::ManyComments, SongShape::HugeCodebooks,
    SongShape::EmptyPages,  SongShape::EmptyPackets, SongShape::BigPackets,   SongShape::Chained,
    SongShape::Multiplexed, SongShape::FalsePages,   SongShape::FalsePagesV1, SongShape::HiddenPages,
    SongShape::Junk,
};
// 1 MB, and as near 64 MB as every shape comes while inside the file limit (MAX_SOUND_BYTES).
const size_t kSizes[] = {size_t(1) << 20, (size_t(64) << 20) - (size_t(3) << 19)};
const char* const kSizeNames[] = {"1MB", "64MB"};

struct BenchSong {
    std::string label;
    std::function<std::vector<uint8_t>()> make;
};

// Every shape at both sizes, then the costliest songs the limits let through, beside the longest
// songs an encoder writes at its lowest and highest rates.
const std::vector<BenchSong>& Songs() {
    static const std::vector<BenchSong> songs = [] {
        std::vector<BenchSong> out;
        for (SongShape shape : kShapes)
            for (size_t size = 0; size < std::size(kSizes); size++)
                // Eight extra codebooks are enough to show their cost at any file size.
                out.push_back({std::string(vsm::test::ShapeName(shape)) + "_" + kSizeNames[size],
                               [shape, size] { return vsm::test::HostileOgg(shape, kSizes[size], 8); }});
        out.push_back(
            {"EmptyPages_at_limit", [] { return vsm::test::EmptyPagesSong(vsm::MAX_SONG_PAGES - 100, 0); }});
        out.push_back({"EmptyPackets_at_limit",
                       [] { return vsm::test::EmptyPagesSong((vsm::MAX_SONG_PACKETS - 1000) / 255, 255); }});
        out.push_back({"Junk_at_limit", [] {
                           return vsm::test::HostileOgg(SongShape::Junk, vsm::MAX_SONG_JUNK_BYTES - 4096);
                       }});
        out.push_back({"Encoder_8kHz_silence_3h",
                       [] { return vsm::test::EncoderSong(3 * 3600, 8000, 1, -0.1f, false); }});
        out.push_back(
            {"Encoder_96kHz_q-0.1_1h", [] { return vsm::test::EncoderSong(3600, 96000, 2, -0.1f, true); }});
        return out;
    }();
    return songs;
}

const std::string& Dir() {
    static const std::string dir = [] {
        const std::string d =
            (std::filesystem::temp_directory_path() / ("vsm-song-bench-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("vsm-song-bench-" + std::to_string(getpid())),
                                        ignored);
        });
        return d;
    }();
    return dir;
}

// The song's file, made once a run.
const std::string& SongFile(int song) {
    static std::vector<std::string> paths(Songs().size());
    std::string& path = paths[static_cast<size_t>(song)];
    if (path.empty()) {
        path = Dir() + "/" + Songs()[static_cast<size_t>(song)].label + ".ogg";
        vsm::test::WriteBytes(path, Songs()[static_cast<size_t>(song)].make());
    }
    return path;
}

int Setup(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
    vsm::UseHeadlessBackend();
    const int song = static_cast<int>(state.range(0));
    state.SetLabel(Songs()[static_cast<size_t>(song)].label);
    return song;
}

void BM_OpenSong(benchmark::State& state) {
    const std::string& path = SongFile(Setup(state));
    const double fileMB = static_cast<double>(std::filesystem::file_size(path)) / (1 << 20);
    double peakMB = 0;
    int played = 0;
    QuietOutput quiet;
    std::vector<char> pcm(8192 * 4);
    for (auto _ : state) {
        state.PauseTiming(); // the peak's reset and reading cost as much as the whole RSS
        if (!ResetPeak()) {
            state.SkipWithError("/proc/self/clear_refs cannot be written");
            break;
        }
        const long before = StatusKB("VmRSS");
        state.ResumeTiming();
        {
            vsm::SoundPtr sound = vsm::LoadSound(path, vsm::SOUND_LOOP);
            int bytes = 0;
            if (sound) {
                vsm::SoundDecoder decoder(sound);
                for (int b = 0; b < 4 && decoder.Ok(); b++)
                    bytes += decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            }
            played = bytes > 0 ? 1 : 0;
            benchmark::DoNotOptimize(bytes);
        }
        state.PauseTiming();
        peakMB = std::max(peakMB, static_cast<double>(StatusKB("VmHWM") - before) / 1024.0 - fileMB);
        state.ResumeTiming();
    }
    state.counters["above_file_MB"] = peakMB;
    state.counters["plays"] = played;
    state.counters["file_MB"] = fileMB;
}

void BM_StreamSong(benchmark::State& state) {
    const std::string& path = SongFile(Setup(state));
    QuietOutput quiet;
    vsm::SoundPtr sound = vsm::LoadSound(path, vsm::SOUND_LOOP);
    if (!sound) {
        state.SkipWithError("refused");
        return;
    }
    const int seconds = 10;
    std::vector<char> pcm(static_cast<size_t>(sound->rate) * 2 * sound->channels);
    double perSecond = 0;
    for (auto _ : state) {
        vsm::SoundDecoder decoder(sound);
        const auto start = std::chrono::steady_clock::now();
        for (int s = 0; s < seconds; s++)
            benchmark::DoNotOptimize(decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true));
        perSecond = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / seconds;
    }
    state.counters["ms_per_sound_s"] = perSecond * 1000;
}

void Cases(benchmark::internal::Benchmark* b) {
    for (int song = 0; song < static_cast<int>(Songs().size()); song++)
        b->Args({song});
}

BENCHMARK(BM_OpenSong)->Apply(Cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_StreamSong)->Apply(Cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);

} // namespace

BENCHMARK_MAIN();
