// BackBufferState: the decision between a frame drawn whole and one drawn in part, and the probe of
// the back buffer.
#include "BackBufferState.h"

namespace vsm {

namespace {

// The probe's two marks, drawn into the picture's bottom-left pixel over one frame each: the bits
// each turns in red, green and blue, in steps of the buffer's least step.
constexpr int MARK_ONE[3] = {1, 2, 1}, MARK_TWO[3] = {2, 1, 2};

} // namespace

void BackBufferState::NewContext(int redBits, int greenBits, int blueBits) {
    const int bits[3] = {redBits, greenBits, blueBits};
    markFlips_[0] = markFlips_[1] = 0;
    for (int c = 0; c < 3; c++) {
        // The least step of the colour in 0..255.
        const uint32_t step = bits[c] >= 2 && bits[c] <= 8 ? 1u << (8 - bits[c]) : 1u;
        markFlips_[0] |= MARK_ONE[c] * step << (16 - 8 * c);
        markFlips_[1] |= MARK_TWO[c] * step << (16 - 8 * c);
    }
    shownIntact_ = false;
    probe_ = Probe::NotYet;
}

void BackBufferState::Exposed() {
    shownIntact_ = false;
    probe_ = Probe::NotYet;
}

void BackBufferState::Lost() {
    shownIntact_ = false;
}

BackBufferState::Drawn BackBufferState::EndFrame(BackBufferQueries& queries, bool readBack,
                                                 const DrawInPart& inPart, const DrawWhole& whole) {
    const int bufferAge = queries.BufferAge();
    const bool software = queries.SoftwareRenderer();
    const bool probing = ProbesThisFrame(bufferAge, software);
    if (shownIntact_ && !readBack && !probing) {
        const Drawn drawn = inPart(Holds(bufferAge, software));
        if (drawn != Drawn::Whole) return drawn;
    }
    // A frame read back drew over the last mark before the probe could read it: it takes no step,
    // and the probe starts again with the next frame.
    if (probing && readBack) probe_ = Probe::NotYet;
    if (probing && !readBack) ProbeBefore(queries);
    whole();
    if (probing && !readBack && ProbeUnderWay()) ProbeAfter(queries);
    // A frame read back part-way was drawn in two goes, with texels perhaps written between them:
    // the next is drawn whole rather than compared with it.
    shownIntact_ = !readBack;
    return Drawn::Whole;
}

bool BackBufferState::ProbesThisFrame(int bufferAge, bool software) const {
    return mode_ == PartialRedraw::Auto && bufferAge < 0 && software && ProbeUnderWay();
}

bool BackBufferState::Holds(int bufferAge, bool software) const {
    switch (mode_) {
    case PartialRedraw::Off:
        return false;
    case PartialRedraw::On:
    case PartialRedraw::Check:
        return true;
    case PartialRedraw::Auto:
        break;
    }
    if (bufferAge >= 0) return bufferAge == 1;
    // Without a buffer age, a GPU may flip its buffers or copy them, and change from one to the
    // other with no word to the game (a compositor that stops redirecting a full-screen window, or
    // starts again): a probe's answer would not last, and a whole frame costs a GPU little.
    return software && probe_ == Probe::Holds;
}

void BackBufferState::ProbeBefore(BackBufferQueries& queries) {
    if (probe_ != Probe::MarkedOne && probe_ != Probe::MarkedTwo) return;
    if (queries.ProbePixel() != mark_)
        probe_ = Probe::DoesNotHold;
    else if (probe_ == Probe::MarkedTwo)
        probe_ = Probe::Holds;
}

void BackBufferState::ProbeAfter(BackBufferQueries& queries) {
    if (probe_ != Probe::NotYet && probe_ != Probe::MarkedOne) return;
    // The mark is the pixel the frame drew with its lowest bits turned: every pixel of the back
    // buffer is shown at the swap, the mark's too, so it is kept to what no one sees. Its two
    // patterns differ from each other and from what a fade's step does to a pixel, so that an
    // older frame or the other mark is not taken for it: a buffer that a flip brings back holding
    // the first mark (drawn before the window was uncovered and the probe began again) is told
    // apart by the second.
    const uint32_t drawn = queries.ProbePixel();
    queries.PaintProbePixel(drawn ^ (probe_ == Probe::NotYet ? markFlips_[0] : markFlips_[1]));
    // As the buffer holds it; a buffer that cannot hold it apart from the picture cannot be probed.
    mark_ = queries.ProbePixel();
    if (mark_ == drawn)
        probe_ = Probe::DoesNotHold;
    else
        probe_ = probe_ == Probe::NotYet ? Probe::MarkedOne : Probe::MarkedTwo;
}

} // namespace vsm
