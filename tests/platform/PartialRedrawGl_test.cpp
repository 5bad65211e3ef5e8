// The real backend draws a frame only where it differs from the last one shown, when the back
// buffer holds that frame, and shows nothing new when nothing changed: the picture is the same
// as a frame drawn whole, pixel for pixel, at any scale of the window.
#include "platform/Backend.h"
#include "platform/Headless.h"
#include "platform/Platform.h"
#include "platform/real/Gl.h"
#include "platform/real/RealBackendGl.h"
#include "support/RealWindow.h"
#include "support/RepaintCheck.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace vsm {
namespace {

using test::Argb;
using test::ScreenPixel;

ImagePtr ImageOf(int w, int h, uint32_t (*colour)(int x, int y), int flags = 0) {
    PixmapPtr p = CreatePixmap(w, h);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++)
            p->pixels[static_cast<size_t>(y * w + x)] = colour(x, y);
    return LoadImage(p, flags);
}

PresentCounts Since(const PresentCounts& before) {
    const PresentCounts& now = FramePresentCounts();
    PresentCounts d;
    d.whole = now.whole - before.whole;
    d.partial = now.partial - before.partial;
    d.partShown = now.partShown - before.partShown;
    d.unshown = now.unshown - before.unshown;
    d.checked = now.checked - before.checked;
    d.differing = now.differing - before.differing;
    d.pixelsDiffering = now.pixelsDiffering - before.pixelsDiffering;
    return d;
}

// The window sizes a player meets: the game's own, and full screen on common screens, where the
// picture is scaled (1.28 on 1024x768) and letterboxed (1.6 on 1280x1024, bars above and below).
struct WindowSize {
    int w, h;
};
constexpr WindowSize kWindowSizes[] = {{800, 600}, {1024, 768}, {1280, 1024}};

class PartialRedrawGl : public ::testing::Test {
  protected:
    void Open(const char* mode, WindowSize size = {800, 600}) {
        std::string error;
        ASSERT_TRUE(test::OpenRealWindow(&error, "VSM_PARTIAL_REDRAW", mode, size.w, size.h)) << error;
        backdrop = ImageOf(800, 600, [](int x, int y) { return Argb(x % 256, y % 256, (x + y) % 256); });
        sprite = ImageOf(24, 24, [](int x, int y) { return Argb(250, 200, 0, (x + y) % 2 ? 255 : 120); });
        MakeFace(0);
    }
    void Close() {
        backdrop.reset();
        sprite.reset();
        face.reset();
        test::CloseRealWindow();
        StandInRendererForTests(std::nullopt);
    }
    void TearDown() override { Close(); }

    // A clock's face: a small picture of the same size each time, so it takes the room on the
    // shared page of the one it replaces.
    void MakeFace(int t) {
        const int shade = (t * 37) % 256;
        PixmapPtr p = CreatePixmap(30, 30);
        for (uint32_t& px : p->pixels)
            px = Argb(shade, 255 - shade, 90);
        face = LoadImage(p, 0);
    }
    static uint32_t FaceColour(int t) { return Argb(t * 37 % 256, 255 - t * 37 % 256, 90); }

    // A screen of the game's kind: an opaque backdrop, a sprite on a path, a clock's face made anew
    // every few frames, a translucent panel, an oval, a line, a pixmap and a cleared corner that
    // change now and then. The face is made anew after it is drawn, as a screen's update that
    // follows its drawing does: the one it replaces gives its room back once the frame is drawn,
    // and the next frame draws the new face in that very room, at the same place, reading other
    // texels through the same coordinates.
    void DrawScene(int t) {
        ResetDrawState();
        DrawImage(backdrop, 0, 0);
        SetBlend(ALPHABLEND);
        DrawImage(sprite, 100.0f + static_cast<float>(t * 7 % 500), 200.0f + 40.0f * std::sin(t * 0.3f));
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
        if (t % 4 == 3) MakeFace(t + 1);
    }

    ImagePtr backdrop, sprite, face;
};

// Every frame drawn in part is compared with the same frame drawn whole ("check"), over the whole
// window, bars included, in a window of the game's size and in windows it is scaled up to fit.
TEST_F(PartialRedrawGl, FramesDrawnWhereTheyChangedMatchTheWholeFramePixelForPixel) {
    for (const WindowSize size : kWindowSizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Open("check", size);
        const PresentCounts before = FramePresentCounts();
        for (int t = 0; t < 20; t++) {
            DrawScene(t);
            Flip(0);
        }
        const PresentCounts d = Since(before);
        EXPECT_GT(d.partial, 14);
        EXPECT_EQ(d.checked, d.partial);
        EXPECT_EQ(d.differing, 0) << d.pixelsDiffering << " pixels differ";
        // No trail: where the sprite stood a frame ago, the backdrop shows again.
        DrawScene(0);
        Flip(0);
        DrawScene(1);
        Flip(0);
        EXPECT_EQ(ScreenPixel(105, 205), Argb(105, 205, (105 + 205) % 256));
        Close();
    }
}

