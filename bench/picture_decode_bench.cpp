// Benchmark: decoding a player's picture whose data keeps the decoder busy far beyond its pixels,
// within the limits on its size (2048 a side, 3 840 000 pixels, a 64 MB file), beside the floor of
// an ordinary picture of the same size. Each hostile shape at about 1 MB and about 64 MB of file,
// and the worst shapes that the limits let through. Time is per decode, on one core; memory is the
// resident high-water mark (VmHWM, reset before each decode through /proc/self/clear_refs) above
// where the decode started, less the decoded pixels (4 bytes a pixel), with the allocator set as
// the real backend sets it. The file is in memory before the timing starts.
#include "BenchProcess.h"
#include "PictureFiles.h"

#include "platform/ImageCodec.h"

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using vsm::bench::ResetPeak;
using vsm::bench::StatusKB;

namespace t = vsm::tools;

constexpr size_t kMB = size_t(1) << 20;
constexpr int kW = 2048, kH = 1875; // the most pixels allowed, as wide as allowed

std::vector<uint8_t> Raw(const t::PngForm& form, bool noise) {
    return t::PngRawRows(form, [noise](int x, int y, int c) -> uint16_t {
        if (!noise) return static_cast<uint16_t>(c == 3 ? 0xFFFF : 0x3C3C + c * 0x3C3C);
        uint32_t v = static_cast<uint32_t>(x * 4 + c) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
        v ^= v >> 13;
        v *= 0x5bd1e995u;
        return static_cast<uint16_t>(v ^ (v >> 15));
    });
}

const t::PngForm kSmall{64, 48, 8, 6, false, {}, {}};
const t::PngForm kLarge{kW, kH, 8, 6, false, {}, {}};
const t::PngForm kLarge16{kW, kH, 16, 6, false, {}, {}};

// The most image data a PNG of the form may hold, frames included, as the decoder bounds it.
size_t PngCap(const t::PngForm& f) {
    const size_t raw = static_cast<size_t>(f.h) * (1 + static_cast<size_t>(f.w) * (f.depth / 8) * 4);
    return raw + raw / 4 + static_cast<size_t>(f.h) * 64 + (16 << 10);
}

// The progressive JPEG with its last scan repeated until the file is about `bytes`.
std::vector<uint8_t> RepeatedTo(const std::vector<uint8_t>& jpeg, size_t bytes) {
    const std::vector<uint8_t> once = t::RepeatLastScan(jpeg, 1);
    const size_t scan = once.size() - jpeg.size();
    return t::RepeatLastScan(jpeg, bytes > jpeg.size() ? (bytes - jpeg.size()) / scan : 0);
}

// The picture with its scans repeated up to the most read.
std::vector<uint8_t> RepeatedToMostScans(const std::vector<uint8_t>& jpeg) {
    return t::RepeatLastScan(jpeg, static_cast<size_t>(vsm::MAX_JPEG_SCANS - t::JpegScans(jpeg)));
}

std::vector<uint8_t> WithText(size_t bytes) {
    const std::vector<uint8_t> text = t::ZtxtOfLetters(7900000);
    std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks(bytes / (text.size() + 12),
                                                                     {"zTXt", text});
    return t::PngFile(kSmall, t::ZlibDeflate(Raw(kSmall, false)), chunks);
}

std::vector<uint8_t> Flooded(const t::PngForm& f, size_t streamBytes) {
    const std::vector<uint8_t> raw = Raw(f, false);
    const size_t rows = t::ZlibFloodThenDeflated(raw, 0).size();
    return t::PngFile(f, t::ZlibFloodThenDeflated(raw, (streamBytes - std::min(streamBytes, rows)) * 8 / 10),
                      {}, 1 << 20);
}

std::vector<uint8_t> ZerosAfterRows(const t::PngForm& f, size_t streamBytes) {
    return t::PngFile(f, t::ZlibRowsThenZeros(Raw(f, false), streamBytes), {}, 1 << 20);
}

// Unknown chunks of no data before the image data: 12 bytes each.
std::vector<uint8_t> ManyChunks(size_t bytes) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> chunks(bytes / 12, {"abCd", {}});
    return t::PngFile(kSmall, t::ZlibDeflate(Raw(kSmall, false)), chunks);
}

// Comment segments of no text after the start of image: 4 bytes each.
std::vector<uint8_t> ManyMarkers(size_t bytes) {
    const std::vector<uint8_t> jpeg = t::FlatJpeg(kW, kH, 0x3C78B4);
    std::vector<uint8_t> out(jpeg.begin(), jpeg.begin() + 2);
    for (size_t i = 0; i < bytes / 4; i++)
        out.insert(out.end(), {0xFF, 0xFE, 0x00, 0x02});
    out.insert(out.end(), jpeg.begin() + 2, jpeg.end());
    return out;
}

struct Shape {
    const char* name;
    std::function<std::vector<uint8_t>()> make;
};

