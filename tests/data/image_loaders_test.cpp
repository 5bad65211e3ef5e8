// Tests of the image and pixmap loaders: paths, pictures passed through, wrong kinds and reports.
#include "data/ImageLoaders.h"

#include "platform/Headless.h"

#include "PictureFiles.h"
#include "support/TestAssets.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace vsm {
namespace {

using tools::PngForm;

// Runs the image and pixmap loaders on files and on ready-made pictures, checking both the object
// returned and the notifications raised. Before each test the fixture switches to the headless
// backend, whose control records the notifications, and saves a 3 x 2 PNG with one known pixel in
// a scratch folder. A path that cannot be loaded gives null and a notice, an argument of the wrong
// kind gives an empty object and a notice, and the JPEG 2000 loaders give null silently.
// Notifications pile up in control, so the table tests clear them before each case.
class ImageLoaders : public testing::Test {
  protected:
    void SetUp() override {
        control = &UseHeadlessBackend();
        dir = test::ScratchDir("imgload");
        PixmapPtr p = CreatePixmap(3, 2);
        WritePixel(p, 1, 1, 0xFF112233);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs without
        // its picture.
        ASSERT_TRUE(SavePixmapPNG(p, dir + "/pic.png"));
    }
    HeadlessBackendControl* control = nullptr;
    std::string dir;
};

TEST_F(ImageLoaders, PathsLoadOrAreReported) {
    ImagePtr image = FLoadImage(dir + "/pic.png");
    ASSERT_TRUE(image);
    EXPECT_EQ(ImageWidth(image), 3);
    PixmapPtr pixmap = FLoadPixmap(dir + "/pic.png");
    ASSERT_TRUE(pixmap);
    EXPECT_EQ(ReadPixel(pixmap, 1, 1), 0xFF112233u);
    EXPECT_TRUE(control->notifications.empty());

    EXPECT_EQ(FLoadImage(dir + "/missing.png"), nullptr);
    EXPECT_EQ(FLoadPixmap(dir + "/missing.png"), nullptr);
    // Asserted rather than expected, since the lines below index the list. Each loader reports for
    // itself, so two failed loads leave two equal notices.
    ASSERT_EQ(control->notifications.size(), 2u);
    EXPECT_EQ(control->notifications[0], "Nie mozna zaladowac obrazka: " + dir + "/missing.png");
    EXPECT_EQ(control->notifications[1], "Nie mozna zaladowac obrazka: " + dir + "/missing.png");
}

// A file that is there but refused is told in the game's line and, under it in the same box, why
// (what the printed line says after the file's name), so that a player knows a smaller photograph
// would do; a missing file is told by the game's line alone.
TEST_F(ImageLoaders, ARefusedPictureIsToldWithWhyUnderTheGamesLine) {
    const PngForm rgba{64, 48, 8, 6, false, {}, {}};
    const std::vector<uint8_t> rows = tools::PngRawRows(rgba, [](int, int, int) { return uint16_t(200); });
    const std::string tooLarge = " pixels, more than the game draws (2048 a side, 3840000 in all)";
    struct Case {
        const char* name;
        std::function<bool(const std::string& path)> make;
        std::string reason; // the box's second line; none when empty
        int printed;        // lines printed for each load
    };
    const Case cases[] = {
        {"wider than a side may be",
         [](const std::string& p) {
             // Only the side limit is broken here: 2049 is one over 2048, while 2049 x 600 is
             // 1229400 pixels, well under 3840000.
             return tools::WritePictureFile(p, tools::FlatPng(2049, 600, 0xFF204060u));
         },
         "The picture declares 2049 x 600" + tooLarge, 1},
        {"far more data than its pixels need",
         [&](const std::string& p) {
             // The declared size is small and allowed, so the amount of packed data is the only
             // ground for refusal. The lambda captures rgba and rows by reference; both are
             // declared before the table and outlive it.
             return tools::WritePictureFile(p,
                                            tools::PngFile(rgba, tools::ZlibFloodThenStored(rows, 100000)));
         },
         "The picture (64 x 48 pixels) holds far more data than its pixels need", 1},
        {"damaged",
         [](const std::string& p) {
             return tools::WritePictureFile(p, tools::FlatPng(640, 480, 0xFF204060u, 0));
         },
         "The picture (640 x 480 pixels) is damaged", 1},
        {"a JPEG cut in half",
         [](const std::string& p) {
             // The front half keeps the header, so the reason can still name 800 x 600 although
             // the pixel data breaks off.
             const std::vector<uint8_t> jpeg = tools::NoiseJpeg(800, 600);
             return tools::WritePictureFile(
                 p, std::vector<uint8_t>(jpeg.begin(), jpeg.begin() + jpeg.size() / 2));
         },
         "The picture (800 x 600 pixels) is damaged", 1},
        {"a 12-bit JPEG",
         [](const std::string& p) {
             std::vector<uint8_t> jpeg = tools::FlatJpeg(64, 48, 0x204060);
             // The file is written only if the frame could be changed; otherwise make returns
             // false and the assertion in the loop stops the test.
             return tools::SetJpegFrame(jpeg, 0xC1, 12) && tools::WritePictureFile(p, jpeg);
         },
         "The picture (64 x 48 pixels) is a kind of JPEG the game does not read (12-bit, lossless or "
         "hierarchical)",
         1},
        {"no picture",
         [](const std::string& p) {
             // The path ends in .png here and in the JPEG cases alike, so the reasons expected
             // depend on the content and not on the extension.
             return tools::WritePictureFile(p, {'n', 'o', 't', ' ', 'o', 'n', 'e'});
         },
         "The file is neither a PNG nor a JPEG picture", 1},
        {"larger than the game reads",
         [](const std::string& p) {
             std::error_code ec;
             // resize_file needs an existing file, so an empty one is created first.
             std::ofstream(p).close();
             // 65 << 20 is 68157440 bytes, 1 MB above the limit of 64 MB.
             std::filesystem::resize_file(p, uintmax_t(65) << 20, ec); // sparse: nothing written
             return !ec;
         },
         "The file is larger than 64 MB, more than the game reads for a picture", 1},
        {"a folder", [](const std::string& p) { return std::filesystem::create_directory(p); },
         "It is a folder, not a picture", 1},
        {"missing", [](const std::string&) { return true; }, "", 0},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh number for each case keeps one case's file from being met by the next; the
        // "missing" case relies on nothing being at its path.
        const std::string path = dir + "/refused-" + std::to_string(index++) + ".png";
        ASSERT_TRUE(c.make(path));
        const std::string box =
            "Nie mozna zaladowac obrazka: " + path + (c.reason.empty() ? "" : "\n" + c.reason);
        control->notifications.clear();
        // Both loaders run inside one capture, which is why the count expected below is twice the
        // lines for a single load.
        const std::vector<std::string> printed = test::Printed([&] {
            EXPECT_EQ(FLoadImage(path), nullptr);
            EXPECT_EQ(FLoadPixmap(path), nullptr);
        });
        EXPECT_EQ(control->notifications, (std::vector<std::string>{box, box}));
        // The printed line is still printed, once a load, and says the same after the file's name.
        ASSERT_EQ(printed.size(), static_cast<size_t>(c.printed * 2));
        // rfind at position 0 is a test for a prefix. Only reasons that open with "The picture"
        // share their tail with the printed line: "The picture (640 x 480 pixels) is damaged" is
        // printed as "image not loaded: ", the path, then " (640 x 480 pixels) is damaged".
        if (c.printed > 0 && c.reason.rfind("The picture", 0) == 0) {
            EXPECT_EQ(printed[0],
                      "image not loaded: " + path + c.reason.substr(std::string("The picture").size()));
        }
        // The reason belongs to the file refused: another file's box does not take it.
        if (!c.reason.empty()) {
            control->notifications.clear();
            test::Printed([&] { NotifyImageNotLoaded(dir + "/other.png"); });
            EXPECT_EQ(control->notifications,
                      std::vector<std::string>{"Nie mozna zaladowac obrazka: " + dir + "/other.png"});
        }
    }
}

TEST_F(ImageLoaders, PicturesPassThroughAndWrongKindsGiveEmptyObjects) {
    ImagePtr image = CreateImage(4, 4);
    PixmapPtr pixmap = CreatePixmap(2, 2);
    // These compare pointers: a picture already of the right kind comes back as the same object,
    // not as a copy.
    EXPECT_EQ(FLoadImage(image), image);
    EXPECT_EQ(FLoadPixmap(pixmap), pixmap);
    EXPECT_TRUE(control->notifications.empty());

    const std::string notImage = "Probojesz zaladowac niewlasciwy typ obiektu jako TImage";
    const std::string notPixmap = "Probojesz zaladowac niewlasciwy typ obiektu jako TPixmap";
    struct Case {
        const char* what;
        std::function<bool()> call; // true when an empty object of the right kind came back
        std::string note;
    } cases[] = {
        {"image from empty path",
         [] {
             // An empty path counts as a wrong kind of argument, not as a missing file: the result
             // is an empty object instead of null, and the notice names the type.
             auto i = FLoadImage("");
             return i && i->frames.empty();
         },
         notImage},
        {"image from pixmap",
         [&] {
             auto i = FLoadImage(pixmap);
             return i && i->frames.empty();
         },
         notImage},
        {"image from null",
         [] {
             // A null picture is handled the same way, so the caller gets an object without frames
             // rather than null.
             auto i = FLoadImage(ImagePtr());
             return i && i->frames.empty();
         },
         notImage},
        {"pixmap from empty path",
         [] {
             auto p = FLoadPixmap(std::string());
             return p && p->pixels.empty();
         },
         notPixmap},
        {"pixmap from image",
         [&] {
             auto p = FLoadPixmap(image);
             return p && p->pixels.empty();
         },
         notPixmap},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        control->notifications.clear();
        EXPECT_TRUE(c.call());
        // Comparing the whole list also proves that exactly one notice was raised.
        EXPECT_EQ(control->notifications, std::vector<std::string>{c.note});
    }
}

TEST_F(ImageLoaders, Jpeg2000ReadsThePngTwinSilently) {
    // The fixture wrote only pic.png, so the width of 3 shows that ".jp2" was replaced by ".png"
    // before reading.
    PixmapPtr p = LoadJPEG2000(dir + "/pic.jp2");
    ASSERT_TRUE(p);
    EXPECT_EQ(PixmapWidth(p), 3);
    // Without an extension the ".png" is appended.
    EXPECT_TRUE(LoadJPEG2000(dir + "/pic"));
    EXPECT_EQ(LoadJPEG2000(dir + "/absent.jp2"), nullptr);
    // As an image, with the flags given and the file it came from.
    ImagePtr image = LoadImageJPEG2000(dir + "/pic.jp2", FILTEREDIMAGE);
    ASSERT_TRUE(image);
    EXPECT_EQ(ImageWidth(image), 3);
    EXPECT_EQ(image->flags, FILTEREDIMAGE);
    EXPECT_TRUE(image->file);
    EXPECT_EQ(LoadImageJPEG2000(dir + "/absent.jp2"), nullptr);
    EXPECT_TRUE(control->notifications.empty());
}

} // namespace
} // namespace vsm
