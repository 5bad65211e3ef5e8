// The real backend draws a frame only where it differs from the last one shown, when the back
// buffer keeps that frame, and shows nothing new when nothing changed: the picture is the same
// as a frame drawn whole, pixel for pixel.
#include "platform/Backend.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "platform/real/Gl.h"
#include "platform/real/RealBackendGl.h"
#include "support/RealWindow.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

namespace vsm {
namespace {

uint32_t Argb(int r, int g, int b, int a = 255) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

ImagePtr Picture(int w, int h, uint32_t (*colour)(int x, int y)) {
    PixmapPtr p = CreatePixmap(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            p->pixels[static_cast<size_t>(y * w + x)] = colour(x, y);
    return LoadImage(p, 0);
}

uint32_t ScreenAt(int x, int y) {
    PixmapPtr p = GrabPixmap(x, y, 1, 1);
    return p ? (p->pixels[0] | 0xFF000000u) : 0;
}

PresentCounts Since(const PresentCounts& before) {
    const PresentCounts& now = FramePresentCounts();
    PresentCounts d;
    d.whole = now.whole - before.whole;
    d.partial = now.partial - before.partial;
    d.kept = now.kept - before.kept;
    d.checked = now.checked - before.checked;
    d.differing = now.differing - before.differing;
    d.pixelsDiffering = now.pixelsDiffering - before.pixelsDiffering;
    return d;
}

class PartialRedrawGl : public ::testing::Test {
  protected:
    void Open(const char* mode) {
        std::string error;
        ASSERT_TRUE(test::OpenRealWindow(&error, "VSM_PARTIAL_REDRAW", mode)) << error;
        backdrop = Picture(800, 600, [](int x, int y) { return Argb(x % 256, y % 256, (x + y) % 256); });
        sprite = Picture(24, 24, [](int x, int y) { return Argb(250, 200, 0, (x + y) % 2 ? 255 : 120); });
    }
    void Close() {
        backdrop.reset();
        sprite.reset();
        face.reset();
        faceMadeAt = -1;
        test::CloseRealWindow();
    }
    void TearDown() override { Close(); }

    // A screen of the game's kind: an opaque backdrop, a sprite on a path, a picture made anew
    // every few frames (a clock's face: the same size, so the same room of a shared page), a
    // translucent panel with a text, a pixmap and a cleared corner that change now and then.
    void DrawScene(int t) {
        ResetDrawState();
        DrawImage(backdrop, 0, 0);
        SetBlend(ALPHABLEND);
        DrawImage(sprite, 100.0f + static_cast<float>(t * 7 % 500), 200.0f + 40.0f * std::sin(t * 0.3f));
        if ((t % 4 == 0 && t != faceMadeAt) || !face) {
            faceMadeAt = t;
            const int shade = (t * 37) % 256;
            PixmapPtr p = CreatePixmap(30, 30);
            for (uint32_t& px : p->pixels)
                px = Argb(shade, 255 - shade, 90);
            face = LoadImage(p, 0);
        }
        DrawImage(face, 600, 80);
        SetColor(0, 0, 0);
        SetAlpha(0.5f);
        DrawRect(300, 400, 200, 80);
        SetAlpha(1);
        SetColor(255, 255, 255);
        SetRotation(static_cast<float>(t % 3) * 10.0f);
        DrawOval(420, 420, 30, 20);
        SetRotation(0);
        DrawLine(0, static_cast<float>(550 + t % 5), 799, 550);
        PixmapPtr block = CreatePixmap(16, 16);
        for (uint32_t& px : block->pixels)
            px = Argb(0, 0, (t / 10) % 2 ? 255 : 0);
        DrawPixmap(block, 50, 50);
        SetViewport(700, 500, 40, 40);
        SetClsColor((t / 6) % 2 ? 255 : 0, 0, 0);
        Cls();
        SetViewport(0, 0, 800, 600);
    }

    ImagePtr backdrop, sprite, face;
    int faceMadeAt = -1;
};

// Every frame drawn in part is compared with the same frame drawn whole ("check").
TEST_F(PartialRedrawGl, FramesDrawnWhereTheyChangedMatchTheWholeFramePixelForPixel) {
    Open("check");
    const PresentCounts before = FramePresentCounts();
    for (int t = 0; t < 90; t++) {
        DrawScene(t);
        Flip(0);
    }
    const PresentCounts d = Since(before);
    EXPECT_GT(d.partial, 60);
    EXPECT_EQ(d.checked, d.partial);
    EXPECT_EQ(d.differing, 0) << d.pixelsDiffering << " pixels differ";
    // No trail: where the sprite stood a frame ago, the backdrop shows again.
    DrawScene(0);
    Flip(0);
    DrawScene(1);
    Flip(0);
    EXPECT_EQ(ScreenAt(105, 205), Argb(105, 205, (105 + 205) % 256));
}

// On this machine's renderer the back buffer keeps the last frame: after the probe's frames the
// frames are drawn in part, and a frame that draws what the last one did is not shown at all.
// Forced off (a GPU that flips its buffers), every frame shown is drawn whole, as it always was.
TEST_F(PartialRedrawGl, StillFramesAreNotShownAndOnlyAProvenBackBufferIsDrawnInPart) {
    for (const char* mode : {"auto", "off"}) {
        SCOPED_TRACE(mode);
        Open(mode);
        const PresentCounts before = FramePresentCounts();
        for (int t = 0; t < 20; t++) {
            DrawScene(t);
            Flip(0);
        }
        const PresentCounts moving = Since(before);
        for (int t = 0; t < 20; t++) {
            DrawScene(20);
            Flip(0);
        }
        const PresentCounts still = Since(before);
        EXPECT_EQ(moving.kept, 0);
        EXPECT_EQ(still.kept - moving.kept, 19); // the first of them still moved
        if (std::string(mode) == "auto") {
            EXPECT_LE(moving.whole, 4); // the probe's
            EXPECT_GE(moving.partial, 16);
        } else {
            EXPECT_EQ(moving.whole, 20);
            EXPECT_EQ(moving.partial, 0);
        }
        EXPECT_EQ(ScreenAt(610, 90), Argb(20 * 37 % 256, 255 - 20 * 37 % 256, 90));
        Close();
    }
}

} // namespace
} // namespace vsm