// Thin lines, points, pixmaps and turned pictures come and go with their edges on the edges of
// the tiles the damage is marked in, and shapes creep by fractions of a pixel: what the rasterizer
// fills beside an edge (a line's end, a scaled pixmap's rounded corner) stays within what is drawn
// again, at every scale.
TEST_F(PartialRedrawGl, ShapesOnTheEdgesOfTheDamageGridLeaveNothingBehind) {
    for (const WindowSize size : kWindowSizes) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Open("check", size);
        const ImagePtr spark = ImageOf(
            8, 8, [](int x, int y) { return Argb(255, 40 * x % 256, 30 * y % 256, 255); }, FILTEREDIMAGE);
        const PresentCounts before = FramePresentCounts();
        for (int t = 0; t < 12; t++) {
            ResetDrawState();
            SetClsColor(20, 30, 40);
            Cls();
            for (int i = 0; i < 48; i++) {
                // Each shape in a cell of 64x64 of its own, shown every other frame, at an edge of
                // the grid that a scaled window's rounding moves one way or the other.
                if ((i + t) % 2 == 0) continue;
                const int edgeX = 64 * (i % 12) + 32 + 16 * (i / 12 % 2),
                          edgeY = 64 * (i / 12) + 32 + 16 * (i % 2);
                const int w = 3 + i % 6, h = 2 + i % 5;
                const float x = static_cast<float>(edgeX), y = static_cast<float>(edgeY);
                ResetDrawState();
                switch (i % 4) {
                case 0: { // a pixmap ending on the edge, right and below
                    PixmapPtr block = CreatePixmap(w, h);
                    for (uint32_t& px : block->pixels)
                        px = Argb(200, 0, 200);
                    DrawPixmap(block, edgeX - w, edgeY - h);
                    break;
                }
                case 1: // nearly level and upright lines starting on the edge (with the half pixel a
                        // line is moved by)
                    SetColor(255, 200, 0);
                    DrawLine(x - 0.5f, y - 0.5f, x - 0.5f + static_cast<float>(4 * w), y - 0.2f);
                    DrawLine(x - 0.5f, y + 8.5f, x - 0.2f, y + 8.5f + static_cast<float>(4 * h));
                    break;
                case 2: // points on either side of the edge
                    SetColor(0, 255, 120);
                    Plot(x - 1.0f, y - 1.0f);
                    Plot(x, y);
                    break;
                default: // a filtered picture turned, at a fraction of a pixel
                    SetRotation(static_cast<float>(7 * i + t));
                    DrawImage(spark, x - 8.0f + 0.37f * static_cast<float>(t % 3), y - 8.25f);
                    break;
                }
            }
            Flip(0);
        }
        const PresentCounts d = Since(before);
        EXPECT_GE(d.partial, 8);
        EXPECT_EQ(d.differing, 0) << d.pixelsDiffering << " pixels differ";
        Close();
    }
}

// On this machine's renderer the back buffer holds the last frame: after the probe's frames the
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
        EXPECT_EQ(moving.unshown, 0);
        EXPECT_EQ(still.unshown - moving.unshown, 19); // the first of them still moved
        if (std::string(mode) == "auto") {
            EXPECT_LE(moving.whole, 4); // the probe's
            EXPECT_GE(moving.partial, 16);
        } else {
            EXPECT_EQ(moving.whole, 20);
            EXPECT_EQ(moving.partial, 0);
        }
        EXPECT_EQ(ScreenPixel(610, 90), FaceColour(20));
        Close();
    }
}

