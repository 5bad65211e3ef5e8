// RealBackendGl: the GL side of the real backend: the frame recorded as a list of items until it ends,
// then drawn straight into the window's back buffer, the logical screen letterboxed in it: whole,
// only where it differs from the last frame shown, or not at all when it shows the same.
#pragma once

#include "BackBufferState.h"
#include "FrameDamage.h"
#include "FrameList.h"
#include "Gl.h"
#include "RealBackend.h"
#include "SpriteBatch.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vsm {

// How the frames are drawn (PartialRedraw), from VSM_PARTIAL_REDRAW: "auto", "off", "on" or
// "check"; anything else is "auto".
PartialRedraw PartialRedrawFromEnvironment();

// Whether a cross-fade of two pictures may be drawn in one pass (SpriteBatch::MakeOnePassFade),
// from VSM_CROSS_FADE: "two-pass" draws each picture in a pass of its own, as any two items.
// Even when allowed, it is drawn in one pass only on a software renderer (on a GPU a pass costs
// little, and its blending's rounding is its own) whose two passes give the very pixels of the
// one, as checked when the context is made.
bool OnePassFadesFromEnvironment();

// The steps of a context's set-up at which a test may make a fault happen (RendererStandIn).
enum class GlSetUpStep {
    Drawing,            // the context's drawing state is set up
    OnePassFadeProgram, // the one-pass fade's program is made
};

// What tests make the real backend believe of the machine, from the next display opened on: that
// its renderer is a GPU's (or a software one), and that the window system tells `bufferAge` as the
// back buffer's age (-1: it tells none). `atStep`, when set, is called at each step of the set-up
// and may throw what the machine would there (std::bad_alloc when memory runs out). Nothing
// (nullopt) puts back what the machine says.
struct RendererStandIn {
    bool gpu = true;
    int bufferAge = -1;
    std::function<void(GlSetUpStep)> atStep;
};
void StandInRendererForTests(const std::optional<RendererStandIn>& standIn);
const std::optional<RendererStandIn>& RendererStandInForTests();

// What the real backend did with the frames it was given, for tests and benchmarks.
struct PresentCounts {
    int64_t whole = 0;           // frames drawn whole and shown
    int64_t partial = 0;         // frames drawn only where they changed, and shown
    int64_t partShown = 0;       // of them, the screen's pixels shown (the bounds of their patches)
    int64_t unshown = 0;         // frames not shown: they drew what the last one shown did
    int64_t checked = 0;         // "check": frames drawn in part, then compared with the whole
    int64_t differing = 0;       // of them, those whose two pictures differ
    int64_t pixelsDiffering = 0; // the pixels that differ in all of them
    int64_t firstDiffering = -1; // the first such frame, counted over every frame
    int64_t onePassFades = 0;    // cross-fades drawn in one pass (both pictures read at once)
    int64_t draws = 0;           // GL draw calls the frames' items took
    // Its two pictures, drawn in part and whole: the whole drawable, bars included, as ARGB of
    // firstWidth x firstHeight, top row first.
    std::vector<uint32_t> firstPartial, firstWhole;
    int firstWidth = 0, firstHeight = 0;
};
PresentCounts& FramePresentCounts();

// The GL side answers what the back buffer's state is found out from (BackBufferQueries): the
// renderer and the probe's pixel from GL, the buffer age from the window system, as the backend
// asks it.
class RealBackend::Gl : private BackBufferQueries {
  public:
    // `windowBufferAge` tells the back buffer's age as the window system does (BufferAge).
    explicit Gl(std::function<int()> windowBufferAge) : windowBufferAge_(std::move(windowBufferAge)) {}

    // Sets up the current context for drawing. False (with the reason) when it cannot draw.
    bool Create(std::string* why);
    void Destroy();
    bool Live() const { return context_ != 0 && context_ == LiveGlContext(); }
    void SetMode(PartialRedraw mode) { backBuffer_.SetMode(mode); }
    // Whether cross-fades may be drawn in one pass (OnePassFadesFromEnvironment), from the next
    // context made on.
    void AllowOnePassFades(bool allow) { onePassFadesAllowed_ = allow; }
    // The context draws on the CPU (Mesa's llvmpipe, softpipe, swrast): it draws a frame only
    // when asked to finish it or during the swap.
    bool SoftwareRenderer() const override { return softwareRenderer_; }

