// The limits of a picture: its header is read first, and a picture larger than the game draws is
// refused with one line naming the file and the size it declares, whichever loader reads it.
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/ImageCodec.h"
#include "platform/System.h"

#include "PictureFiles.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::Printed;

using tools::DeclareJpegSize;
using tools::FlatJpeg;
using tools::FlatPng;
using tools::JpegHeaderOnly;

std::vector<uint8_t> Declaring(std::vector<uint8_t> jpeg, int w, int h) {
    EXPECT_TRUE(DeclareJpegSize(jpeg, w, h));
    return jpeg;
}

// The largest picture allowed, as wide as allowed: 2048 x 1875.
constexpr int kLimitW = MAX_PICTURE_SIDE;
constexpr int kLimitH = static_cast<int>(MAX_PICTURE_PIXELS / MAX_PICTURE_SIDE);

TEST(PictureLimits, HeadersAreReadFirstAndPicturesLargerThanTheGameDrawsAreRefused) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("picture-limits");
    const uint32_t colour = 0xFF3C78B4u;
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        int width, height; // loaded at this size, or 0: not loaded
        std::string told;  // what the one printed line says after the path (none when loaded)
    };
    const std::string tooLarge = " pixels, more than the game draws (2048 a side, 3840000 in all)";
    const Case cases[] = {
        {"png declaring 16000 x 16000, one row, then the end", FlatPng(16000, 16000, colour, 1), 0, 0,
         " declares 16000 x 16000" + tooLarge},
        {"png cut after its header", FlatPng(640, 480, colour, 0), 0, 0, " (640 x 480 pixels) is damaged"},
        {"png of one colour at the limit", FlatPng(kLimitW, kLimitH, colour), kLimitW, kLimitH, ""},
        {"png one pixel wider than a side may be", FlatPng(kLimitW + 1, 1, colour), 0, 0,
         " declares 2049 x 1" + tooLarge},
        {"png one row more than the pixels allowed", FlatPng(kLimitW, kLimitH + 1, colour), 0, 0,
         " declares 2048 x 1876" + tooLarge},
        {"png as tall as allowed, narrow", FlatPng(3, kLimitW, colour), 3, kLimitW, ""},
        {"jpeg declaring 16000 x 16000", Declaring(FlatJpeg(16, 16, colour & 0xFFFFFF), 16000, 16000), 0, 0,
         " declares 16000 x 16000" + tooLarge},
        {"progressive jpeg declaring 16000 x 16000",
         Declaring(FlatJpeg(16, 16, colour & 0xFFFFFF, true), 16000, 16000), 0, 0,
         " declares 16000 x 16000" + tooLarge},
        {"jpeg cut after its header", JpegHeaderOnly(Declaring(FlatJpeg(16, 16, 0x808080), 640, 480)), 0, 0,
         " (640 x 480 pixels) is damaged"},
        {"jpeg of one colour at the limit", FlatJpeg(kLimitW, kLimitH, colour & 0xFFFFFF), kLimitW, kLimitH,
         ""},
        {"progressive jpeg at the limit", FlatJpeg(kLimitW, kLimitH, colour & 0xFFFFFF, true), kLimitW,
         kLimitH, ""},
        {"jpeg one row more than the pixels allowed", FlatJpeg(kLimitW, kLimitH + 1, colour & 0xFFFFFF), 0, 0,
         " declares 2048 x 1876" + tooLarge},
        {"jpeg whose last scan is repeated 5000 times",
         tools::RepeatLastScan(FlatJpeg(64, 64, colour & 0xFFFFFF, true), 5000), 0, 0,
         " (64 x 64 pixels) holds far more data than its pixels need"},
    };
    // Each loader reads the file through the one decoder.
    const std::pair<const char*, std::function<std::pair<int, int>(const std::string&)>> loaders[] = {
        {"LoadPixmap",
         [](const std::string& p) {
             PixmapPtr x = LoadPixmap(p);
             return std::pair{PixmapWidth(x), PixmapHeight(x)};
         }},
        {"LoadPixmapEncoded",
         [](const std::string& p) {
             PixmapPtr x = LoadPixmapEncoded(p);
             return std::pair{PixmapWidth(x), PixmapHeight(x)};
         }},
        {"LoadImage",
         [](const std::string& p) {
             ImagePtr x = LoadImage(p);
             return std::pair{ImageWidth(x), ImageHeight(x)};
         }},
        {"LoadImageClipped",
         [](const std::string& p) {
             ImagePtr x = LoadImageClipped(p, 5000, 5000);
             return std::pair{ImageWidth(x), ImageHeight(x)};
         }},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.bytes.empty());
        const std::string path = dir + "/" + std::to_string(index++) + (c.name[0] == 'p' ? ".png" : ".jpg");
        ASSERT_TRUE(tools::WritePictureFile(path, c.bytes));
        for (const auto& loader : loaders) {
            SCOPED_TRACE(loader.first);
            std::pair<int, int> size;
            const std::vector<std::string> lines = Printed([&] { size = loader.second(path); });
            EXPECT_EQ(size, std::pair(c.width, c.height));
            if (c.told.empty()) {
                EXPECT_TRUE(lines.empty()) << lines.front();
            } else {
                ASSERT_EQ(lines.size(), 1u);
                EXPECT_EQ(lines[0], "image not loaded: " + path + c.told);
            }
        }
    }
    // From memory, as from a file.
    const std::vector<uint8_t> huge = FlatPng(16000, 16000, colour, 1);
    const std::vector<std::string> lines =
        Printed([&] { EXPECT_FALSE(LoadPixmapFromMemory(huge.data(), huge.size())); });
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "image not loaded: a picture in memory declares 16000 x 16000" + tooLarge);
}

// A picture file is held in place of its pixels only while it is not much larger than them: one
// padded with a megabyte its picture does not need keeps its pixels instead, whoever loads it.
TEST(PictureLimits, AFileMuchLargerThanItsPixelsIsNotHeldInTheirPlace) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("picture-held");
    const std::vector<uint8_t> plain = FlatPng(64, 64, 0xFF3C78B4u);
    std::vector<uint8_t> padded = plain;
    padded.resize(plain.size() + (1 << 20), 0); // after its end chunk: never read as picture
    ASSERT_TRUE(tools::WritePictureFile(dir + "/plain.png", plain));
    ASSERT_TRUE(tools::WritePictureFile(dir + "/padded.png", padded));
    for (const char* name : {"plain.png", "padded.png"}) {
        SCOPED_TRACE(name);
        const bool held = std::string(name) == "plain.png";
        const ImagePtr image = LoadImage(dir + "/" + name);
        const ImagePtr cells = LoadAnimImage(dir + "/" + name, 32, 32, 0, 4);
        const PixmapPtr pixmap = LoadPixmapEncoded(dir + "/" + name);
        ASSERT_TRUE(image && cells && pixmap);
        EXPECT_EQ(image->file != nullptr, held);
        EXPECT_EQ(cells->file != nullptr, held);
        EXPECT_EQ(pixmap->file != nullptr, held);
        EXPECT_EQ(ReadPixel(LockImage(image), 63, 63), 0xFF3C78B4u);
        EXPECT_EQ(ReadPixel(LockImage(cells, 3), 31, 31), 0xFF3C78B4u);
        EXPECT_EQ(ReadPixel(pixmap, 63, 63), 0xFF3C78B4u);
    }
}

} // namespace
} // namespace vsm