// A back buffer that does not hold the frame shown after the swap, with no buffer age told (a GPU
// that flips its buffers): painted over (here magenta), or holding the frame before the one shown,
// brought back by a flip between two buffers. The probe finds that out and every frame is drawn
// whole: nothing of the other picture shows. The window is uncovered just after the first frame,
// which carried the probe's first mark, and the probe starts again: the flip then brings back a
// buffer that carries the first mark where the new probe drew its own, and only the second mark
// tells that older buffer apart.
TEST_F(PartialRedrawGl, ABackBufferThatDoesNotHoldTheFrameShownAfterTheSwapIsDrawnWhole) {
    // The whole 800x600 drawable, as GL reads and writes it.
    auto readAll = [] {
        std::vector<uint32_t> pixels(800 * 600);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(0, 0, 800, 600, GL_BGRA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    };
    // Writes over the whole back buffer, then sets back what the backend keeps set between frames.
    auto overwrite = [](const std::vector<uint32_t>* pixels) {
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (pixels) {
            glDisable(GL_BLEND);
            glDisable(GL_ALPHA_TEST);
            glDisable(GL_TEXTURE_2D);
            glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
            glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
            glPixelZoom(1.0f, 1.0f);
            glWindowPos2i(0, 0);
            glDrawPixels(800, 600, GL_BGRA, GL_UNSIGNED_BYTE, pixels->data());
        } else {
            glClearColor(1, 0, 1, 1);
            glClear(GL_COLOR_BUFFER_BIT);
            glClearColor(0, 0, 0, 1);
        }
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
        glEnable(GL_SCISSOR_TEST);
    };
    for (const bool flips : {false, true}) {
        SCOPED_TRACE(flips ? "the frame before brought back by a flip" : "painted over");
        Open("auto");
        // The flip's other buffer: black until it holds a frame shown.
        std::vector<uint32_t> other(800 * 600, 0xFF000000u);
        const PresentCounts before = FramePresentCounts();
        for (int t = 0; t < 20; t++) {
            DrawScene(t);
            if (t == 0) {
                SDL_Event uncovered{};
                uncovered.type = SDL_WINDOWEVENT;
                uncovered.window.event = SDL_WINDOWEVENT_EXPOSED;
                ASSERT_EQ(SDL_PushEvent(&uncovered), 1) << SDL_GetError();
            }
            Flip(0);
            // What was shown, read before the back buffer loses it (this renderer's swap keeps it).
            for (const auto& [x, y] : {std::pair{5, 5}, {400, 300}, {790, 590}})
                EXPECT_EQ(ScreenPixel(x, y), Argb(x % 256, y % 256, (x + y) % 256))
                    << x << "," << y << ", frame " << t;
            if (flips) {
                std::vector<uint32_t> shown = readAll();
                overwrite(&other);
                other = std::move(shown);
            } else {
                overwrite(nullptr);
            }
        }
        const PresentCounts d = Since(before);
        EXPECT_EQ(d.whole, 20);
        EXPECT_EQ(d.partial, 0);
        Close();
    }
}

// Changes scattered over the screen are drawn whole once the patches that would cover them cover
// most of the screen, though each changes only a few of its tiles; a few are drawn in part. A frame
// drawn in part shows the bounds of its patches, whatever lies between them.
TEST_F(PartialRedrawGl, AFrameIsDrawnInPartOnlyWhereItsPatchesCoverLittleAndShowsTheirBounds) {
    Open("on");
    const ImagePtr spark = ImageOf(8, 8, [](int, int) { return Argb(255, 255, 255); });
    auto sparks = [&](int n, int t) {
        ResetDrawState();
        DrawImage(backdrop, 0, 0);
        for (int i = 0; i < n; i++)
            DrawImage(spark, static_cast<float>((i * 97 + t) % 790), static_cast<float>((i * 53) % 590));
        Flip(0);
    };
    for (const int n : {120, 10}) {
        SCOPED_TRACE(std::to_string(n) + " sparks");
        sparks(n, 0);
        const PresentCounts before = FramePresentCounts();
        for (int t = 1; t <= 10; t++)
            sparks(n, t);
        const PresentCounts d = Since(before);
        EXPECT_EQ(d.whole, n == 10 ? 0 : 10);
        EXPECT_EQ(d.partial, n == 10 ? 10 : 0);
    }
    // Two sprites far apart: what is shown is about the two of them (their tiles, and the margins
    // a shape's box has), not blocks of 128 pixels around them.
    PresentCounts before;
    for (int t = 0; t < 10; t++) {
        if (t == 1) before = FramePresentCounts();
        ResetDrawState();
        DrawImage(backdrop, 0, 0);
        DrawImage(sprite, static_cast<float>(100 + t), 150);
        DrawImage(sprite, static_cast<float>(600 + t), 420);
        Flip(0);
    }
    const PresentCounts d = Since(before);
    ASSERT_EQ(d.partial, 9);
    const int64_t around = ((600 + 10 + 24 + 18) - (100 - 18)) * ((420 + 24 + 18) - (150 - 18));
    EXPECT_LE(d.partShown, 9 * around);
}

// On a GPU the back buffer is trusted only where the window system tells its age: with an age of
// 1 (it holds the last frame shown) the frames are drawn in part, with any other age or none they
// are drawn whole and no probe is made; a still frame is left unshown all the same. A software
// renderer trusts a buffer age where it is told, as well.
TEST_F(PartialRedrawGl, OnAGpuOnlyABufferAgeOfOneLetsAFrameBeDrawnInPart) {
    struct Case {
        bool gpu;
        int bufferAge;
        bool inPart;
    };
    for (const Case c : {Case{true, -1, false}, Case{true, 0, false}, Case{true, 1, true},
                         Case{true, 2, false}, Case{false, 1, true}, Case{false, 2, false}}) {
        SCOPED_TRACE(std::string(c.gpu ? "GPU" : "software renderer") + ", buffer age " +
                     std::to_string(c.bufferAge));
        StandInRendererForTests(RendererStandIn{.gpu = c.gpu, .bufferAge = c.bufferAge, .atStep = {}});
        Open("auto");
        const PresentCounts before = FramePresentCounts();
        for (int t = 0; t < 12; t++) {
            DrawScene(t);
            Flip(0);
        }
        for (int t = 0; t < 5; t++) {
            DrawScene(12);
            Flip(0);
        }
        const PresentCounts d = Since(before);
        if (c.inPart) {
            EXPECT_LE(d.whole, 2); // the display's opening and its first showing
            EXPECT_GE(d.partial, 11);
        } else {
            EXPECT_EQ(d.whole, 13);
            EXPECT_EQ(d.partial, 0);
        }
        EXPECT_EQ(d.unshown, 4);
        Close();
    }
}

// A frame of the probe read back before it ends (a screen keeping its picture for the next, a
// screenshot) is drawn before the probe could read its mark: that frame takes no step of the
// probe, which goes on after it, and the frames after are drawn in part.
TEST_F(PartialRedrawGl, AFrameReadBackDuringTheProbeLeavesTheProbeItsAnswer) {
    for (const int readAt : {0, 1, 2, 3}) {
        SCOPED_TRACE("read back in frame " + std::to_string(readAt));
        Open("auto");
        const PresentCounts before = FramePresentCounts();
        for (int t = 0; t < 30; t++) {
            DrawScene(t);
            if (t == readAt) {
                EXPECT_EQ(ScreenPixel(400, 300), Argb(400 % 256, 300 % 256, 700 % 256));
            }
            Flip(0);
        }
        const PresentCounts d = Since(before);
        EXPECT_GE(d.partial, 23);
        Close();
    }
}

// The probe's marks are shown with the frames that carry them (every pixel of the back buffer is
// shown at a swap): each is the picture's own pixel changed by a step or two of 255, which no one
// can see, and the probe still has its answer.
TEST_F(PartialRedrawGl, TheProbesMarksAreNotToBeSeen) {
    for (const WindowSize size : {kWindowSizes[0], kWindowSizes[2]}) {
        SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
        Open("auto", size);
        const PresentCounts before = FramePresentCounts();
        for (int t = 0; t < 12; t++) {
            DrawScene(t);
            Flip(0);
            // What was shown, read from the back buffer, which holds it on this renderer.
            const uint32_t shown = ScreenPixel(0, 599), drawn = Argb(0, 599 % 256, 599 % 256);
            for (const int shift : {16, 8, 0})
                EXPECT_LE(std::abs(static_cast<int>((shown >> shift) & 255) -
                                   static_cast<int>((drawn >> shift) & 255)),
                          2)
                    << std::hex << shown << " shown for " << drawn << ", frame " << std::dec << t;
        }
        EXPECT_GE(Since(before).partial, 8);
        Close();
    }
}

// The repaint check sees past this renderer, whose back buffer keeps the last frame and so hides a
// frame that depends on it: one that leaves part of its picture unpainted, or blends over what the
// last frame left, is found; one that paints all of its picture is not.
TEST(RepaintCheckGl, FramesThatDependOnTheLastAreFoundWhereTheBufferKeepsIt) {
    struct Case {
        const char* what;
        void (*draw)();
        bool leans;
    };
    const Case cases[] = {
        {"cleared, then a rectangle",
         [] {
             Cls();
             DrawRect(100, 100, 200, 100);
         },
         false},
        {"a rectangle over the left half only", [] { DrawRect(0, 0, 400, 600); }, true},
        {"the whole screen at half alpha",
         [] {
             SetBlend(ALPHABLEND);
             SetAlpha(0.5f);
             DrawRect(0, 0, 800, 600);
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeadlessBackendControl& headless = UseHeadlessBackend();
        for (int frame = 0; frame < 2; ++frame) {
            SetColor(40, 90, 160);
            c.draw();
            Flip(0);
        }
        const std::vector<test::RecordedFrame> frames = test::SplitIntoFrames(headless.DrawLog());
        ASSERT_EQ(frames.size(), 2u);
        int leaning = 0;
        test::FramesLeaningOnTheLast(frames, "", 0, &leaning);
        EXPECT_EQ(leaning, c.leans ? 2 : 0);
    }
}

} // namespace
} // namespace vsm
