// RealBackendGl: the frame's items drawn into the back buffer (whole, or where they changed), the
// probe of the back buffer, the letterboxed placement of the screen and reading it back.
#include "RealBackendGl.h"

#include "ScreenFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace vsm {

namespace {

// Past this many items that differ between two frames, or when the patches to draw would cover
// more than this share of the screen, the frame is drawn whole: finding and drawing the patches
// would cost more than it saves.
constexpr int MAX_DIFFERENCES = 256;
constexpr double MAX_SHARE = 0.5;
// Each patch is drawn by going over the frame's items again, which costs about as much as filling
// this many more pixels: patches closer than that are drawn as one.
constexpr int MAX_PATCHES = 16;
constexpr int MERGE_BELOW = 6000;

// The probe's two marks, drawn into the picture's bottom-left pixel over one frame each.
constexpr uint32_t MARK_ONE = 0x13579B, MARK_TWO = 0xB97531;

int64_t framesEnded = 0; // shown or not

} // namespace

PartialRedraw PartialRedrawFromEnvironment() {
    const char* v = std::getenv("VSM_PARTIAL_REDRAW");
    if (!v) return PartialRedraw::Auto;
    if (std::strcmp(v, "off") == 0) return PartialRedraw::Off;
    if (std::strcmp(v, "on") == 0) return PartialRedraw::On;
    if (std::strcmp(v, "check") == 0) return PartialRedraw::Check;
    return PartialRedraw::Auto;
}

PresentCounts& FramePresentCounts() {
    static PresentCounts counts;
    return counts;
}

bool RealBackend::Gl::Create(std::string* /*why*/) {
    context = SetGlContextLive(true);
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const std::string name = renderer ? reinterpret_cast<const char*>(renderer) : "";
    softwareRenderer =
        name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
        name.find("Software Rasterizer") != std::string::npos || name.find("swrast") != std::string::npos;
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    frame.Clear();
    shown.Clear();
    shownValid = false;
    drawnUpTo = 0;
    probe = Probe::NotYet;
    BeginFrame(drawableW, drawableH);
    ClearTarget();
    return true;
}

void RealBackend::Gl::Destroy() {
    if (!Live()) return;
    frame.Clear();
    shown.Clear();
    shownValid = false;
    AfterFrameSent();
    context = 0;
}

