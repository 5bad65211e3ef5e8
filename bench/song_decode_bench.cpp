// Benchmark: a song a player may bring (custom-art/, a custom level's music) in the shapes that
// cost a decoder most for their size, at 1 MB and 64 MB, beside the floor: an ordinary song of the
// same size; then the costliest songs the limits let through (empty pages, empty packets, junk
// just under their limits), the shapes that cost most as they loop (a single sample, sound cut away
// by granule positions, granules that send a seek back page by page, packets of the largest block),
// and the longest an encoder writes at 8 and 96 kHz.
// Frames: the song read as a playing voice reads it, one buffer of 8192 frames a frame of the game,
// looping, for 600 frames or until the decoder has nothing more; worst_read_ms is the thread's CPU
// time of the costliest read (see BM_FrameReads). Stream: ten seconds of sound decoded, looping as
// the music does; the counter is the time per second of sound. Open: what the game does before the
// song plays (the file checked, LoadSound, then a voice's decoder opened and its first buffer of
// 8192 frames read, as OpenALDevice::Start does), with the peak resident memory above where it
// started (VmHWM, reset through /proc/self/clear_refs), the file included when it is held.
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
#include <ctime>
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
        const size_t mb = size_t(1) << 20;
        out.push_back({"OneSample", [] { return vsm::test::OneSampleSong(0); }});
        out.push_back({"OneSample_20000_empty_pages", [] { return vsm::test::OneSampleSong(20000); }});
        out.push_back({"OneSample_empty_pages_at_limit",
                       [] { return vsm::test::OneSampleSong(vsm::MAX_SONG_PAGES - 100); }});
        out.push_back({"EndOfStreamPages_907KB",
                       [] { return vsm::test::EndOfStreamPagesSong(vsm::test::BaseSound(), 10600); }});
        out.push_back({"EndOfStreamPages_at_limit", [] {
                           const vsm::test::VorbisPackets silence =
                               vsm::test::SplitVorbis(vsm::test::EncodeOggTone(10, 44100, 2, 440, 0));
                           return vsm::test::EndOfStreamPagesSong(silence, vsm::MAX_SONG_PAGES - 100);
                       }});
        out.push_back({"BackwardSeek_1MB", [mb] { return vsm::test::BackwardSeekSong(mb / 27); }});
        out.push_back({"BackwardSeek_at_limit",
                       [] { return vsm::test::BackwardSeekSong(vsm::MAX_SONG_PAGES - 1000); }});
        for (size_t size : {34 * mb, 63 * mb})
            out.push_back({"Regranuled_" + std::to_string(size / mb) + "MB", [size] {
                               return vsm::test::WithGranules(
                                   vsm::test::HostileOgg(SongShape::Ordinary, size),
                                   [](size_t n, bool last, int64_t old) {
                                       return last ? old : n == 0 ? int64_t(-1000000000) : int64_t(-1);
                                   });
                           }});
        out.push_back({"Granules_all_-1", [mb] {
                           return vsm::test::WithGranules(vsm::test::HostileOgg(SongShape::Ordinary, mb),
                                                          [](size_t, bool, int64_t) { return int64_t(-1); });
                       }});
        out.push_back({"Granules_all_-2^62", [mb] {
                           return vsm::test::WithGranules(
                               vsm::test::HostileOgg(SongShape::Ordinary, mb),
                               [](size_t, bool, int64_t) { return -(int64_t(1) << 62); });
                       }});
        out.push_back({"TinyPackets_8192_1MB", [mb] { return vsm::test::TinyPacketsSong(mb, 13, false); }});
        out.push_back({"CutTinyPackets_8192_1MB", [mb] { return vsm::test::TinyPacketsSong(mb, 13, true); }});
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

// memory: the allocator set to give memory back at once, so that a peak measures what was used;
// once set it stays for the process, so the benchmarks that time reads run before.
int Setup(benchmark::State& state, bool memory = false) {
    if (memory) {
        mallopt(M_MMAP_THRESHOLD, 128 * 1024);
        mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
    }
    vsm::UseHeadlessBackend();
    const int song = static_cast<int>(state.range(0));
    state.SetLabel(Songs()[static_cast<size_t>(song)].label);
    return song;
}

