// BackBufferState: whether the window's back buffer holds the last frame shown, and so how a frame
// is drawn: whole, or only where it differs from that frame. Known from the mode, from the buffer
// age where the window system tells it, or on a software renderer that tells none from a probe: two
// marks drawn over two swaps and read back. It draws nothing itself: what it must know of the
// machine it asks through BackBufferQueries.
#pragma once

#include <cstdint>
#include <functional>

namespace vsm {

// How the frames are drawn, from VSM_PARTIAL_REDRAW: "auto" (the default) redraws only what
// changed where the back buffer is known to hold the last frame shown: on any renderer where the
// window system tells a buffer age of 1, and on a software renderer where a probe shows it (a GPU
// may stop keeping it, or start flipping, with no word to the game: there every frame is drawn
// whole); "off" draws every frame whole, "on" redraws only what changed without asking, and
// "check" does as "on" and then draws each such frame whole again to compare the two.
enum class PartialRedraw { Auto, Off, On, Check };

// What the state of the back buffer is found out from: the window system and the renderer. Each
// answer is asked for the frame being ended, before it is swapped.
class BackBufferQueries {
  public:
    virtual ~BackBufferQueries() = default;
    // The back buffer's age where the window system tells it (1: it holds the last frame shown,
    // 0: nothing defined, 2 or more: an older frame), else -1.
    virtual int BufferAge() const = 0;
    // Whether the renderer draws on the CPU (Mesa's llvmpipe, softpipe, swrast).
    virtual bool SoftwareRenderer() const = 0;
    // The colour (0xRRGGBB) of the picture's bottom-left pixel as the back buffer holds it now.
    virtual uint32_t ProbePixel() const = 0;
    // Paints the picture's bottom-left pixel in the colour (0xRRGGBB), or as near as the buffer
    // holds it.
    virtual void PaintProbePixel(uint32_t rgb) = 0;
};

class BackBufferState {
  public:
    enum class Drawn { Not, Part, Whole };
    // Draws the frame only where it differs from the last one shown, given whether the back buffer
    // holds that frame: Part when it did; Not when the frame is left unshown (it draws what the
    // last one did); Whole, with nothing drawn, when the frame is better drawn whole.
    using DrawInPart = std::function<Drawn(bool holds)>;
    // Draws the frame whole.
    using DrawWhole = std::function<void()>;

    void SetMode(PartialRedraw mode) { mode_ = mode; }
    PartialRedraw Mode() const { return mode_; }
    // A new context, whose colours have these many bits: nothing of its back buffer is known yet,
    // and the probe's marks turn the lowest bits it holds.
    void NewContext(int redBits, int greenBits, int blueBits);
    // What the window shows may be lost (uncovered, resized, shown again): the next frame is drawn
    // whole, and the back buffer is probed again.
    void Exposed();
    // The back buffer was drawn over between frames, or a frame went unshown: the next frame is
    // drawn whole.
    void Lost();
    // Ends a frame: asks the buffer age and the renderer, then has the frame drawn in part where it
    // need not be drawn whole (a frame after one drawn whole for nothing known, `readBack`: drawn
    // whole already for a read-back, or a frame of the probe), else whole, with the probe's steps
    // around it. Answers how the frame was drawn; a frame drawn is the last one shown from then on.
    Drawn EndFrame(BackBufferQueries& queries, bool readBack, const DrawInPart& inPart,
                   const DrawWhole& whole);

  private:
    enum class Probe { NotYet, MarkedOne, MarkedTwo, Holds, DoesNotHold };
    bool ProbeUnderWay() const {
        return probe_ == Probe::NotYet || probe_ == Probe::MarkedOne || probe_ == Probe::MarkedTwo;
    }
    // Whether the back buffer is probed in this frame: only in the default mode on a software
    // renderer, where the window system tells no buffer age, until the probe has its answer.
    bool ProbesThisFrame(int bufferAge, bool software) const;
    // Whether the back buffer holds the last frame shown, by the mode, the buffer age or (on a
    // software renderer) the probe.
    bool Holds(int bufferAge, bool software) const;
    // One step of the probe before the frame is drawn (reads the last mark) and after (draws the
    // next).
    void ProbeBefore(BackBufferQueries& queries);
    void ProbeAfter(BackBufferQueries& queries);

    PartialRedraw mode_ = PartialRedraw::Auto;
    // The last frame shown was drawn in one go and nothing was drawn over it since (a new size, an
    // exposed window, a frame read back part-way, a clear between frames): where the back buffer
    // keeps it, it holds that frame.
    bool shownIntact_ = false;
    Probe probe_ = Probe::NotYet;
    uint32_t markFlips_[2] = {0x010201, 0x020102}; // the bits each mark turns in the pixel
    uint32_t mark_ = 0;                            // the last mark drawn, as the buffer holds it
};

} // namespace vsm