void RealBackend::Gl::BeginFrame(int dw, int dh) {
    if (!Live()) return;
    dw = std::max(dw, 1);
    dh = std::max(dh, 1);
    if (dw != drawableW || dh != drawableH) Exposed();
    drawableW = dw;
    drawableH = dh;
    // The same fit as the pointer's; GL counts rows from the bottom.
    const ScreenFit fit = FitScreen(drawableW, drawableH);
    const int w = fit.w, h = fit.h, x = fit.x, y = drawableH - fit.y - fit.h;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(x, y, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const ScreenPlacement placement{x, y, static_cast<float>(w) / SCREEN_WIDTH};
    if (!(placement == batch.Placement())) Exposed();
    batch.SetPlacement(placement);
    batch.Begin();
}

void RealBackend::Gl::Exposed() {
    wholeNext = true;
    probe = Probe::NotYet;
}

void RealBackend::Gl::ClearBars() {
    const ScreenFit fit = FitScreen(drawableW, drawableH);
    const int w = fit.w, h = fit.h, x = fit.x, y = drawableH - fit.y - fit.h;
    if (w == drawableW && h == drawableH) return;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    auto bar = [](int bx, int by, int bw, int bh) {
        if (bw <= 0 || bh <= 0) return;
        glScissor(bx, by, bw, bh);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    bar(0, 0, x, drawableH);
    bar(x + w, 0, drawableW - x - w, drawableH);
    bar(x, 0, w, y);
    bar(x, y + h, w, drawableH - y - h);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    batch.Forget();
}

void RealBackend::Gl::DrawRest() {
    frame.Seal(TexelWritesSinceShown(), TextureOpaque, drawnUpTo);
    if (drawnUpTo == 0) ClearBars();
    batch.Draw(frame, drawnUpTo, frame.Items().size(), nullptr);
    drawnUpTo = frame.Items().size();
}

void RealBackend::Gl::ProbeBefore() {
    if (probe != Probe::MarkedOne && probe != Probe::MarkedTwo) return;
    const ScreenPlacement& p = batch.Placement();
    unsigned char rgba[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(p.x, p.y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    const uint32_t seen =
        static_cast<uint32_t>(rgba[0]) << 16 | static_cast<uint32_t>(rgba[1]) << 8 | rgba[2];
    const uint32_t mark = probe == Probe::MarkedOne ? MARK_ONE : MARK_TWO;
    if (seen != mark)
        probe = Probe::DoesNotHold;
    else if (probe == Probe::MarkedTwo)
        probe = Probe::Holds;
}

void RealBackend::Gl::ProbeAfter() {
    if (probe != Probe::NotYet && probe != Probe::MarkedOne) return;
    const uint32_t mark = probe == Probe::NotYet ? MARK_ONE : MARK_TWO;
    const ScreenPlacement& p = batch.Placement();
    glEnable(GL_SCISSOR_TEST);
    glScissor(p.x, p.y, 1, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(static_cast<float>(mark >> 16) / 255.0f, static_cast<float>((mark >> 8) & 255) / 255.0f,
                 static_cast<float>(mark & 255) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    batch.Forget();
    probe = probe == Probe::NotYet ? Probe::MarkedOne : Probe::MarkedTwo;
}

RealBackend::Gl::Shown RealBackend::Gl::FinishFrame(bool showing, int bufferAge, bool mayLeaveUnshown) {
    PresentCounts& counts = FramePresentCounts();
    const int64_t number = framesEnded++;
    shownPart = {};
    if (!Live()) return Shown::Not;
    frame.Seal(TexelWritesSinceShown(), TextureOpaque);
    ForgetTexelWrites();
    const bool readBack = drawnUpTo > 0;
    if (!showing) {
        // Nothing shows the frames: the window's next picture starts afresh.
        frame.Clear();
        drawnUpTo = 0;
        wholeNext = true;
        return Shown::Not;
    }
    const bool probing = mode == PartialRedraw::Auto && bufferAge < 0 && Probing();
    bool holds = false;
    switch (mode) {
    case PartialRedraw::Off:
        holds = false;
        break;
    case PartialRedraw::On:
    case PartialRedraw::Check:
        holds = true;
        break;
    case PartialRedraw::Auto:
        holds = bufferAge >= 0 ? bufferAge == 1 : probe == Probe::Holds;
        break;
    }
    const bool whole = wholeNext || !shownValid || readBack || probing;
    // A frame that draws what the last one shown did is not shown again: the window still shows
    // that picture, whatever the back buffer holds.
    if (!whole && mayLeaveUnshown && frame.SameAs(shown)) {
        counts.unshown++;
        frame.Clear();
        return Shown::Not;
    }
    std::vector<ScreenBox> drawn;
    if (!whole && holds && FindPatches(drawn)) {
        if (drawn.empty() && mayLeaveUnshown) {
            counts.unshown++;
            frame.Clear();
            return Shown::Not;
        }
        for (const ScreenBox& patch : drawn) {
            batch.Draw(frame, 0, frame.Items().size(), &patch);
            shownPart = shownPart.Around(patch);
        }
        drawnUpTo = frame.Items().size();
        counts.partial++;
        counts.partShown += shownPart.Area();
        if (mode == PartialRedraw::Check) {
            const int64_t before = counts.differing;
            CheckAgainstWhole();
            if (counts.differing > before && counts.firstDiffering < 0) counts.firstDiffering = number;
        }
    } else {
        if (probing) ProbeBefore();
        DrawRest();
        if (probing && Probing()) ProbeAfter();
        counts.whole++;
    }
    std::swap(frame, shown);
    frame.Clear();
    shownValid = true;
    drawnUpTo = 0;
    // A frame read back part-way was drawn in two goes, with texels perhaps written between
    // them: the next is drawn whole rather than compared with it.
    wholeNext = readBack;
    return shownPart.Empty() ? Shown::Whole : Shown::Part;
}

bool RealBackend::Gl::FindPatches(std::vector<ScreenBox>& drawn) const {
    DamageTiles damage;
    if (!FindDamage(frame, shown, damage, MAX_DIFFERENCES) || damage.Share() > MAX_SHARE) return false;
    drawn = damage.Patches(MAX_PATCHES, MERGE_BELOW);
    int64_t area = 0;
    for (const ScreenBox& patch : drawn)
        area += patch.Area();
    return static_cast<double>(area) <= MAX_SHARE * SCREEN_WIDTH * SCREEN_HEIGHT;
}

void RealBackend::Gl::CheckAgainstWhole() {
    std::vector<uint32_t> partial = ReadDrawable();
    ClearBars();
    batch.Draw(frame, 0, frame.Items().size(), nullptr);
    std::vector<uint32_t> whole = ReadDrawable();
    PresentCounts& counts = FramePresentCounts();
    counts.checked++;
    int64_t differing = 0;
    for (size_t i = 0; i < partial.size(); i++)
        differing += (partial[i] & 0xFFFFFFu) != (whole[i] & 0xFFFFFFu) ? 1 : 0;
    if (differing > 0 && counts.firstPartial.empty()) {
        counts.firstPartial = std::move(partial);
        counts.firstWhole = std::move(whole);
        counts.firstWidth = drawableW;
        counts.firstHeight = drawableH;
    }
    if (differing > 0) counts.differing++;
    counts.pixelsDiffering += differing;
}

std::vector<uint32_t> RealBackend::Gl::ReadDrawable() const {
    const auto w = static_cast<size_t>(drawableW), h = static_cast<size_t>(drawableH);
    std::vector<uint32_t> rows(w * h), picture(w * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, drawableW, drawableH, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // GL gives the bottom row first.
    for (size_t r = 0; r < h; r++)
        std::copy_n(rows.data() + (h - 1 - r) * w, w, picture.data() + r * w);
    return picture;
}

void RealBackend::Gl::ClearTarget() {
    if (!Live()) return;
    // What was drawn before belongs to the display as it was.
    frame.Clear();
    drawnUpTo = 0;
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    batch.Begin();
    shownValid = false;
    wholeNext = true;
}

void RealBackend::Gl::PaintPicture(int r, int g, int b) {
    if (!Live()) return;
    const ScreenPlacement& p = batch.Placement();
    glEnable(GL_SCISSOR_TEST);
    glScissor(p.x, p.y, static_cast<int>(std::lround(SCREEN_WIDTH * p.scale)),
              static_cast<int>(std::lround(SCREEN_HEIGHT * p.scale)));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                 static_cast<float>(b) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    batch.Begin();
    shownValid = false;
    wholeNext = true;
}

void RealBackend::Gl::Read(int x0, int y0, int x1, int y1, uint32_t* out) {
    DrawRest();
    const ScreenPlacement& p = batch.Placement();
    const int cw = x1 - x0, ch = y1 - y0;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    if (p.scale == 1.0f) {
        std::vector<uint32_t> rows(static_cast<size_t>(cw) * static_cast<size_t>(ch));
        glReadPixels(p.x + x0, p.y + SCREEN_HEIGHT - y1, cw, ch, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
        // GL gives the bottom row first.
        for (int r = 0; r < ch; r++)
            std::copy_n(rows.data() + static_cast<size_t>(ch - 1 - r) * static_cast<size_t>(cw), cw,
                        out + static_cast<size_t>(r) * static_cast<size_t>(cw));
        return;
    }
    const int pw = static_cast<int>(std::lround(SCREEN_WIDTH * p.scale)),
              ph = static_cast<int>(std::lround(SCREEN_HEIGHT * p.scale));
    std::vector<uint32_t> picture(static_cast<size_t>(pw) * static_cast<size_t>(ph));
    glReadPixels(p.x, p.y, pw, ph, GL_BGRA, GL_UNSIGNED_BYTE, picture.data());
    for (int r = 0; r < ch; r++) {
        const int py = std::clamp(
            static_cast<int>((static_cast<float>(SCREEN_HEIGHT - y0 - r) - 0.5f) * p.scale), 0, ph - 1);
        for (int c = 0; c < cw; c++) {
            const int px =
                std::clamp(static_cast<int>((static_cast<float>(x0 + c) + 0.5f) * p.scale), 0, pw - 1);
            out[static_cast<size_t>(r) * static_cast<size_t>(cw) + static_cast<size_t>(c)] =
                picture[static_cast<size_t>(py) * static_cast<size_t>(pw) + static_cast<size_t>(px)];
        }
    }
}

} // namespace vsm
