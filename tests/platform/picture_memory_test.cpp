// Memory and pictures: a picture refused by its header asks for no buffer of its size, and a
// failed allocation while a picture is decoded, converted or decoded again is that picture
// failing, told once, while play goes on. Allocations are made to fail through the test
// executable's own operator new (RefusedAllocations).
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/ImageCodec.h"
#include "platform/System.h"

#include "PictureFiles.h"
#include "RefusedAllocations.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::Printed;
using test::RefuseAllocations;

constexpr std::size_t kMiB = std::size_t(1) << 20;

TEST(PictureMemory, APictureRefusedByItsHeaderAsksForNoBufferOfItsSize) {
    UseHeadlessBackend();
    const std::string dir = test::ScratchDir("picture-memory");
    std::vector<uint8_t> jpeg = tools::FlatJpeg(16, 16, 0x204060);
    std::vector<uint8_t> progressive = tools::FlatJpeg(16, 16, 0x204060, true);
    ASSERT_TRUE(tools::DeclareJpegSize(jpeg, 16000, 16000));
    ASSERT_TRUE(tools::DeclareJpegSize(progressive, 16000, 16000));
    const std::pair<const char*, std::vector<uint8_t>> files[] = {
        {"huge.png", tools::FlatPng(16000, 16000, 0xFF204060u, 1)},
        {"huge.jpg", jpeg},
        {"progressive.jpg", progressive},
    };
    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        ASSERT_TRUE(tools::WritePictureFile(path, bytes));
        std::vector<std::string> lines;
        {
            RefuseAllocations refuse(kMiB);
            lines = Printed([&] { EXPECT_FALSE(LoadImage(path)); });
        }
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find(" declares 16000 x 16000 pixels"), std::string::npos) << lines[0];
    }
}

TEST(PictureMemory, AFailedAllocationIsThatPictureFailingToldOnceAndPlayGoesOn) {
    HeadlessBackendControl& control = UseHeadlessBackend();
    const std::string dir = test::ScratchDir("picture-memory");
    const int w = MAX_PICTURE_SIDE, h = static_cast<int>(MAX_PICTURE_PIXELS / MAX_PICTURE_SIDE);
    const std::string png = dir + "/limit.png", jpg = dir + "/limit.jpg";
    ASSERT_TRUE(tools::WritePictureFile(png, tools::FlatPng(w, h, 0xFF3C78B4u)));
    ASSERT_TRUE(tools::WritePictureFile(jpg, tools::FlatJpeg(w, h, 0x3C78B4)));
    // Made while memory lasts: a picture in memory, one kept as its file, and an image whose
    // frame was let go, as the real backend lets go what it uploaded.
    const PixmapPtr inMemory = CreatePixmap(1100, 1000);
    const PixmapPtr kept = LoadPixmapEncoded(png);
    const ImagePtr letGo = LoadImage(png);
    ASSERT_TRUE(inMemory && kept && letGo);
    std::vector<uint32_t>().swap(letGo->frames[0]->pixels);

    const std::string size = " (2048 x 1875 pixels): out of memory";
    struct Case {
        const char* what;
        std::function<bool()> fails; // true when the picture failed as it should
        std::string told;            // the one line printed, or none
    };
    const Case cases[] = {
        {"LoadPixmap", [&] { return !LoadPixmap(png); }, "image not loaded: " + png + size},
        {"LoadImage of a JPEG", [&] { return !LoadImage(jpg); }, "image not loaded: " + jpg + size},
        {"LoadAnimImage", [&] { return !LoadAnimImage(png, 64, 64, 0, 10); },
         "image not loaded: " + png + size},
        {"LoadPixmapEncoded", [&] { return !LoadPixmapEncoded(png); }, "image not loaded: " + png + size},
        {"LoadImageClipped", [&] { return !LoadImageClipped(png, 800, 600); },
         "image not loaded: " + png + size},
        {"LoadImage of a pixmap", [&] { return !LoadImage(inMemory); },
         "image not loaded: a picture in memory (1100 x 1000 pixels): out of memory"},
        {"LoadImage of a pixmap kept as its file", [&] { return !LoadImage(kept); },
         "image not loaded: a picture in memory" + size},
        {"ResizePixmap", [&] { return !ResizePixmap(inMemory, 1000, 1100); }, ""},
        {"PixmapWindow", [&] { return !PixmapWindow(kept, 0, 0, 800, 600); }, ""},
        {"CopyPixmap", [&] { return !CopyPixmap(inMemory); }, ""},
        {"CreateImage", [&] { return !CreateImage(1100, 1000); }, ""},
        {"ReadPixel of a pixmap kept as its file",
         [&] { return ReadPixel(kept, 5, 5) == 0 && kept->file && kept->pixels.empty(); }, ""},
        {"DrawPixmap of a pixmap kept as its file",
         [&] {
             control.ClearDrawLog();
             DrawPixmap(kept, 0, 0);
             return kept->file != nullptr;
         },
         ""},
        {"a frame let go, decoded again twice",
         [&] { return !DecodeImageFrame(*letGo, 0) && !DecodeImageFrame(*letGo, 0); },
         "image not loaded: " + png + size},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        bool failed = false;
        std::vector<std::string> lines;
        {
            RefuseAllocations refuse(4 * kMiB);
            lines = Printed([&] { failed = c.fails(); });
        }
        EXPECT_TRUE(failed);
        if (c.told.empty()) {
            EXPECT_TRUE(lines.empty()) << lines.front();
        } else {
            EXPECT_EQ(lines, std::vector<std::string>{c.told});
        }
    }
    // Memory back, every one of them loads.
    EXPECT_TRUE(LoadPixmap(png));
    EXPECT_TRUE(LoadImage(jpg));
    EXPECT_TRUE(LoadImage(inMemory));
    EXPECT_EQ(ReadPixel(kept, 5, 5), 0xFF3C78B4u);
    EXPECT_TRUE(DecodeImageFrame(*letGo, 0));
}

} // namespace
} // namespace vsm
