// A picture's data beyond its size: within the limits on its size, a picture whose data would keep
// the decoder busy far longer than its pixels need (a scan repeated without end, a flood of empty
// blocks, a stream that goes on inflating) is refused, what follows its last row is never read, and
// its text is never inflated; every ordinary stored form still decodes to the same pixels.
#include "platform/Graphics.h"
#include "platform/ImageCodec.h"

#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vsm {
namespace {

using tools::PngForm;
using tools::PngSample;

// A sample that differs from pixel to pixel, so that a row or pass put in the wrong place shows.
uint16_t Varied(int x, int y, int c, int depth) {
    const unsigned max = (1u << depth) - 1;
    const unsigned v =
        (static_cast<unsigned>(x) * 7 + static_cast<unsigned>(y) * 13 + static_cast<unsigned>(c) * 29) %
        (max + 1);
    return static_cast<uint16_t>(depth == 16 ? (v & 0xFF) * 257 : v); // both bytes alike at 16 bits
}

// The 0xAARRGGBB a pixel of the form decodes to.
uint32_t Expected(const PngForm& f, const PngSample& s, int x, int y) {
    auto eight = [&](int c) {
        const unsigned v = s(x, y, c);
        return f.depth == 16 ? v >> 8 : v * 255 / ((1u << f.depth) - 1);
    };
    unsigned r = 0, g = 0, b = 0, a = 255;
    switch (f.colorType) {
    case 0:
        r = g = b = eight(0);
        break;
    case 2:
        r = eight(0), g = eight(1), b = eight(2);
        break;
    case 3: {
        const unsigned i = s(x, y, 0);
        r = f.palette[i * 3], g = f.palette[i * 3 + 1], b = f.palette[i * 3 + 2];
        if (i < f.transparency.size()) a = f.transparency[i];
        break;
    }
    case 4:
        r = g = b = eight(0), a = eight(1);
        break;
    default:
        r = eight(0), g = eight(1), b = eight(2), a = eight(3);
        break;
    }
    return a << 24 | r << 16 | g << 8 | b;
}

std::vector<uint8_t> Palette(int entries) {
    std::vector<uint8_t> p;
    for (int i = 0; i < entries; i++)
        p.insert(p.end(), {static_cast<uint8_t>(i * 16), static_cast<uint8_t>(255 - i * 8),
                           static_cast<uint8_t>(i * 5)});
    return p;
}

TEST(PictureData, EveryStoredFormDecodesToItsPixels) {
    struct Case {
        const char* name;
        PngForm form;
        int chunkBytes; // IDAT chunks of at most this much
        bool stored;    // in stored blocks, as a store-only encoder writes
    };
    const Case cases[] = {
        {"RGBA", {37, 23, 8, 6, false, {}, {}}, 65536, false},
        {"RGBA interlaced", {37, 23, 8, 6, true, {}, {}}, 65536, false},
        {"RGB 16-bit interlaced", {19, 11, 16, 2, true, {}, {}}, 65536, false},
        {"palette with transparency", {33, 9, 8, 3, false, Palette(16), {0, 128, 255, 7}}, 65536, false},
        {"palette of 4 bits, interlaced", {9, 17, 4, 3, true, Palette(16), {}}, 65536, false},
        {"grey and alpha", {21, 5, 8, 4, false, {}, {}}, 65536, false},
        {"grey of 1 bit, interlaced", {13, 13, 1, 0, true, {}, {}}, 65536, false},
        {"a 1x1 interlaced (passes left empty)", {1, 1, 8, 6, true, {}, {}}, 65536, false},
        {"RGBA in stored blocks", {64, 48, 8, 6, false, {}, {}}, 65536, true},
        {"RGBA in IDAT chunks of 16 bytes", {64, 48, 8, 6, false, {}, {}}, 16, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int depth = c.form.colorType == 3 ? 4 : c.form.depth; // palette indices stay within 16
        const PngSample sample = [depth](int x, int y, int ch) { return Varied(x, y, ch, depth); };
        const std::vector<uint8_t> raw = tools::PngRawRows(c.form, sample);
        const std::vector<uint8_t> file =
            tools::PngFile(c.form, c.stored ? tools::ZlibFloodThenStored(raw, 0) : tools::ZlibDeflate(raw),
                           {}, static_cast<size_t>(c.chunkBytes));
        const DecodedPicture d = DecodePicture(file.data(), file.size());
        ASSERT_EQ(d.fault, PictureFault::None);
        ASSERT_TRUE(d.pixmap);
        ASSERT_EQ(d.pixmap->width, c.form.w);
        ASSERT_EQ(d.pixmap->height, c.form.h);
        int wrong = 0;
        for (int y = 0; y < c.form.h; y++)
            for (int x = 0; x < c.form.w; x++)
                if (d.pixmap->pixels[static_cast<size_t>(y) * c.form.w + x] !=
                        Expected(c.form, sample, x, y) &&
                    wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << "," << y;
        EXPECT_EQ(wrong, 0);
    }
}

// A PNG as libpng writes it, with its own filters and compression, of 0xAARRGGBB pixels: 8-bit RGB,
// or RGBA with `alpha`. Empty when libpng fails.
std::vector<uint8_t> LibpngFile(int w, int h, bool alpha, bool interlaced,
                                const std::vector<uint32_t>& argb) {
    const int channels = alpha ? 4 : 3;
    std::vector<uint8_t> samples(static_cast<size_t>(w) * h * channels);
    for (size_t i = 0; i < argb.size(); i++)
        for (int c = 0; c < channels; c++)
            samples[i * channels + c] = static_cast<uint8_t>(argb[i] >> (c == 3 ? 24 : 16 - 8 * c));
    std::vector<png_bytep> rows(static_cast<size_t>(h));
    for (int y = 0; y < h; y++)
        rows[static_cast<size_t>(y)] = samples.data() + static_cast<size_t>(y) * w * channels;
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(
        png, &out,
        [](png_structp p, png_bytep data, png_size_t size) {
            auto* to = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
            to->insert(to->end(), data, data + size);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(w), static_cast<png_uint_32>(h), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows.data()); // every pass of an interlaced picture
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// A picture as large as a photograph takes many reads of its data, so the decoder's stop after the
// last row is reached while passes are still being read: every pass must be in, the seventh (every
// odd row) above all, and only then may reading stop. Gradients and noise, so that a pixel from the
// wrong pass or row shows.
TEST(PictureData, ALargeInterlacedPictureDecodesWhole) {
    const int w = 640, h = 480;
    std::vector<uint32_t> argb(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t noise = static_cast<uint32_t>(x) * 2654435761u ^ static_cast<uint32_t>(y) * 40503u;
            noise ^= noise >> 13;
            noise *= 0x5bd1e995u;
            noise ^= noise >> 15;
            argb[static_cast<size_t>(y) * w + x] = (128 + (noise >> 25)) << 24 |
                                                   uint32_t(x * 255 / (w - 1)) << 16 |
                                                   uint32_t(y * 255 / (h - 1)) << 8 | (noise & 0xFF);
        }
    struct Case {
        const char* name;
        bool alpha, interlaced;
    };
    const Case cases[] = {
        {"RGBA, interlaced", true, true},
        {"RGB, interlaced", false, true},
        {"RGBA, not interlaced", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = LibpngFile(w, h, c.alpha, c.interlaced, argb);
        ASSERT_FALSE(file.empty());
        ASSERT_EQ(file[28], c.interlaced ? 1 : 0); // the header's interlace method
        const DecodedPicture d = DecodePicture(file.data(), file.size());
        ASSERT_EQ(d.fault, PictureFault::None);
        ASSERT_TRUE(d.pixmap);
        ASSERT_EQ(d.pixmap->width, w);
        ASSERT_EQ(d.pixmap->height, h);
        int wrong = 0;
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) {
                const size_t i = static_cast<size_t>(y) * w + x;
                const uint32_t want = c.alpha ? argb[i] : argb[i] | 0xFF000000u;
                if (d.pixmap->pixels[i] != want && wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel at " << x << "," << y << ": " << std::hex
                                  << d.pixmap->pixels[i] << " for " << want;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// The offset of the n-th chunk of the type (0 the first); npos when there is none.
size_t FindChunk(const std::vector<uint8_t>& png, const char* type, int n) {
    for (size_t at = 8; at + 12 <= png.size();) {
        const size_t length =
            size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3];
        if (std::memcmp(&png[at + 4], type, 4) == 0 && n-- == 0) return at;
        at += 12 + length;
    }
    return std::string::npos;
}

// The bytes of a PNG's IDAT chunks, their frames counted.
size_t IdatBytes(const std::vector<uint8_t>& png) {
    size_t total = 0;
    for (int n = 0;; n++) {
        const size_t at = FindChunk(png, "IDAT", n);
        if (at == std::string::npos) return total;
        total +=
            12 + (size_t(png[at]) << 24 | size_t(png[at + 1]) << 16 | size_t(png[at + 2]) << 8 | png[at + 3]);
    }
}

// The rows in stored blocks after as many empty blocks as bring the image data to the allowance:
// the most that keeps within it, or with `over` the fewest that go past it (each block is ten
// bits, so the two lie a byte or two apart).
std::vector<uint8_t> PaddedToAllowance(const PngForm& form, const std::vector<uint8_t>& raw, size_t allowance,
                                       bool over) {
    auto file = [&](uint64_t blocks) {
        return tools::PngFile(form, tools::ZlibFloodThenStored(raw, blocks));
    };
    uint64_t within = 0, beyond = allowance * 8; // the first within it, the second past it
    while (beyond - within > 1) {
        const uint64_t mid = (within + beyond) / 2;
        (IdatBytes(file(mid)) <= allowance ? within : beyond) = mid;
    }
    return file(over ? beyond : within);
}

TEST(PictureData, DataFarBeyondWhatThePixelsNeedIsRefusedAndWhatFollowsTheLastRowIsNotRead) {
    const PngForm rgba{64, 48, 8, 6, false, {}, {}};
    const PngSample flat = [](int, int, int c) { return static_cast<uint16_t>(c == 3 ? 255 : 60 + c * 60); };
    const std::vector<uint8_t> raw = tools::PngRawRows(rgba, flat);

    // How much image data the rows may take, frames counted: a quarter more than the rows, 64 bytes
    // a row and 16 kB besides. 64 x 48 RGBA is 48 rows of 257 bytes (12336); interlaced, 90 rows
    // over the seven passes, 12378 bytes in all.
    const size_t allowance = 12336 + 3084 + 48 * 64 + 16384;           // 34876
    const size_t interlacedAllowance = 12378 + 3094 + 90 * 64 + 16384; // 37616
    PngForm interlaced = rgba;
    interlaced.interlaced = true;
    const std::vector<uint8_t> interlacedRaw = tools::PngRawRows(interlaced, flat);
    ASSERT_EQ(raw.size(), 12336u);
    ASSERT_EQ(interlacedRaw.size(), 12378u);
    const std::vector<uint8_t> atAllowance = PaddedToAllowance(rgba, raw, allowance, false);
    const std::vector<uint8_t> pastAllowance = PaddedToAllowance(rgba, raw, allowance, true);
    const std::vector<uint8_t> interlacedAtAllowance =
        PaddedToAllowance(interlaced, interlacedRaw, interlacedAllowance, false);
    const std::vector<uint8_t> interlacedPastAllowance =
        PaddedToAllowance(interlaced, interlacedRaw, interlacedAllowance, true);
    EXPECT_GE(IdatBytes(atAllowance), allowance - 2);
    EXPECT_LE(IdatBytes(pastAllowance), allowance + 2);
    EXPECT_GE(IdatBytes(interlacedAtAllowance), interlacedAllowance - 2);
    EXPECT_LE(IdatBytes(interlacedPastAllowance), interlacedAllowance + 2);

    // The rows in one IDAT chunk, then the stream going on in a second one whose checksum is wrong:
    // a decoder that reads on past the rows finds the damage.
    size_t rowsEnd = 0;
    const std::vector<uint8_t> goingOn = tools::ZlibDeflate(raw, 1 << 20, &rowsEnd);
    std::vector<uint8_t> brokenAfterRows = tools::PngFile(rgba, goingOn, {}, rowsEnd);
    const size_t second = FindChunk(brokenAfterRows, "IDAT", 1);
    ASSERT_NE(second, std::string::npos);
    brokenAfterRows[FindChunk(brokenAfterRows, "IEND", 0) - 1] ^= 0xFF; // the last byte of its checksum

    std::vector<std::pair<std::string, std::vector<uint8_t>>> emptyChunks(8000, {"IDAT", {}});
    const std::vector<uint8_t> progressive = tools::FlatJpeg(64, 64, 0x3C78B4, true);
    ASSERT_EQ(tools::JpegScans(progressive), 10);
    const int toLimit = MAX_JPEG_SCANS - 10;
    // Bytes after the end of the picture, taking the file one byte past what a picture of many
    // scans may take.
    auto padded = [](std::vector<uint8_t> jpeg) {
        jpeg.resize(MaxMultiScanJpegBytes(64, 64) + 1, 0);
        return jpeg;
    };

    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        PictureFault fault;
    };
    const Case cases[] = {
        {"jpeg, progressive, its last scan repeated up to the most scans read",
         tools::RepeatLastScan(progressive, toLimit), PictureFault::None},
        {"jpeg, progressive, one scan more than the most read",
         tools::RepeatLastScan(progressive, toLimit + 1), PictureFault::TooMuchData},
        {"jpeg, progressive, its last scan repeated 5000 times", tools::RepeatLastScan(progressive, 5000),
         PictureFault::TooMuchData},
        {"jpeg, progressive, larger than a picture of many scans may be", padded(progressive),
         PictureFault::TooMuchData},
        {"jpeg, baseline (one scan), as large", padded(tools::FlatJpeg(64, 64, 0x3C78B4)),
         PictureFault::None},
        {"png whose stream goes on with 64 MB of zeros after its rows",
         tools::PngFile(rgba, tools::ZlibDeflate(raw, 64 << 20)), PictureFault::TooMuchData},
        {"png whose rows follow a flood of 100000 empty blocks",
         tools::PngFile(rgba, tools::ZlibFloodThenStored(raw, 100000)), PictureFault::TooMuchData},
        {"png whose rows follow 8000 empty IDAT chunks",
         tools::PngFile(rgba, tools::ZlibDeflate(raw), emptyChunks), PictureFault::TooMuchData},
        {"png whose stream goes on after its rows into a damaged chunk", brokenAfterRows, PictureFault::None},
        {"png whose rows follow empty blocks up to the most image data allowed", atAllowance,
         PictureFault::None},
        {"png whose rows follow empty blocks just past the most image data allowed", pastAllowance,
         PictureFault::TooMuchData},
        {"png, interlaced, up to the most image data allowed", interlacedAtAllowance, PictureFault::None},
        {"png, interlaced, just past the most image data allowed", interlacedPastAllowance,
         PictureFault::TooMuchData},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture d = DecodePicture(c.file.data(), c.file.size());
        EXPECT_EQ(d.fault, c.fault);
        EXPECT_EQ(d.pixmap != nullptr, c.fault == PictureFault::None);
        if (d.pixmap) {
            const uint32_t px = d.pixmap->pixels.back();
            const bool jpeg = c.name[0] == 'j';
            const uint32_t want = jpeg ? 0xFF3C78B4u : Expected(rgba, flat, 63, 47);
            for (int shift : {0, 8, 16})
                EXPECT_NEAR(int(px >> shift & 0xFF), int(want >> shift & 0xFF), jpeg ? 3 : 0);
        } else {
            EXPECT_EQ(PictureFaultLine("p.png", d), "image not loaded: p.png (" +
                                                        std::to_string(d.declaredWidth) + " x " +
                                                        std::to_string(d.declaredHeight) +
                                                        " pixels) holds far more data than its pixels need");
        }
    }
}

// The resident memory's high-water mark in kB, reset first when `reset`; -1 when it cannot be.
long HighWaterKB(bool reset) {
    if (reset) {
        std::ofstream clear("/proc/self/clear_refs");
        clear << "5";
        if (!clear.flush()) return -1;
    }
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

// Text is skipped, never inflated and kept: 16 chunks of 7.5 MB of text each (a few kB in the
// file) would otherwise hold 120 MB while the picture decodes; a thousand of them, 7.5 GB.
TEST(PictureData, TextIsNeverInflated) {
    const PngForm rgba{64, 64, 8, 6, false, {}, {}};
    const PngSample flat = [](int, int, int) { return uint16_t(200); };
    const std::vector<std::pair<std::string, std::vector<uint8_t>>> text(
        16, {"zTXt", tools::ZtxtOfLetters(7500000)});
    const std::vector<uint8_t> file =
        tools::PngFile(rgba, tools::ZlibDeflate(tools::PngRawRows(rgba, flat)), text);
    ASSERT_LT(file.size(), 200000u);
    if (HighWaterKB(true) < 0) GTEST_SKIP() << "the high-water mark cannot be reset here";
    const long before = HighWaterKB(false);
    const DecodedPicture d = DecodePicture(file.data(), file.size());
    const long grown = HighWaterKB(false) - before;
    ASSERT_EQ(d.fault, PictureFault::None);
    EXPECT_EQ(d.pixmap->pixels.back(), 0xC8C8C8C8u);
    // Far less than two chunks' text: whatever the allocator keeps, the text was not held.
    EXPECT_LT(grown, 15000) << grown << " kB";
}

} // namespace
} // namespace vsm
