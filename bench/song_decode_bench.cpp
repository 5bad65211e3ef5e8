// Benchmark: a song a player may bring (custom-art/, a custom level's music) in the shapes that
// cost a decoder most for their size, at 1 MB and 64 MB, beside the floor: an ordinary song of the
// same size. Open: what the main loop does before the song plays (the file read and checked,
// LoadSound, then a voice's decoder opened and its first four buffers of 8192 frames decoded, as
// OpenALDevice::Start does), with the peak resident memory above where it started, less the file
// held. Stream: ten seconds of sound decoded, looping as the music does; the counter is the time
// per second of sound. The peak is VmHWM, reset through /proc/self/clear_refs.
#include "BenchProcess.h"
#include "HostileOgg.h"

#include "platform/Audio.h"
#include "platform/Headless.h"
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
    SongShape::Multiplexed, SongShape::FalsePages,
};
// 1 MB, and as near 64 MB as every shape comes while inside the file limit (MAX_SOUND_BYTES).
const size_t kSizes[] = {size_t(1) << 20, (size_t(64) << 20) - (size_t(3) << 19)};
const char* const kSizeNames[] = {"1MB", "64MB"};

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
const std::string& SongFile(int shape, int size) {
    static std::string paths[std::size(kShapes)][std::size(kSizes)];
    std::string& path = paths[shape][size];
    if (path.empty()) {
        path = Dir() + "/" + vsm::test::ShapeName(kShapes[shape]) + "-" + kSizeNames[size] + ".ogg";
        // Eight extra codebooks are enough to show their cost at any file size.
        vsm::test::WriteBytes(path, vsm::test::HostileOgg(kShapes[shape], kSizes[size], 8));
    }
    return path;
}

void Setup(benchmark::State& state, int& shape, int& size) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
    vsm::UseHeadlessBackend();
    shape = static_cast<int>(state.range(0));
    size = static_cast<int>(state.range(1));
    state.SetLabel(std::string(vsm::test::ShapeName(kShapes[shape])) + "_" + kSizeNames[size]);
}

void BM_OpenSong(benchmark::State& state) {
    int shape = 0, size = 0;
    Setup(state, shape, size);
    const std::string& path = SongFile(shape, size);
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
    int shape = 0, size = 0;
    Setup(state, shape, size);
    const std::string& path = SongFile(shape, size);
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
    for (int shape = 0; shape < static_cast<int>(std::size(kShapes)); shape++)
        for (int size = 0; size < static_cast<int>(std::size(kSizes)); size++)
            b->Args({shape, size});
}

BENCHMARK(BM_OpenSong)->Apply(Cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_StreamSong)->Apply(Cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);

} // namespace

BENCHMARK_MAIN();
