// Pixmaps and images: PNG and JPEG decoding, masking, animation strips, windows, resizing.
#include "platform/Files.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"

#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <utility>
#include <jpeglib.h>

namespace vsm {
namespace {

// A w x h pixmap whose pixel (x, y) is fn(x, y).
template <typename Fn> PixmapPtr Make(int w, int h, Fn fn, bool alpha = true) {
    // Rows are filled from the top, and fn is called once for each pixel. The value it returns is
    // stored as alpha, red, green and blue from the high byte down.
    PixmapPtr p = CreatePixmap(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            WritePixel(p, x, y, fn(x, y));
    // The flag is set apart from the pixels and changes none of them. A caller that passes false
    // therefore puts 0xFF in the top byte itself, as every such caller here does.
    p->hasAlpha = alpha;
    return p;
}

// An 8-bit RGB JPEG of the pixmap at the highest quality.
std::vector<uint8_t> EncodeJpeg(const PixmapPtr& p) {
    jpeg_compress_struct c{};
    jpeg_error_mgr err{};
    // The error manager has to be in place before the compressor is created, since creation can
    // already report an error through it. It must also outlive the compressor, so both are locals
    // of this function.
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long size = 0;
    // With a null buffer and size 0, libjpeg allocates the output itself and enlarges it as
    // needed. The caller then owns it, which is why it is freed at the end.
    jpeg_mem_dest(&c, &out, &size);
    c.image_width = static_cast<JDIMENSION>(p->width);
    c.image_height = static_cast<JDIMENSION>(p->height);
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    // The defaults are chosen from the input colour space, so that must be set first. The quality
    // comes after them, because the defaults would overwrite it.
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 100, TRUE);
    jpeg_start_compress(&c, TRUE);
    // One row buffer serves the whole picture: three bytes a pixel, without padding. The size is
    // computed as size_t, so the product is not an int multiplication.
    std::vector<uint8_t> row(size_t(p->width) * 3);
    for (int y = 0; y < p->height; y++) {
        for (int x = 0; x < p->width; x++) {
            uint32_t px = ReadPixel(p, x, y);
            // The shifts take red, green and blue in the order JCS_RGB wants and drop the alpha.
            // For example, 0xFFC83214 becomes C8, 32, 14.
            row[size_t(x) * 3] = uint8_t(px >> 16);
            row[size_t(x) * 3 + 1] = uint8_t(px >> 8);
            row[size_t(x) * 3 + 2] = uint8_t(px);
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&c, &r, 1);
    }
    // Finishing flushes the last data and sets out and size to their final values, so the bytes
    // may be copied only after it. Destroying the compressor does not free the memory buffer.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    std::vector<uint8_t> bytes(out, out + size);
    std::free(out);
    return bytes;
}

TEST(Pixmap, PngRoundTripKeepsEveryPixelAndAlpha) {
    std::string dir = test::ScratchDir("pixmap");
    // Alpha runs from 0 to 160 across, and the colour is kept even where alpha is 0. A format step
    // that multiplied colour by alpha would lose it. Pixel (4, 2) is 0xA0B4AB06: alpha 160, red
    // 180, green 0xAB, blue 6.
    PixmapPtr p = Make(5, 3, [](int x, int y) {
        return uint32_t(x * 40) << 24 | uint32_t(y * 90) << 16 | 0x00AB00u | uint32_t(x + y);
    });
    ASSERT_TRUE(SavePixmapPNG(p, dir + "/p.png"));
    // The file was saved under a forward slash, so the loader must take the backslash as a
    // separator to find it.
    PixmapPtr q = LoadPixmap(dir + "\\p.png");
    ASSERT_TRUE(q);
    EXPECT_EQ(q->width, 5);
    EXPECT_EQ(q->height, 3);
    EXPECT_EQ(q->pixels, p->pixels);
    EXPECT_TRUE(q->hasAlpha);

    StreamPtr s = ReadFile(dir + "/p.png");
    ASSERT_TRUE(s);
    PixmapPtr fromStream = LoadPixmapFromStream(*s);
    ASSERT_TRUE(fromStream);
    EXPECT_EQ(fromStream->pixels, p->pixels);
}

TEST(Pixmap, JpegDecodesOpaqueWithCloseColours) {
    // Two flat halves meet between columns 7 and 8. JPEG may store colour at a lower resolution
    // than brightness and so blend it across that edge; the points checked below stay at least
    // five columns from it.
    PixmapPtr p = Make(
        16, 16, [](int x, int) { return x < 8 ? 0xFFC83214u : 0xFF1E64DCu; }, false);
    std::vector<uint8_t> jpeg = EncodeJpeg(p);
    PixmapPtr q = LoadPixmapFromMemory(jpeg.data(), jpeg.size());
    ASSERT_TRUE(q);
    EXPECT_FALSE(q->hasAlpha);
    ASSERT_EQ(q->width, 16);
    ASSERT_EQ(q->height, 16);
    for (auto [x, y] : {std::pair{1, 1}, {2, 13}, {13, 2}, {14, 14}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        uint32_t want = ReadPixel(p, x, y), got = ReadPixel(q, x, y);
        EXPECT_EQ(got >> 24, 0xFFu);
        // JPEG is lossy even at quality 100, so each colour channel may be off by up to 6. The
        // alpha is made by the decoder and must be exactly 0xFF.
        for (int shift : {16, 8, 0})
            EXPECT_NEAR(int((got >> shift) & 0xFF), int((want >> shift) & 0xFF), 6);
    }
}

TEST(Pixmap, DamagedOrUnknownDataGivesNull) {
    std::string dir = test::ScratchDir("pixmap");
    PixmapPtr p = Make(4, 4, [](int, int) { return 0xFF102030u; });
    ASSERT_TRUE(SavePixmapPNG(p, dir + "/ok.png"));
    StreamPtr s = ReadFile(dir + "/ok.png");
    std::vector<uint8_t> png = ReadAll(*s);
    std::vector<uint8_t> jpeg = EncodeJpeg(p);
    // The cuts end at different depths. Eight bytes of a PNG are just its signature. Twenty bytes
    // of this JPEG are the start marker (2) and the JFIF segment (18), so no picture size has been
    // given yet. The empty case passes size 0 with a data pointer that may be null.
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"text", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'}},
        {"png cut in half", std::vector<uint8_t>(png.begin(), png.begin() + png.size() / 2)},
        {"png header only", std::vector<uint8_t>(png.begin(), png.begin() + 8)},
        {"jpeg cut short", std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(LoadPixmapFromMemory(c.bytes.data(), c.bytes.size()));
    }
    EXPECT_FALSE(LoadPixmap(dir + "/missing.png"));
    EXPECT_FALSE(LoadImage(dir + "/missing.png"));
}

TEST(Pixmap, PixelAccessWindowsAndResize) {
    PixmapPtr p = Make(4, 3, [](int x, int y) { return 0xFF000000u | uint32_t(y * 4 + x); });
    // The low byte is y * 4 + x, so (3, 2) holds 2 * 4 + 3 = 11, or 0x0B. Reads outside the
    // picture give 0, which no pixel inside can be, since each has alpha 0xFF.
    EXPECT_EQ(ReadPixel(p, 3, 2), 0xFF00000Bu);
    EXPECT_EQ(ReadPixel(p, 4, 0), 0u);
    EXPECT_EQ(ReadPixel(p, -1, 0), 0u);
    WritePixel(p, 9, 9, 1); // ignored
    EXPECT_EQ(PixmapWidth(nullptr), 0);

    PixmapPtr w = PixmapWindow(p, 2, 1, 10, 10); // clipped to 2 x 2
    ASSERT_TRUE(w);
    EXPECT_EQ(w->width, 2);
    EXPECT_EQ(w->height, 2);
    // The window's (0, 0) is the source's (2, 1), value 1 * 4 + 2 = 6, and its (1, 1) is the
    // source's (3, 2), value 11.
    EXPECT_EQ(ReadPixel(w, 0, 0), 0xFF000006u);
    EXPECT_EQ(ReadPixel(w, 1, 1), 0xFF00000Bu);
    // Clipping that leaves nothing gives null, not an empty pixmap: x = 4 is one past the last
    // column, and a width of 0 covers no pixel.
    EXPECT_FALSE(PixmapWindow(p, 4, 0, 1, 1));
    EXPECT_FALSE(PixmapWindow(p, 0, 0, 0, 1));

    PixmapPtr same = ResizePixmap(p, 4, 3);
    ASSERT_TRUE(same);
    EXPECT_EQ(same->pixels, p->pixels);
    // Blending equal pixels must give the same pixel back, alpha included. Any mixing with zeros
    // from beyond the edge would show as a changed value in the border pixels.
    PixmapPtr flat = Make(2, 2, [](int, int) { return 0x80FF4000u; });
    PixmapPtr big = ResizePixmap(flat, 7, 5);
    ASSERT_TRUE(big);
    for (uint32_t px : big->pixels)
        EXPECT_EQ(px, 0x80FF4000u);
    EXPECT_FALSE(ResizePixmap(p, 0, 5));

    PixmapPtr copy = CopyPixmap(p);
    // The copy has its own pixels: writing to it must leave the source's first pixel as it was.
    WritePixel(copy, 0, 0, 0);
    EXPECT_EQ(ReadPixel(p, 0, 0), 0xFF000000u);
}

// A pixmap kept encoded holds its file, not its pixels, and reads through every pixmap function
// as the same file loaded plainly: as images (masked or not, whole or cut), windows, sizes, copies
// and saves, staying encoded; pixel reads and writes and drawing decode it for good.
TEST(Pixmap, KeptEncodedItReadsEverywhereAsTheFileLoadedPlainly) {
    HeadlessBackendControl& control = UseHeadlessBackend();
    // The mask colour is global and is applied as an image is loaded, so it must be set before the
    // first read below.
    SetMaskColor(0, 0, 0);
    std::string dir = test::ScratchDir("pixmap-encoded");
    // Black (the mask colour) on the left column of each 2 x 2 cell: masking shows in the images.
    auto pattern = [](int x, int y) {
        // The odd columns stay clear of the mask colour: the blue value runs from 40 at (1, 0) to
        // 5 * 40 + 3 * 9 = 227 at (5, 3), so it fits its byte and is never 0.
        return x % 2 == 0 ? 0xFF000000u : 0xFF000000u | uint32_t(x * 40 + y * 9);
    };
    ASSERT_TRUE(SavePixmapPNG(Make(6, 4, pattern, false), dir + "/opaque.png"));
    ASSERT_TRUE(SavePixmapPNG(Make(6, 4, [](int x, int y) { return uint32_t(x * 40) << 24 | uint32_t(y); }),
                              dir + "/alpha.png"));
    // The JPEG's pixels differ slightly from the pattern, so the checks below compare with the
    // same file loaded plainly and not with the pattern.
    const std::vector<uint8_t> jpeg = EncodeJpeg(Make(6, 4, pattern, false));
    FILE* f = std::fopen((dir + "/opaque.jpg").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(jpeg.data(), 1, jpeg.size(), f);
    std::fclose(f);

    using Read = std::function<std::vector<uint32_t>(const PixmapPtr&)>;
    auto frames = [](const ImagePtr& image) {
        // The frames are joined in order, so one vector comparison covers a single image and a
        // strip alike.
        std::vector<uint32_t> all;
        for (int i = 0; i < ImageFrames(image); i++)
            all.insert(all.end(), image->frames[static_cast<size_t>(i)]->pixels.begin(),
                       image->frames[static_cast<size_t>(i)]->pixels.end());
        return all;
    };
    // Each entry turns a pixmap into a list of pixels, so that one loop can run it on the plain
    // and the kept pixmap and compare. The 6 x 4 picture holds six 2 x 2 cells, numbered from 0,
    // and the strip entry takes four of them starting at 1.
    const std::pair<const char*, Read> reads[] = {
        {"image, masked", [&](const PixmapPtr& p) { return frames(LoadImage(p)); }},
        {"image, unmasked", [&](const PixmapPtr& p) { return frames(LoadImage(p, FILTEREDIMAGE)); }},
        {"cells 1 to 4, masked", [&](const PixmapPtr& p) { return frames(LoadAnimImage(p, 2, 2, 1, 4)); }},
        {"window", [](const PixmapPtr& p) { return PixmapWindow(p, 1, 1, 4, 2)->pixels; }},
        {"resized", [](const PixmapPtr& p) { return ResizePixmap(p, 5, 7)->pixels; }},
        {"copy's pixel",
         [](const PixmapPtr& p) { return std::vector<uint32_t>{ReadPixel(CopyPixmap(p), 3, 2)}; }},
        {"saved",
         [&](const PixmapPtr& p) {
             EXPECT_TRUE(SavePixmapPNG(p, dir + "/saved.png"));
             return LoadPixmap(dir + "/saved.png")->pixels;
         }},
    };
    for (const char* file : {"opaque.png", "alpha.png", "opaque.jpg"}) {
        SCOPED_TRACE(file);
        const PixmapPtr plain = LoadPixmap(dir + "/" + file);
        const PixmapPtr kept = LoadPixmapEncoded(dir + "/" + file);
        // A set file together with empty pixels marks the encoded state. Size and alpha must be
        // known all the same, without the pixels being held.
        ASSERT_TRUE(plain && kept && kept->file);
        EXPECT_TRUE(kept->pixels.empty());
        EXPECT_EQ(kept->width, 6);
        EXPECT_EQ(kept->height, 4);
        EXPECT_EQ(kept->hasAlpha, plain->hasAlpha);
        for (const auto& [what, read] : reads) {
            SCOPED_TRACE(what);
            const std::vector<uint32_t> expected = read(plain);
            // Two empty lists would compare equal, so the plain result must hold something before
            // the comparison means anything.
            ASSERT_FALSE(expected.empty());
            EXPECT_EQ(read(kept), expected);
            EXPECT_TRUE(kept->file && kept->pixels.empty()) << "made into something else, it stays encoded";
        }

        // Reading a pixel decodes the pixmap for good and drops its file, so this check and the
        // two after it each load a fresh one.
        const PixmapPtr read = LoadPixmapEncoded(dir + "/" + file);
        EXPECT_EQ(ReadPixel(read, 5, 3), ReadPixel(plain, 5, 3));
        EXPECT_FALSE(read->file);
        EXPECT_EQ(read->pixels, plain->pixels);

        const PixmapPtr written = LoadPixmapEncoded(dir + "/" + file);
        // The write has to decode first: the far corner, compared below, shows that the other
        // pixels came from the file and were not left blank.
        WritePixel(written, 0, 0, 0x12345678u);
        EXPECT_FALSE(written->file);
        EXPECT_EQ(ReadPixel(written, 0, 0), 0x12345678u);
        EXPECT_EQ(ReadPixel(written, 5, 3), ReadPixel(plain, 5, 3));

        const PixmapPtr drawn = LoadPixmapEncoded(dir + "/" + file);
        // Emptying the log makes entry 0 the draw that follows, whatever was drawn for the
        // previous file.
        control.ClearDrawLog();
        DrawPixmap(drawn, 0, 0);
        ASSERT_EQ(control.DrawLog().size(), 1u);
        EXPECT_EQ(control.DrawLog()[0].pixmap->pixels, plain->pixels) << "the backend gets the pixels";
    }
    EXPECT_FALSE(LoadPixmapEncoded(dir + "/missing.png"));
    FILE* bad = std::fopen((dir + "/bad.png").c_str(), "wb");
    ASSERT_TRUE(bad);
    // The first third of a JPEG under a PNG name: whichever way the kind is told, there is no
    // whole picture to decode.
    std::fwrite(jpeg.data(), 1, jpeg.size() / 3, bad);
    std::fclose(bad);
    EXPECT_FALSE(LoadPixmapEncoded(dir + "/bad.png")) << "a damaged file fails at load, as a plain load";
    EXPECT_FALSE(LoadPixmap(dir + "/bad.png"));
}

TEST(Image, MaskingMakesTheMaskColourTransparentOnlyWithoutAlpha) {
    UseHeadlessBackend();
    auto pic = [](bool alpha) {
        return Make(
            2, 1, [](int x, int) { return x == 0 ? 0xFF000000u : 0xFFFF00FFu; }, alpha);
    };
    struct Case {
        const char* name;
        bool alpha;
        int flags;
        uint32_t black, magenta;
    } cases[] = {
        {"default flags mask black", false, -1, 0x00000000u, 0xFFFF00FFu},
        {"masked flag", false, MASKEDIMAGE, 0x00000000u, 0xFFFF00FFu},
        {"no mask flag", false, 0, 0xFF000000u, 0xFFFF00FFu},
        {"picture with alpha is left alone", true, -1, 0xFF000000u, 0xFFFF00FFu},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The flags value -1 stands for the defaults, masked and filtered, as the check after the
        // loop shows. With alpha in the picture the mask is not applied, even though those
        // defaults ask for it.
        ImagePtr img = LoadImage(pic(c.alpha), c.flags);
        ASSERT_TRUE(img);
        EXPECT_EQ(ReadPixel(img->frames[0], 0, 0), c.black);
        EXPECT_EQ(ReadPixel(img->frames[0], 1, 0), c.magenta);
    }
    EXPECT_EQ(LoadImage(pic(false), -1)->flags, MASKEDIMAGE | FILTEREDIMAGE);

    SetMaskColor(255, 0, 255);
    ImagePtr img = LoadImage(pic(false));
    EXPECT_EQ(ReadPixel(img->frames[0], 0, 0), 0xFF000000u);
    // Only the alpha is checked here, so the colour bits left under a masked pixel are not tied
    // down for this mask colour.
    EXPECT_EQ(ReadPixel(img->frames[0], 1, 0) >> 24, 0u);
    // The cases at the top of this test count on a black mask without setting it, so black is put
    // back for whatever runs next in the process.
    SetMaskColor(0, 0, 0);
}

TEST(Image, AnimationStripsAreCutRowByRowFromTheTopLeft) {
    UseHeadlessBackend();
    // 3 cells across and 2 down, 2 x 2 each (plus a spare column that holds no whole cell);
    // every pixel carries its cell's number.
    PixmapPtr strip =
        Make(7, 4, [](int x, int y) { return 0xFF000000u | uint32_t((y / 2) * 3 + x / 2 + 1); });
    // Only whole cells count: 7 / 2 gives 3 across. Pixel (4, 2) lies in the last cell and carries
    // (2 / 2) * 3 + 4 / 2 + 1 = 6. Flags of 0 keep masking out of the comparison.
    ImagePtr all = LoadAnimImage(strip, 2, 2, 0, 6, 0);
    ASSERT_TRUE(all);
    EXPECT_EQ(ImageFrames(all), 6);
    EXPECT_EQ(ImageWidth(all), 2);
    EXPECT_EQ(ImageHeight(all), 2);
    for (int f = 0; f < 6; f++) {
        SCOPED_TRACE(f);
        for (uint32_t px : all->frames[f]->pixels)
            EXPECT_EQ(px, 0xFF000000u | uint32_t(f + 1));
    }
    // Three cells from index 2 run over the end of the first row: the frames carry 3, then 4 and 5
    // from the second row.
    ImagePtr part = LoadAnimImage(strip, 2, 2, 2, 3, 0);
    ASSERT_TRUE(part);
    EXPECT_EQ(ImageFrames(part), 3);
    EXPECT_EQ(ReadPixel(part->frames[0], 0, 0), 0xFF000003u);
    EXPECT_EQ(ReadPixel(part->frames[1], 0, 0), 0xFF000004u);
    EXPECT_FALSE(LoadAnimImage(strip, 2, 2, 4, 3, 0)); // asks for cell 7 of 6
    // A cell width of 0 and a null strip both give null, so the size must be checked before the
    // strip is divided into cells.
    EXPECT_FALSE(LoadAnimImage(strip, 0, 2, 0, 1, 0));
    EXPECT_FALSE(LoadAnimImage(PixmapPtr(), 2, 2, 0, 1, 0));
}

// A picture loaded from a file keeps the file, so that a backend can let the decoded pixels go:
// decoded again, a frame is what loading gave, with the mask colour of its loading.
TEST(Image, AFrameLetGoIsDecodedAgainFromItsFileAsLoaded) {
    UseHeadlessBackend();
    std::string dir = test::ScratchDir("image-file");
    // An opaque JPEG with black (the mask colour) on its left half: 4 cells of 8 x 8 across.
    PixmapPtr sheet = Make(
        32, 8,
        [](int x, int y) {
            // Outside the black half, red is at least 4 * 7 = 28 and at most 31 * 7 = 217, and
            // blue is at most 7 * 30 = 210. Neither spills into another channel, and the pixels
            // stay well away from the mask colour.
            return x % 8 < 4 ? 0xFF000000u : 0xFF000000u | uint32_t(x * 7) << 16 | uint32_t(y * 30);
        },
        false);
    const std::vector<uint8_t> jpeg = EncodeJpeg(sheet);
    FILE* f = std::fopen((dir + "/sheet.jpg").c_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(jpeg.data(), 1, jpeg.size(), f);
    std::fclose(f);
    struct Case {
        const char* name;
        ImagePtr image;
        bool masked;
    };
    SetMaskColor(0, 0, 0);
    // The third case starts at cell 1, so its frame 0 is columns 8 to 15 of the sheet. Decoding it
    // again must cut at that offset and not at the sheet's left edge.
    const Case cases[] = {
        {"whole, masked", LoadImage(dir + "/sheet.jpg"), true},
        {"whole, unmasked", LoadImage(dir + "/sheet.jpg", FILTEREDIMAGE), false},
        {"cells 1 to 3, masked", LoadAnimImage(dir + "/sheet.jpg", 8, 8, 1, 3), true},
    };
    SetMaskColor(255, 255, 255); // a later mask colour changes nothing already loaded
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.image && c.image->file);
        for (int frame = 0; frame < ImageFrames(c.image); frame++) {
            SCOPED_TRACE(frame);
            TPixmap& p = *c.image->frames[static_cast<size_t>(frame)];
            // The copy is taken before the pixels are cleared, since p refers to the image's own
            // frame. Empty pixels are what tells DecodeImageFrame that a frame was let go.
            const std::vector<uint32_t> loaded = p.pixels;
            // Some transparent pixels are enough. JPEG losses next to the edge can turn black into
            // a near black that the mask does not match, so an exact count would not hold.
            EXPECT_EQ(std::count_if(loaded.begin(), loaded.end(), [](uint32_t px) { return px >> 24 == 0; }) >
                          0,
                      c.masked);
            EXPECT_FALSE(DecodeImageFrame(*c.image, frame)); // it holds its pixels
            p.pixels.clear();
            ASSERT_TRUE(DecodeImageFrame(*c.image, frame));
            EXPECT_EQ(p.pixels, loaded);
            p.pixels.clear();
            // Locking brings back a frame that was let go without a call to DecodeImageFrame. It
            // comes last for each frame, and the following frames must still decode after it.
            EXPECT_EQ(LockImage(c.image, frame)->pixels, loaded);
        }
        EXPECT_FALSE(DecodeImageFrame(*c.image, ImageFrames(c.image)));
    }
    SetMaskColor(0, 0, 0);

    // Pixels changed in memory are no longer the file's; an image made in memory has no file.
    ImagePtr changed = LoadImage(dir + "/sheet.jpg");
    // Nothing is written here: a lock and unlock alone count as a change, because the holder could
    // have written through the pixmap. Decoding from the file afterwards would bring back stale
    // pixels.
    LockImage(changed);
    UnlockImage(changed);
    changed->frames[0]->pixels.clear();
    EXPECT_FALSE(DecodeImageFrame(*changed, 0));
    ImagePtr made = LoadImage(sheet);
    ASSERT_TRUE(made);
    EXPECT_FALSE(made->file);
    // Without a file there is nothing to decode from, so the call reports false and the cleared
    // frame stays empty.
    made->frames[0]->pixels.clear();
    EXPECT_FALSE(DecodeImageFrame(*made, 0));
}

TEST(Image, HandlesLocksAndBlankImages) {
    UseHeadlessBackend();
    ImagePtr img = CreateImage(31, 10, 2);
    ASSERT_TRUE(img);
    EXPECT_EQ(ImageFrames(img), 2);
    EXPECT_EQ(ReadPixel(img->frames[1], 30, 9), 0u);
    MidHandleImage(img);
    // The middle of an odd width keeps its half: 31 / 2 is 15.5, where integer division would give
    // 15.
    EXPECT_FLOAT_EQ(img->handleX, 15.5f);
    EXPECT_FLOAT_EQ(img->handleY, 5.0f);
    SetImageHandle(img, 14, 6);
    EXPECT_FLOAT_EQ(img->handleX, 14.0f);

    // The version lets a change of pixels be noticed. It must have risen by the time the frame is
    // unlocked, and the written pixel must be in the frame by then.
    uint64_t before = img->version;
    PixmapPtr px = LockImage(img, 1);
    ASSERT_TRUE(px);
    WritePixel(px, 0, 0, 0xFFFFFFFFu);
    UnlockImage(img, 1);
    EXPECT_GT(img->version, before);
    EXPECT_EQ(ReadPixel(img->frames[1], 0, 0), 0xFFFFFFFFu);
    // Frames are numbered from 0, so in an image of two, index 2 is one past the end and locking
    // it gives null.
    EXPECT_FALSE(LockImage(img, 2));
    EXPECT_FALSE(CreateImage(0, 5));
    EXPECT_EQ(ImageWidth(nullptr), 0);
    EXPECT_EQ(ImageHeight(nullptr), 0);
    MidHandleImage(nullptr); // harmless
}

} // namespace
} // namespace vsm
