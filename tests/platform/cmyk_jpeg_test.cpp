// Four-channel JPEGs, as print workflows write them (CMYK or YCCK, baseline or progressive, with
// Adobe's inverted inks or without): they decode to the colours their inks make on paper (exactly,
// where JPEG's coding keeps the inks exactly), within the same limits as any other picture.
#include "platform/ImageCodec.h"

#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <string>
#include <vector>

namespace vsm {
namespace {

using tools::CmykStore;

// Inks of four flat blocks of 16 x 16, side by side (C, M, Y, K; 0 for none), and the RGB each
// makes: what the ink and the black let through, (255 - ink) * (255 - K) / 255.
struct Block {
    uint8_t c, m, y, k;
    uint32_t rgb;
};
const Block kBlocks[] = {
    {0, 0, 0, 0, 0xFFFFFF},       // paper
    {255, 0, 0, 0, 0x00FFFF},     // cyan
    {40, 160, 220, 30, 0xBE541F}, // a brick red, a little black in it
    {0, 200, 120, 200, 0x370C1D}, // dark, mostly black
};
constexpr int kSide = 16;

// The picture of the blocks, its inks stored as the form stores them: inverted with the Adobe
// segment, as Adobe's programs write them.
std::vector<uint8_t> BlocksJpeg(const CmykStore& store) {
    return tools::CmykJpegOf(
        kSide * 4, kSide,
        [&store](int x, int) {
            const Block& b = kBlocks[x / kSide];
            const uint8_t flip = store.adobeMarker ? 0xFF : 0x00;
            return uint32_t(b.c ^ flip) << 24 | uint32_t(b.m ^ flip) << 16 | uint32_t(b.y ^ flip) << 8 |
                   uint32_t(b.k ^ flip);
        },
        store);
}

TEST(CmykJpeg, EveryStoredFormDecodesToTheColoursItsInksMake) {
    struct Case {
        const char* name;
        CmykStore store;
    };
    const Case cases[] = {
        {"CMYK, Adobe's inverted inks", {false, true, false}},
        {"CMYK, Adobe's inverted inks, progressive", {true, true, false}},
        {"CMYK without the Adobe segment", {false, false, false}},
        {"CMYK without the Adobe segment, progressive", {true, false, false}},
        {"YCCK", {false, true, true}},
        {"YCCK, progressive", {true, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = BlocksJpeg(c.store);
        ASSERT_FALSE(file.empty());
        EXPECT_EQ(tools::JpegScans(file) > 1, c.store.progressive);
        const DecodedPicture d = DecodePicture(file.data(), file.size());
        ASSERT_EQ(d.fault, PictureFault::None) << PictureFaultLine("p.jpg", d);
        ASSERT_TRUE(d.pixmap);
        ASSERT_EQ(d.pixmap->width, kSide * 4);
        ASSERT_EQ(d.pixmap->height, kSide);
        EXPECT_FALSE(d.pixmap->hasAlpha);
        for (int i = 0; i < 4; i++) {
            SCOPED_TRACE(testing::Message() << "block " << i);
            // Inside the block, away from its edges, where a lossy picture stays flat.
            for (const auto& [x, y] : {std::pair{i * kSide + 4, 4}, {i * kSide + 11, 11}}) {
                const uint32_t got = d.pixmap->pixels[static_cast<size_t>(y) * kSide * 4 + x];
                EXPECT_EQ(got >> 24, 0xFFu);
                for (int shift : {16, 8, 0})
                    EXPECT_NEAR(int(got >> shift & 0xFF), int(kBlocks[i].rgb >> shift & 0xFF), 6)
                        << "at " << x << "," << y << std::hex << ": 0x" << got;
            }
        }
    }
}

// The colour an ink lets through under the black, to the nearest of 255 steps: worked out here in
// floating point, apart from the decoder's integer arithmetic.
unsigned Through(uint8_t ink, uint8_t k) {
    return static_cast<unsigned>(std::lround((255.0 - ink) * (255.0 - k) / 255.0));
}

// JPEG's coding loses nothing of a block of 8 x 8 of one value when every quantizer is 1 and the
// inks are stored as they are (not turned into YCCK): each pixel is then exactly the colour its
// inks make, and a conversion that truncates where it should round, or divides by 256, is off by
// one in some of them.
TEST(CmykJpeg, FlatInksStoredLosslesslyDecodeToExactlyTheColourTheyMake) {
    // C, M, Y, K: paper, all inks and all black, then inks where truncating or dividing by 256
    // gives one less than rounding, on at least one colour each.
    const uint8_t inks[][4] = {
        {0, 0, 0, 0},       {255, 255, 255, 0}, {0, 0, 0, 255}, {40, 160, 220, 30},
        {128, 64, 32, 100}, {250, 5, 100, 77},  {1, 2, 3, 4},   {10, 90, 170, 60},
    };
    constexpr int blocks = static_cast<int>(std::size(inks));
    for (const CmykStore store : {CmykStore{false, true, false, 100}, CmykStore{true, true, false, 100},
                                  CmykStore{false, false, false, 100}, CmykStore{true, false, false, 100}}) {
        SCOPED_TRACE(testing::Message() << (store.progressive ? "progressive" : "baseline")
                                        << (store.adobeMarker ? ", Adobe's inverted inks" : ", plain inks"));
        const std::vector<uint8_t> file = tools::CmykJpegOf(
            kSide * blocks, kSide,
            [&](int x, int) {
                const uint8_t* i = inks[x / kSide];
                const uint8_t flip = store.adobeMarker ? 0xFF : 0x00;
                return uint32_t(i[0] ^ flip) << 24 | uint32_t(i[1] ^ flip) << 16 |
                       uint32_t(i[2] ^ flip) << 8 | uint32_t(i[3] ^ flip);
            },
            store);
        const DecodedPicture d = DecodePicture(file.data(), file.size());
        ASSERT_EQ(d.fault, PictureFault::None) << PictureFaultLine("p.jpg", d);
        ASSERT_TRUE(d.pixmap);
        ASSERT_EQ(d.pixmap->width, kSide * blocks);
        for (int b = 0; b < blocks; b++) {
            const uint8_t* i = inks[b];
            const uint32_t want =
                0xFF000000u | Through(i[0], i[3]) << 16 | Through(i[1], i[3]) << 8 | Through(i[2], i[3]);
            int wrong = 0;
            for (int y = 0; y < kSide; y++)
                for (int x = b * kSide; x < (b + 1) * kSide; x++)
                    wrong += d.pixmap->pixels[static_cast<size_t>(y) * kSide * blocks + x] != want;
            EXPECT_EQ(wrong, 0) << "inks " << int(i[0]) << " " << int(i[1]) << " " << int(i[2]) << " "
                                << int(i[3]) << std::hex << ": want 0x" << want << ", got 0x"
                                << d.pixmap->pixels[static_cast<size_t>(b) * kSide];
        }
    }
}

TEST(CmykJpeg, TheLimitsOfEveryOtherPictureHold) {
    const CmykStore baseline{false, true, false}, progressive{true, true, false};
    const std::vector<uint8_t> scans = BlocksJpeg(progressive);
    const int toLimit = MAX_JPEG_SCANS - tools::JpegScans(scans);
    ASSERT_GT(toLimit, 0);
    auto declaring = [](std::vector<uint8_t> jpeg, int w, int h) {
        EXPECT_TRUE(tools::DeclareJpegSize(jpeg, w, h));
        return jpeg;
    };
    auto padded = [](std::vector<uint8_t> jpeg) {
        jpeg.resize(MaxMultiScanJpegBytes(kSide * 4, kSide) + 1, 0);
        return jpeg;
    };
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        PictureFault fault;
    };
    const Case cases[] = {
        {"declaring 16000 x 16000", declaring(BlocksJpeg(baseline), 16000, 16000), PictureFault::TooLarge},
        {"one pixel wider than a side may be", declaring(BlocksJpeg(baseline), MAX_PICTURE_SIDE + 1, kSide),
         PictureFault::TooLarge},
        {"progressive, its last scan repeated up to the most scans read",
         tools::RepeatLastScan(scans, static_cast<size_t>(toLimit)), PictureFault::None},
        {"progressive, one scan more than the most read",
         tools::RepeatLastScan(scans, static_cast<size_t>(toLimit) + 1), PictureFault::TooMuchData},
        {"progressive, larger than a picture of many scans may be", padded(scans), PictureFault::TooMuchData},
        {"cut after its header", tools::JpegHeaderOnly(BlocksJpeg(baseline)), PictureFault::Damaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_FALSE(c.file.empty());
        const DecodedPicture d = DecodePicture(c.file.data(), c.file.size());
        EXPECT_EQ(d.fault, c.fault) << PictureFaultLine("p.jpg", d);
        EXPECT_EQ(d.pixmap != nullptr, c.fault == PictureFault::None);
    }
}

} // namespace
} // namespace vsm
