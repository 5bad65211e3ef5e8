// Tests of what one screen hands over to the next: its last picture, given once and only to the
// frame right after the one that kept it, drawn opaque with its black kept black.
#include "services/ServicesFixture.h"

#include "services/ScreenHandOver.h"
#include "support/RealWindow.h"

namespace vsm::test {
namespace {

using ScreenHandOverTest = ServicesTest;

TEST_F(ScreenHandOverTest, ThePictureGoesOnlyToTheFrameAfterTheOneThatKeptIt) {
    const struct {
        const char* name;
        bool keep;
        int flipsAfter;
        bool handed;
    } cases[] = {
        {"kept in the frame presented last", true, 1, true},
        {"another frame presented since", true, 2, false},
        {"its frame not presented yet", true, 0, false},
        {"nothing kept", false, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.keep) KeepScreenPicture();
        for (int i = 0; i < c.flipsAfter; ++i)
            Flip();
        const ImagePtr picture = TakeScreenPicture();
        EXPECT_EQ(picture != nullptr, c.handed);
        if (picture) {
            EXPECT_EQ(ImageWidth(picture), 800);
            EXPECT_EQ(ImageHeight(picture), 600);
        }
        // Handed over once.
        EXPECT_EQ(TakeScreenPicture(), nullptr);
    }
}

TEST_F(ScreenHandOverTest, AScreenStartsFromThePictureOrFromBlack) {
    KeepScreenPicture();
    Flip();
    hl->ClearDrawLog();
    const ImagePtr picture = TakeScreenPicture();
    for (const ImagePtr& base : {picture, ImagePtr()}) {
        SCOPED_TRACE(base ? "a picture" : "none");
        hl->ClearDrawLog();
        SetAlpha(0.3f);
        SetColor(10, 20, 30);
        SetScale(2, 2);
        DrawScreenPicture(base);
        const std::vector<DrawCall>& log = hl->DrawLog();
        ASSERT_EQ(log.size(), base ? 2u : 1u);
        EXPECT_EQ(log[0].op, "cls");
        if (base) {
            EXPECT_EQ(log[1].image, base);
            EXPECT_EQ(log[1].x, 0);
            EXPECT_EQ(log[1].y, 0);
            EXPECT_EQ(log[1].state.alpha, 1.0f);
            EXPECT_EQ(log[1].state.r + log[1].state.g + log[1].state.b, 3 * 255);
            EXPECT_EQ(log[1].state.scaleX, 1.0f);
        }
    }
}

// On the real backend: the kept picture holds what the frame drew, opaque, black included.
class ScreenHandOverGl : public RealWindowTest {
  protected:
    static uint32_t At(int x, int y) {
        const PixmapPtr p = GrabPixmap(x, y, 1, 1);
        return p ? p->pixels[0] : 0;
    }
};

TEST_F(ScreenHandOverGl, ThePictureKeptIsTheFrameAsDrawnBlackIncluded) {
    // Blue, a black square and a half-transparent red square over it.
    SetClsColor(0, 0, 255);
    Cls();
    SetColor(0, 0, 0);
    DrawRect(100, 100, 50, 50);
    SetBlend(ALPHABLEND);
    SetAlpha(0.5f);
    SetColor(255, 0, 0);
    DrawRect(300, 100, 50, 50);
    ResetDrawState();
    const uint32_t blue = At(10, 10), black = At(120, 120), blend = At(320, 120);
    KeepScreenPicture();
    Flip(0);
    const ImagePtr picture = TakeScreenPicture();
    ASSERT_TRUE(picture);
    // Drawn over green: every pixel as it was, and opaque.
    SetClsColor(0, 255, 0);
    Cls();
    SetClsColor(0, 0, 0);
    DrawScreenPicture(picture);
    EXPECT_EQ(At(10, 10) & 0xFFFFFFu, blue & 0xFFFFFFu);
    EXPECT_EQ(At(120, 120) & 0xFFFFFFu, black & 0xFFFFFFu);
    EXPECT_EQ(At(320, 120) & 0xFFFFFFu, blend & 0xFFFFFFu);
    for (const uint32_t pixel : LockImage(picture)->pixels)
        ASSERT_EQ(pixel >> 24, 0xFFu);
}

} // namespace
} // namespace vsm::test
