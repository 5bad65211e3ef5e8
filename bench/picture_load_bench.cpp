// Benchmark: loading one picture a player may bring (a custom background or puzzle picture) as a
// level loads its background, and the memory the load takes at its peak above where it started,
// beside the floor: a tiny picture. The peak is the resident memory's high-water mark (VmHWM),
// reset before each load through /proc/self/clear_refs; the allocator is set as the real backend
// sets it (big blocks served and given back by the system).
#include "BenchProcess.h"
#include "PictureFiles.h"

#include "platform/Graphics.h"
#include "platform/Headless.h"

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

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

using vsm::tools::DeclareJpegSize;
using vsm::tools::FlatJpeg;
using vsm::tools::FlatPng;

struct Picture {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
};

std::vector<uint8_t> Declaring(std::vector<uint8_t> jpeg, int w, int h) {
    DeclareJpegSize(jpeg, w, h);
    return jpeg;
}

const Picture kPictures[] = {
    {"tiny_16x16_png", [] { return FlatPng(16, 16, 0xFF3C78B4u); }},
    {"png_declaring_16000x16000_cut", [] { return FlatPng(16000, 16000, 0xFF3C78B4u, 1); }},
    {"png_16384x16384_one_colour", [] { return FlatPng(16384, 16384, 0xFF3C78B4u); }},
    {"jpeg_declaring_16000x16000", [] { return Declaring(FlatJpeg(16, 16, 0x3C78B4), 16000, 16000); }},
    {"progressive_jpeg_declaring_16000x16000",
     [] { return Declaring(FlatJpeg(16, 16, 0x3C78B4, true), 16000, 16000); }},
    {"png_2048x1875_one_colour", [] { return FlatPng(2048, 1875, 0xFF3C78B4u); }},
    {"jpeg_2048x1875_one_colour", [] { return FlatJpeg(2048, 1875, 0x3C78B4); }},
    {"png_2048x1876_one_colour", [] { return FlatPng(2048, 1876, 0xFF3C78B4u); }},
};

// The picture's file, made once a run in a folder of the run's own.
const std::string& PictureFile(int index) {
    static const std::string dir = [] {
        const std::string d =
            (std::filesystem::temp_directory_path() / ("vsm-picture-bench-" + std::to_string(getpid())))
                .string();
        std::filesystem::create_directories(d);
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(std::filesystem::temp_directory_path() /
                                            ("vsm-picture-bench-" + std::to_string(getpid())),
                                        ignored);
        });
        return d;
    }();
    static std::vector<std::string> paths(std::size(kPictures));
    std::string& path = paths[static_cast<size_t>(index)];
    if (path.empty()) {
        path = dir + "/" + kPictures[index].name +
               (std::string(kPictures[index].name).find("jpeg") != std::string::npos ? ".jpg" : ".png");
        vsm::tools::WritePictureFile(path, kPictures[index].make());
    }
    return path;
}

// A field of /proc/self/status in kB.
void BM_LoadPicture(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
    vsm::UseHeadlessBackend();
    const int index = static_cast<int>(state.range(0));
    const std::string& path = PictureFile(index);
    state.SetLabel(kPictures[index].name);
    double peakMB = 0;
    int loaded = 0;
    QuietOutput quiet;
    for (auto _ : state) {
        if (!ResetPeak()) {
            state.SkipWithError("/proc/self/clear_refs cannot be written");
            break;
        }
        const long before = StatusKB("VmRSS");
        {
            vsm::ImagePtr image = vsm::LoadImage(path);
            loaded = image ? 1 : 0;
            benchmark::DoNotOptimize(image.get());
        }
        peakMB = std::max(peakMB, static_cast<double>(StatusKB("VmHWM") - before) / 1024.0);
    }
    state.counters["peak_MB"] = peakMB;
    state.counters["loaded"] = loaded;
    state.counters["file_KB"] = static_cast<double>(std::filesystem::file_size(path)) / 1024.0;
}
BENCHMARK(BM_LoadPicture)
    ->DenseRange(0, static_cast<int>(std::size(kPictures)) - 1)
    ->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