void BM_OpenSong(benchmark::State& state) {
    const std::string& path = SongFile(Setup(state, true));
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
                if (decoder.Ok()) bytes += decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            }
            played = bytes > 0 ? 1 : 0;
            benchmark::DoNotOptimize(bytes);
        }
        state.PauseTiming();
        peakMB = std::max(peakMB, static_cast<double>(StatusKB("VmHWM") - before) / 1024.0);
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peakMB;
    state.counters["plays"] = played;
    state.counters["file_MB"] = fileMB;
}

// The benchmark's song, loaded as a level loads its music; null, and the benchmark skipped, when
// the song is refused.
vsm::SoundPtr LoadedSong(benchmark::State& state) {
    vsm::SoundPtr sound = vsm::LoadSound(SongFile(Setup(state)), vsm::SOUND_LOOP);
    if (!sound) state.SkipWithError("refused");
    return sound;
}

// Ten seconds of sound read in buffers of 8192 frames, as a voice reads them; the time per second
// of sound given (a read may give less than a buffer). A song that stops or ends first counts what
// it gave.
void BM_StreamSong(benchmark::State& state) {
    QuietOutput quiet;
    const vsm::SoundPtr sound = LoadedSong(state);
    if (!sound) return;
    const double frameBytes = 2.0 * sound->channels, wanted = 10.0 * sound->rate * frameBytes;
    std::vector<char> pcm(static_cast<size_t>(8192 * frameBytes));
    double perSecond = 0;
    for (auto _ : state) {
        vsm::SoundDecoder decoder(sound);
        double given = 0;
        const auto start = std::chrono::steady_clock::now();
        for (int idle = 0; given < wanted && idle < 1000;) {
            const int bytes = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
            given += bytes;
            idle = bytes > 0 ? 0 : idle + 1;
        }
        const double spent = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        perSecond = given > 0 ? spent / (given / (frameBytes * sound->rate)) : 0;
    }
    state.counters["ms_per_sound_s"] = perSecond * 1000;
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// The song read as a voice reads it, three times over: a read's cost is the least of its three (the
// same read does the same work; a time slice lost to another process is not the decoder's), and
// worst_read_ms the most of those.
void BM_FrameReads(benchmark::State& state) {
    QuietOutput quiet;
    const vsm::SoundPtr sound = LoadedSong(state);
    if (!sound) return;
    std::vector<char> pcm(static_cast<size_t>(8192 * 2 * sound->channels));
    std::vector<double> cost;
    double soundSeconds = 0;
    for (auto _ : state) {
        cost.clear();
        for (int run = 0; run < 3; run++) {
            vsm::SoundDecoder decoder(sound);
            double total = 0;
            soundSeconds = 0;
            // No more than a minute of the old decoder's reads, which could each take that long.
            for (size_t read = 0; read < 600 && total < 60; read++) {
                const double start = ThreadCpuSeconds();
                const int bytes = decoder.Read(pcm.data(), static_cast<int>(pcm.size()), true);
                const double spent = ThreadCpuSeconds() - start;
                total += spent;
                if (read == cost.size()) cost.push_back(spent);
                cost[read] = std::min(cost[read], spent);
                soundSeconds += static_cast<double>(bytes) / (2.0 * sound->channels * sound->rate);
                if (bytes == 0 && !decoder.Ok()) break;
            }
            if (total >= 60) break;
        }
    }
    double worst = 0, sum = 0;
    for (double c : cost) {
        worst = std::max(worst, c);
        sum += c;
    }
    state.counters["worst_read_ms"] = worst * 1000;
    state.counters["mean_read_ms"] = cost.empty() ? 0 : sum * 1000 / static_cast<double>(cost.size());
    state.counters["reads"] = static_cast<double>(cost.size());
    state.counters["sound_s"] = soundSeconds;
}

void Cases(benchmark::internal::Benchmark* b) {
    for (int song = 0; song < static_cast<int>(Songs().size()); song++)
        b->Args({song});
}

BENCHMARK(BM_FrameReads)->Apply(Cases)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_StreamSong)->Apply(Cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);
BENCHMARK(BM_OpenSong)->Apply(Cases)->Unit(benchmark::kMillisecond)->MinTime(0.2);

} // namespace

BENCHMARK_MAIN();
