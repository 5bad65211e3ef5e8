// The shared pages of small pictures on the real backend: pictures that come and go with levels
// and screens give their room back, so a long play does not pile up pages, and a picture that
// takes a room given back shows its own pixels while the pictures that stay keep theirs.
#include "platform/Backend.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "platform/real/Gl.h"
#include "support/RealWindow.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace vsm {
namespace {

using test::Argb;
using test::ScreenPixel;

using SharedPagesGl = test::RealWindowTest;

TEST_F(SharedPagesGl, PicturesThatComeAndGoReuseTheRoomOfThePagesAndThoseThatStayKeepTheirPixels) {
    const uint32_t stayColour = Argb(200, 40, 0);
    ImagePtr stays = test::PlainPicture(30, 30, stayColour);
    DrawImage(stays, 700, 500);
    const int pagesAtStart = LiveTextureCounts().picturePages;

    // A level's worth of pictures, loaded, drawn and let go, level after level: each round alone
    // fills most of a page (40 rooms of 66x66 and 20 of 34x34 on 512x512 pages).
    for (int round = 0; round < 30; round++) {
        SCOPED_TRACE(round);
        std::vector<ImagePtr> level;
        for (int i = 0; i < 60; i++) {
            const int side = i < 40 ? 64 : 32;
            level.push_back(test::PlainPicture(side, side, Argb(round * 8, i * 4, 255 - i)));
        }
        ResetDrawState();
        for (int i = 0; i < 60; i++)
            DrawImage(level[static_cast<size_t>(i)], static_cast<float>((i % 10) * 66),
                      static_cast<float>((i / 10) * 66));
        DrawImage(stays, 700, 500);
        for (int i : {0, 39, 40, 59})
            ASSERT_EQ(ScreenPixel((i % 10) * 66 + 5, (i / 10) * 66 + 5), Argb(round * 8, i * 4, 255 - i))
                << i;
        ASSERT_EQ(ScreenPixel(705, 505), stayColour);
        Flip(0);
        level.clear();
        ASSERT_LE(LiveTextureCounts().picturePages, pagesAtStart + 2);
    }

    // One picture replaced by another of its size, again and again, while now and then a picture
    // that stays is loaded beside it (a clock's face changing every second of a level whose
    // pages also take what the level shows for good).
    const int pagesBefore = LiveTextureCounts().picturePages;
    std::vector<ImagePtr> kept;
    for (int tick = 0; tick < 1200; tick++) {
        ImagePtr face = test::PlainPicture(30, 30, Argb(tick % 256, 255 - tick % 256, 7));
        DrawImage(face, 100, 500);
        if (tick % 40 == 0) {
            kept.push_back(test::PlainPicture(8, 8, Argb(1, 2, tick % 256)));
            DrawImage(kept.back(), 200, 500);
        }
        if (tick % 100 == 0) {
            ASSERT_EQ(ScreenPixel(110, 510), Argb(tick % 256, 255 - tick % 256, 7)) << tick;
            ASSERT_EQ(ScreenPixel(705, 505), stayColour) << tick;
        }
        Flip(0);
    }
    EXPECT_LE(LiveTextureCounts().picturePages, pagesBefore + 1);
    for (size_t i = 0; i < kept.size(); i++) {
        DrawImage(kept[i], 200, 500);
        ASSERT_EQ(ScreenPixel(203, 503), Argb(1, 2, static_cast<int>(i * 40) % 256)) << i;
    }
}

// A picture drawn, let go and replaced by another of its size within one frame: the drawing of the
// first still waits in the batch (same page texture, so nothing flushed it), and the second must
// not be written over the room it samples. Once on a page that other pictures hold (the room goes
// to the list of free rooms), once alone on the page being filled (the page starts again at its
// top).
TEST_F(SharedPagesGl, APictureLetGoInTheMiddleOfAFrameIsDrawnWithItsOwnPixels) {
    const uint32_t red = Argb(220, 0, 0), green = Argb(0, 220, 0), grey = Argb(90, 90, 90);
    for (bool sharedPage : {true, false}) {
        SCOPED_TRACE(sharedPage ? "a page other pictures hold" : "alone on the page being filled");
        std::string error;
        ASSERT_TRUE(test::OpenRealWindow(&error)) << error;
        ImagePtr other;
        if (sharedPage) {
            other = test::PlainPicture(20, 20, grey);
            DrawImage(other, 300, 300);
        }
        ImagePtr a = test::PlainPicture(30, 30, red);
        DrawImage(a, 0, 0);
        a.reset();
        ImagePtr b = test::PlainPicture(30, 30, green);
        DrawImage(b, 100, 0);
        EXPECT_EQ(ScreenPixel(5, 5), red);
        EXPECT_EQ(ScreenPixel(105, 5), green);
        Flip(0);
        // The room comes back once the frame is sent: a third picture of that size takes it.
        const int pages = LiveTextureCounts().picturePages;
        ImagePtr c = test::PlainPicture(30, 30, grey);
        DrawImage(c, 200, 0);
        EXPECT_EQ(ScreenPixel(205, 5), grey);
        EXPECT_EQ(LiveTextureCounts().picturePages, pages);
    }
}

// Pictures held for the whole run, as the game's globals hold theirs: this file's statics are set
// up before the backend's and so are torn down after them.
std::vector<ImagePtr> heldForTheRun;

// Draws pictures with textures of their own and on the shared pages into the held list, lets one
// texture go while the context lives, then leaves the program with the context still live (the
// backend is not closed at exit, the display may be gone by then).
int ExitWithPicturesOnTextures() {
    std::string error;
    if (!test::OpenRealWindow(&error)) return 2;
    {
        ImagePtr gone = test::PlainPicture(600, 20, Argb(9, 9, 9));
        DrawImage(gone, 0, 0);
        Flip(0);
    }
    Flip(0);
    for (int i = 0; i < 8; i++) {
        heldForTheRun.push_back(test::PlainPicture(i < 4 ? 600 : 20, 20, Argb(i * 20, 0, 0)));
        DrawImage(heldForTheRun.back(), 0, static_cast<float>(i * 22));
    }
    Flip(0);
    std::exit(0);
}

class ExitGl : public ::testing::Test {
  protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The textures of pictures let go during the program's exit are noted for deleting after the
// backend's own statics may be gone: the program must still end cleanly. A write to a freed list
// is stopped for certain in the sanitizer build; the plain allocator may let it pass unseen.
TEST_F(ExitGl, PicturesOnTexturesHeldUntilTheProgramEndsAreLetGoCleanly) {
    EXPECT_EXIT(ExitWithPicturesOnTextures(), ::testing::ExitedWithCode(0), "");
}

} // namespace
} // namespace vsm