    // The frame being drawn, as the drawing calls record it.
    FrameList& Frame() { return frame_; }
    // Places the next frame in a drawable of dw x dh pixels: the logical screen scaled to fit in
    // its middle with a top-left-origin pixel projection. A new size is drawn whole, and whether
    // the back buffer holds the last frame is found out again.
    void BeginFrame(int dw, int dh);
    // What the window shows may be lost (uncovered, resized, shown again): the next frame is drawn
    // whole and shown, and the back buffer is probed again.
    void Exposed();
    // Ends the frame: draws what must be drawn into the back buffer and answers how to show it:
    // not at all, whole, or only its part that changed (ShownPartRect), as the back buffer's state
    // decides (BackBufferState). `mayLeaveUnshown` allows a frame that draws what the last one did
    // to be left unshown; `showing` is false while no window shows the frames (nothing is drawn).
    enum class Shown { Not, Whole, Part };
    Shown FinishFrame(bool showing, bool mayLeaveUnshown);
    // Where the part shown of the frame last drawn in part lies on the framebuffer.
    FramebufferRect ShownPartRect() const { return batch_.OnFramebuffer(shownPart_); }
    // The whole drawable black, opaque.
    void ClearTarget();
    // The screen's picture (not the bars) filled with one opaque colour.
    void PaintPicture(int r, int g, int b);
    // Reads the screen's pixels (x0, y0)-(x1, y1), inside the screen, top row first, as ARGB, as
    // the frame drew them so far. At a scale other than 1 each screen pixel reads the drawn pixel
    // under its centre.
    void Read(int x0, int y0, int x1, int y1, uint32_t* out);

  private:
    // The steps of FinishFrame, in the order it takes them.
    // The frame's items sealed; the texel writes they saw are the last frame's news no more.
    void SealFrame();
    // Nothing shows the frames: the frame goes, and the window's next picture starts afresh.
    void DropFrame();
    // A frame that need not be drawn whole: left unshown when it draws what the last one shown
    // did, else drawn in the patches where it differs when the back buffer `holds` that frame and
    // they cover little; Whole, with nothing drawn, otherwise.
    BackBufferState::Drawn DrawInPart(bool holds, bool mayLeaveUnshown, int64_t number);
    // The patches to draw the frame in, where it differs from the last one shown; false when the
    // frame is better drawn whole.
    bool FindPatches(std::vector<ScreenBox>& patches) const;
    // The frame drew what the last one shown did: it is not shown.
    Shown LeaveUnshown();
    // Draws the frame only within the patches (and in "check" mode compares it with the whole).
    void DrawPatches(const std::vector<ScreenBox>& patches, int64_t number);
    // Draws what is left of the frame whole.
    void DrawWhole();
    // The frame drawn becomes the last one shown.
    Shown FrameShown();

    // BackBufferQueries: the window system's buffer age, and the picture's bottom-left pixel
    // (the renderer's kind is SoftwareRenderer above).
    int BufferAge() const override { return windowBufferAge_ ? windowBufferAge_() : -1; }
    uint32_t ProbePixel() const override;
    void PaintProbePixel(uint32_t rgb) override;

    // Draws the items of the frame not drawn yet, whole (the bars first when none was drawn).
    void DrawRest();
    // Draws items [from, to) of the frame, within the box when given, counting the GL draws and
    // the cross-fades drawn in one pass.
    void DrawItems(size_t from, size_t to, const ScreenBox* within);
    // Whether a cross-fade drawn in one pass gives the very pixels of its two passes: two
    // pictures of 128x128 whose texels take every value, the second faded over the first at
    // alphas where roundings differ, drawn both ways at the screen's top-left and read back.
    // Draws over the back buffer: only before the first frame of a context.
    bool OnePassFadeMatchesTwoPasses();
    // Makes the one-pass fade's program and checks it (MakeOnePassFade,
    // OnePassFadeMatchesTwoPasses). False when either fails, memory running out included.
    bool MakeCheckedOnePassFade();
    void ClearBars();
    // The colour (0xRRGGBB) of the framebuffer's pixel (x, y), counted from the bottom-left.
    uint32_t PixelAt(int x, int y) const;
    // The "check" mode: the frame drawn in part, then whole, and the two pictures of the whole
    // drawable compared pixel for pixel, at any scale.
    void CheckAgainstWhole();
    // The drawable's pixels as ARGB, top row first.
    std::vector<uint32_t> ReadDrawable() const;

    std::function<int()> windowBufferAge_;
    uint64_t context_ = 0;
    SpriteBatch batch_;
    FrameList frame_;            // the frame being drawn
    FrameList shown_;            // the last frame shown, as the back buffer holds it
    BackBufferState backBuffer_; // whether it does, and so how the next frame is drawn
    size_t drawnUpTo_ = 0;       // items of `frame_` drawn already: a read-back drew them
    ScreenBox shownPart_;        // the bounds of the patches drawn, when only they were
    int drawableW_ = SCREEN_WIDTH, drawableH_ = SCREEN_HEIGHT;
    bool softwareRenderer_ = false;
    bool onePassFadesAllowed_ = true;
};

} // namespace vsm
