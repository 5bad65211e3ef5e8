// JPEGs the game cannot show whole: a file cut short, whose missing part libjpeg would leave grey
// with no more than a warning, is refused as damaged, while one that lacks only its end marker is
// shown (unless arithmetic-coded); a 12-bit, lossless or hierarchical JPEG is refused as a kind the
// game does not read.
#include "platform/ImageCodec.h"

#include "PictureFiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vsm {
namespace {

std::vector<uint8_t> FirstBytes(const std::vector<uint8_t>& file, size_t bytes) {
    return std::vector<uint8_t>(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(bytes));
}

TEST(JpegRefusal, AFileCutShortIsRefusedAndOneLackingOnlyItsEndMarkerIsShown) {
    // Noise, so that every block takes data of its own and a cut leaves blocks without any.
    const std::vector<uint8_t> baseline = tools::NoiseJpeg(800, 600);
    const std::vector<uint8_t> progressive = tools::NoiseJpeg(800, 600, true);
    const std::vector<uint8_t> perColour =
        tools::NoiseJpeg(800, 600, false, tools::JpegRareForm::ScanPerColour);
    const std::vector<uint8_t> arithmetic =
        tools::NoiseJpeg(800, 600, false, tools::JpegRareForm::Arithmetic);
    ASSERT_FALSE(baseline.empty() || progressive.empty() || perColour.empty() || arithmetic.empty());
    ASSERT_EQ(tools::JpegScans(perColour), 3);
    const int scans = tools::JpegScans(progressive);
    ASSERT_GT(scans, 2);
    const DecodedPicture b = DecodePicture(baseline.data(), baseline.size());
    const DecodedPicture p = DecodePicture(progressive.data(), progressive.size());
    const DecodedPicture s = DecodePicture(perColour.data(), perColour.size());
    const DecodedPicture a = DecodePicture(arithmetic.data(), arithmetic.size());
    ASSERT_TRUE(b.pixmap && p.pixmap && s.pixmap && a.pixmap);
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        const DecodedPicture& whole; // the file it was cut from, decoded
        bool shown;
    };
    const Case cases[] = {
        {"baseline, without its end marker", FirstBytes(baseline, baseline.size() - 2), b, true},
        {"baseline, with half its end marker", FirstBytes(baseline, baseline.size() - 1), b, true},
        {"baseline, a byte short of its end marker", FirstBytes(baseline, baseline.size() - 3), b, false},
        {"baseline, its first half", FirstBytes(baseline, baseline.size() / 2), b, false},
        {"progressive, without its end marker", FirstBytes(progressive, progressive.size() - 2), p, true},
        {"progressive, a byte short of its end marker", FirstBytes(progressive, progressive.size() - 3), p,
         false},
        {"progressive, its first half", FirstBytes(progressive, progressive.size() / 2), p, false},
        {"progressive, its first scan alone", tools::JpegCutBeforeScan(progressive, 1), p, false},
        {"progressive, every scan but its last", tools::JpegCutBeforeScan(progressive, scans - 1), p, false},
        {"one scan a colour, without its end marker", FirstBytes(perColour, perColour.size() - 2), s, true},
        {"one scan a colour, its first half", FirstBytes(perColour, perColour.size() / 2), s, false},
        {"one scan a colour, its last colour's scan missing", tools::JpegCutBeforeScan(perColour, 2), s,
         false},
        // libjpeg pads arithmetic-coded data with zeros without a word: a cut is not told from a
        // lost end marker, and both are refused.
        {"arithmetic-coded, its first half", FirstBytes(arithmetic, arithmetic.size() / 2), a, false},
        {"arithmetic-coded, a byte short of its end marker", FirstBytes(arithmetic, arithmetic.size() - 3), a,
         false},
        {"arithmetic-coded, without its end marker", FirstBytes(arithmetic, arithmetic.size() - 2), a, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture d = DecodePicture(c.file.data(), c.file.size());
        if (c.shown) {
            EXPECT_EQ(d.fault, PictureFault::None) << PictureFaultLine("p.jpg", d);
            // Every row there: the pixels of the whole file, none of them left grey.
            EXPECT_TRUE(d.pixmap && d.pixmap->pixels == c.whole.pixmap->pixels);
        } else {
            EXPECT_EQ(d.fault, PictureFault::Damaged);
            EXPECT_FALSE(d.pixmap);
            EXPECT_EQ(PictureFaultLine("p.jpg", d), "image not loaded: p.jpg (800 x 600 pixels) is damaged");
            EXPECT_EQ(PictureFaultReason(d), "The picture (800 x 600 pixels) is damaged");
        }
    }
}

// libjpeg, built for 8-bit samples, reads sequential and progressive frames of 8 bits; the frame's
// marker and precision say which kind a file is, and a precision no frame of its kind may have is
// damage. Told from libjpeg's own refusal, on files whose frame header was changed.
TEST(JpegRefusal, AKindOfJpegTheGameDoesNotReadIsToldAsSuch) {
    const std::vector<uint8_t> baseline = tools::FlatJpeg(64, 48, 0x3C78B4);
    const std::vector<uint8_t> progressive = tools::FlatJpeg(64, 48, 0x3C78B4, true);
    auto framed = [](std::vector<uint8_t> jpeg, uint8_t marker, uint8_t precision) {
        EXPECT_TRUE(tools::SetJpegFrame(jpeg, marker, precision));
        return jpeg;
    };
    const std::string unread = " is a kind of JPEG the game does not read (12-bit, lossless or hierarchical)";
    struct Case {
        const char* name;
        std::vector<uint8_t> file;
        PictureFault fault;
        std::string told; // what the line says after the name
    };
    const Case cases[] = {
        {"extended sequential, 8-bit", framed(baseline, 0xC1, 8), PictureFault::None, ""},
        {"extended sequential, 12-bit", framed(baseline, 0xC1, 12), PictureFault::UnreadJpegKind,
         " (64 x 48 pixels)" + unread},
        {"progressive, 12-bit", framed(progressive, 0xC2, 12), PictureFault::UnreadJpegKind,
         " (64 x 48 pixels)" + unread},
        {"lossless", framed(baseline, 0xC3, 8), PictureFault::UnreadJpegKind, unread},
        {"lossless, 16-bit", framed(baseline, 0xC3, 16), PictureFault::UnreadJpegKind, unread},
        {"lossless, arithmetic-coded", framed(baseline, 0xCB, 8), PictureFault::UnreadJpegKind, unread},
        {"hierarchical", framed(baseline, 0xC5, 8), PictureFault::UnreadJpegKind, unread},
        {"16-bit samples in a sequential frame", framed(baseline, 0xC1, 16), PictureFault::Damaged,
         " (64 x 48 pixels) is damaged"},
        {"7-bit samples", framed(baseline, 0xC0, 7), PictureFault::Damaged, " (64 x 48 pixels) is damaged"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DecodedPicture d = DecodePicture(c.file.data(), c.file.size());
        EXPECT_EQ(d.fault, c.fault);
        EXPECT_EQ(d.pixmap != nullptr, c.fault == PictureFault::None);
        EXPECT_EQ(PictureFaultLine("p.jpg", d), c.told.empty() ? "" : "image not loaded: p.jpg" + c.told);
    }
}

} // namespace
} // namespace vsm