const Shape kShapes[] = {
    // Floors: ordinary pictures of the most pixels.
    {"floor/png_flat", [] { return t::FlatPng(kW, kH, 0xFF3C78B4u); }},
    {"floor/png_noise", [] { return t::PngFile(kLarge, t::ZlibDeflate(Raw(kLarge, true)), {}, 1 << 20); }},
    {"floor/png_16bit_noise",
     [] { return t::PngFile(kLarge16, t::ZlibDeflate(Raw(kLarge16, true)), {}, 1 << 20); }},
    {"floor/jpeg_flat_progressive", [] { return t::FlatJpeg(kW, kH, 0x3C78B4, true); }},
    {"floor/jpeg_noise", [] { return t::NoiseJpeg(kW, kH); }},
    {"floor/jpeg_noise_progressive", [] { return t::NoiseJpeg(kW, kH, true); }},
    // Hostile shapes, about 1 MB and about 64 MB of file.
    {"1MB/jpeg_last_scan_repeated", [] { return RepeatedTo(t::FlatJpeg(kW, kH, 0x3C78B4, true), kMB); }},
    {"1MB/png_zeros_after_rows", [] { return ZerosAfterRows(kSmall, kMB); }},
    {"1MB/png_text_chunks", [] { return WithText(kMB); }},
    {"1MB/png_empty_block_flood", [] { return Flooded(kSmall, kMB); }},
    {"64MB/jpeg_last_scan_repeated",
     [] { return RepeatedTo(t::FlatJpeg(kW, kH, 0x3C78B4, true), 63 * kMB); }},
    {"64MB/png_zeros_after_rows", [] { return ZerosAfterRows(kSmall, 63 * kMB); }},
    {"64MB/png_text_chunks", [] { return WithText(63 * kMB); }},
    {"64MB/png_empty_block_flood", [] { return Flooded(kSmall, 63 * kMB); }},
    {"64MB/png_empty_chunks", [] { return ManyChunks(63 * kMB); }},
    {"64MB/jpeg_empty_comments", [] { return ManyMarkers(63 * kMB); }},
    // The worst that the limits let through: the most scans, of noise; the most image data a
    // 16-bit picture may hold, a flood of empty blocks or zeros after its rows.
    {"32MB/jpeg_noise_most_scans", [] { return RepeatedToMostScans(t::NoiseJpeg(kW, kH, true)); }},
    {"allowed/jpeg_noise_scans_to_size_cap",
     [] { return RepeatedTo(t::NoiseJpeg(kW, kH, true), vsm::MaxMultiScanJpegBytes(kW, kH) - 4096); }},
    {"allowed/jpeg_flat_most_scans", [] { return RepeatedToMostScans(t::FlatJpeg(kW, kH, 0x3C78B4, true)); }},
    {"allowed/png_16bit_flood_to_cap", [] { return Flooded(kLarge16, PngCap(kLarge16) - (2 << 20)); }},
    {"allowed/png_16bit_zeros_after_rows_to_cap",
     [] { return ZerosAfterRows(kLarge16, PngCap(kLarge16) - (2 << 20)); }},
};

const std::vector<uint8_t>& Bytes(int index) {
    static std::map<int, std::vector<uint8_t>> made;
    auto found = made.find(index);
    if (found == made.end()) found = made.emplace(index, kShapes[index].make()).first;
    return found->second;
}

void BM_DecodePicture(benchmark::State& state) {
    mallopt(M_MMAP_THRESHOLD, 128 * 1024);
    mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024);
    const int index = static_cast<int>(state.range(0));
    const std::vector<uint8_t>& bytes = Bytes(index);
    state.SetLabel(kShapes[index].name);
    double peakMB = 0, pixelsMB = 0;
    vsm::PictureFault fault = vsm::PictureFault::None;
    for (auto _ : state) {
        if (!ResetPeak()) {
            state.SkipWithError("/proc/self/clear_refs cannot be written");
            break;
        }
        const long before = StatusKB("VmRSS");
        {
            vsm::DecodedPicture d = vsm::DecodePicture(bytes.data(), bytes.size());
            fault = d.fault;
            if (d.pixmap) pixelsMB = static_cast<double>(d.pixmap->pixels.size()) * 4 / kMB;
            benchmark::DoNotOptimize(d.pixmap.get());
        }
        peakMB = std::max(peakMB, static_cast<double>(StatusKB("VmHWM") - before) / 1024.0);
    }
    state.counters["peak_MB"] = peakMB;
    state.counters["above_pixels_MB"] = peakMB - pixelsMB;
    state.counters["fault"] = static_cast<double>(fault);
    state.counters["file_MB"] = static_cast<double>(bytes.size()) / kMB;
}
BENCHMARK(BM_DecodePicture)
    ->DenseRange(0, static_cast<int>(std::size(kShapes)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.2);

} // namespace

BENCHMARK_MAIN();
