// RealBackendGl: the frame's items drawn into the back buffer (whole, or where they changed), the
// probe of the back buffer, the letterboxed placement of the screen and reading it back.
#include "RealBackendGl.h"

#include "ScreenFit.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <utility>
#include <vector>

namespace vsm {

namespace {

// Up to this many items that differ between two frames, the fewest items are marked damaged (the
// search costs about the square of the differences: 0.3 ms at 256); past it, the frames are
// matched by the items each draws once (20 us for 400 moving sparks), which marks as few where
// the items differ in place or look, as sparks and letters do. When the patches to draw would
// cover more than this share of the screen, the frame is drawn whole: drawing the patches would
// cost more than it saves.
constexpr int MAX_DIFFERENCES = 64;
constexpr double MAX_SHARE = 0.5;
// Each patch is drawn by going over the frame's items again, which costs about as much as filling
// this many more pixels: patches closer than that are drawn as one.
constexpr int MAX_PATCHES = 16;
constexpr int MERGE_BELOW = 6000;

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

bool OnePassFadesFromEnvironment() {
    const char* v = std::getenv("VSM_CROSS_FADE");
    return !(v && std::strcmp(v, "two-pass") == 0);
}

namespace {
std::optional<RendererStandIn> rendererStandIn;
} // namespace

void StandInRendererForTests(const std::optional<RendererStandIn>& standIn) {
    rendererStandIn = standIn;
}

const std::optional<RendererStandIn>& RendererStandInForTests() {
    return rendererStandIn;
}

namespace {
// Where a test's stand-in may make the set-up fail as the machine would.
void SetUpStep(GlSetUpStep step) {
    if (rendererStandIn && rendererStandIn->atStep) rendererStandIn->atStep(step);
}
} // namespace

PresentCounts& FramePresentCounts() {
    static PresentCounts counts;
    return counts;
}

bool RealBackend::Gl::Create(std::string* /*why*/) {
    context_ = SetGlContextLive(true);
    const GLubyte* renderer = glGetString(GL_RENDERER);
    const std::string name = renderer ? reinterpret_cast<const char*>(renderer) : "";
    softwareRenderer_ =
        name.find("llvmpipe") != std::string::npos || name.find("softpipe") != std::string::npos ||
        name.find("Software Rasterizer") != std::string::npos || name.find("swrast") != std::string::npos;
    if (rendererStandIn) softwareRenderer_ = !rendererStandIn->gpu;
    GLint bits[3] = {8, 8, 8};
    glGetIntegerv(GL_RED_BITS, &bits[0]);
    glGetIntegerv(GL_GREEN_BITS, &bits[1]);
    glGetIntegerv(GL_BLUE_BITS, &bits[2]);
    backBuffer_.NewContext(bits[0], bits[1], bits[2]);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_LIGHTING);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    frame_.Clear();
    shown_.Clear();
    drawnUpTo_ = 0;
    BeginFrame(drawableW_, drawableH_);
    SetUpStep(GlSetUpStep::Drawing);
    batch_.UseOnePassFades(softwareRenderer_ && onePassFadesAllowed_ && MakeCheckedOnePassFade());
    ClearTarget();
    return true;
}

bool RealBackend::Gl::MakeCheckedOnePassFade() {
    // A shader compiler out of memory leaves the two passes, which need no program: the game
    // draws its fades as it does on a GPU.
    try {
        SetUpStep(GlSetUpStep::OnePassFadeProgram);
        return batch_.MakeOnePassFade() && OnePassFadeMatchesTwoPasses();
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool RealBackend::Gl::OnePassFadeMatchesTwoPasses() {
    // At the screen's own size only: a scaled screen draws its fades in two passes.
    if (!(batch_.Placement().scale == 1.0f)) return false;
    constexpr int SIDE = 128;
    std::vector<uint32_t> under(SIDE * SIDE), over(SIDE * SIDE);
    for (int y = 0; y < SIDE; y++)
        for (int x = 0; x < SIDE; x++) {
            // Red and blue each pair half of the values under with half of those over.
            const auto d = static_cast<uint32_t>(2 * x + (y & 1)), s = static_cast<uint32_t>(2 * y + (x & 1));
            under[static_cast<size_t>(y * SIDE + x)] = 0xFF000000u | d << 16 | (d * 7 & 255) << 8 | (d ^ 1);
            over[static_cast<size_t>(y * SIDE + x)] = 0xFF000000u | s << 16 | (s * 5 & 255) << 8 | (s ^ 1);
        }
    const std::unique_ptr<GlTexture> a = UploadTexture(under.data(), SIDE, SIDE, true, false);
    const std::unique_ptr<GlTexture> b = UploadTexture(over.data(), SIDE, SIDE, true, false);
    if (!a || !b) return false;
    // Every alpha's pair in a square of its own, four to a row, drawn both ways and read back once
    // each.
    constexpr int ALPHAS[] = {1, 2, 4, 8, 11, 14, 64, 100, 128, 153, 191, 230, 254};
    constexpr int COUNT = static_cast<int>(std::size(ALPHAS)), ROWS = (COUNT + 3) / 4;
    const ScreenBox box{0, 0, 4 * SIDE, ROWS * SIDE};
    FrameList fade;
    for (int k = 0; k < COUNT; k++) {
        const float x = static_cast<float>(k % 4 * SIDE), y = static_cast<float>(k / 4 * SIDE);
        const float side = static_cast<float>(SIDE);
        for (const auto& [texture, alpha] : {std::pair{a->name, 255}, std::pair{b->name, ALPHAS[k]}}) {
            const uint32_t rgba = 0x00FFFFFFu | static_cast<uint32_t>(alpha) << 24;
            fade.NewCall();
            fade.Use({texture, ALPHABLEND, 0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, GL_TRIANGLES});
            fade.Quad({x, y, 0, 0, rgba}, {x + side, y, 1, 0, rgba}, {x + side, y + side, 1, 1, rgba},
                      {x, y + side, 0, 1, rgba});
        }
    }
    fade.Seal({}, [](GLuint) { return true; });
    for (size_t i = 1; i < fade.Items().size(); i += 2)
        if (!fade.Items()[i].fadesOverPrevious) return false;
    const FramebufferRect rect = batch_.OnFramebuffer(box);
    std::vector<uint32_t> once(static_cast<size_t>(rect.w) * static_cast<size_t>(rect.h)), twice(once.size());
    for (std::vector<uint32_t>* read : {&once, &twice}) {
        batch_.UseOnePassFades(read == &once);
        batch_.Draw(fade, 0, fade.Items().size(), &box);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ROW_LENGTH, 0);
        glReadPixels(rect.x, rect.y, rect.w, rect.h, GL_BGRA, GL_UNSIGNED_BYTE, read->data());
    }
    bool same = true;
    for (size_t i = 0; i < once.size(); i++)
        same = same && (once[i] & 0xFFFFFFu) == (twice[i] & 0xFFFFFFu);
    batch_.Forget();
    return same;
}

void RealBackend::Gl::Destroy() {
    if (!Live()) return;
    frame_.Clear();
    shown_.Clear();
    backBuffer_.Lost();
    AfterFrameSent();
    context_ = 0;
}

void RealBackend::Gl::BeginFrame(int dw, int dh) {
    if (!Live()) return;
    dw = std::max(dw, 1);
    dh = std::max(dh, 1);
    if (dw != drawableW_ || dh != drawableH_) Exposed();
    drawableW_ = dw;
    drawableH_ = dh;
    // The same fit as the pointer's; GL counts rows from the bottom.
    const ScreenFit fit = FitScreen(drawableW_, drawableH_);
    const int w = fit.w, h = fit.h, x = fit.x, y = drawableH_ - fit.y - fit.h;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(x, y, w, h);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, SCREEN_WIDTH, SCREEN_HEIGHT, 0, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    const ScreenPlacement placement{x, y, static_cast<float>(w) / SCREEN_WIDTH};
    if (!(placement == batch_.Placement())) Exposed();
    batch_.SetPlacement(placement);
    batch_.Begin();
}

void RealBackend::Gl::Exposed() {
    backBuffer_.Exposed();
}

void RealBackend::Gl::ClearBars() {
    const ScreenFit fit = FitScreen(drawableW_, drawableH_);
    const int w = fit.w, h = fit.h, x = fit.x, y = drawableH_ - fit.y - fit.h;
    if (w == drawableW_ && h == drawableH_) return;
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glEnable(GL_SCISSOR_TEST);
    auto bar = [](int bx, int by, int bw, int bh) {
        if (bw <= 0 || bh <= 0) return;
        glScissor(bx, by, bw, bh);
        glClear(GL_COLOR_BUFFER_BIT);
    };
    bar(0, 0, x, drawableH_);
    bar(x + w, 0, drawableW_ - x - w, drawableH_);
    bar(x, 0, w, y);
    bar(x, y + h, w, drawableH_ - y - h);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    batch_.Forget();
}

void RealBackend::Gl::DrawRest() {
    frame_.Seal(TexelWritesSinceShown(), TextureOpaque, drawnUpTo_);
    if (drawnUpTo_ == 0) ClearBars();
    DrawItems(drawnUpTo_, frame_.Items().size(), nullptr);
    drawnUpTo_ = frame_.Items().size();
}

void RealBackend::Gl::DrawItems(size_t from, size_t to, const ScreenBox* within) {
    const int64_t fades = batch_.OnePassFades(), draws = batch_.Draws();
    batch_.Draw(frame_, from, to, within);
    FramePresentCounts().onePassFades += batch_.OnePassFades() - fades;
    FramePresentCounts().draws += batch_.Draws() - draws;
}

uint32_t RealBackend::Gl::PixelAt(int x, int y) const {
    unsigned char rgba[4] = {};
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return static_cast<uint32_t>(rgba[0]) << 16 | static_cast<uint32_t>(rgba[1]) << 8 | rgba[2];
}

uint32_t RealBackend::Gl::ProbePixel() const {
    const ScreenPlacement& p = batch_.Placement();
    return PixelAt(p.x, p.y);
}

void RealBackend::Gl::PaintProbePixel(uint32_t rgb) {
    const ScreenPlacement& p = batch_.Placement();
    glEnable(GL_SCISSOR_TEST);
    glScissor(p.x, p.y, 1, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(static_cast<float>(rgb >> 16) / 255.0f, static_cast<float>((rgb >> 8) & 255) / 255.0f,
                 static_cast<float>(rgb & 255) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_FALSE);
    batch_.Forget();
}

RealBackend::Gl::Shown RealBackend::Gl::FinishFrame(bool showing, bool mayLeaveUnshown) {
    const int64_t number = framesEnded++;
    shownPart_ = {};
    if (!Live()) return Shown::Not;
    SealFrame();
    if (!showing) {
        DropFrame();
        return Shown::Not;
    }
    const BackBufferState::Drawn drawn = backBuffer_.EndFrame(
        *this, drawnUpTo_ > 0, [&](bool holds) { return DrawInPart(holds, mayLeaveUnshown, number); },
        [&] { DrawWhole(); });
    if (drawn == BackBufferState::Drawn::Not) return LeaveUnshown();
    return FrameShown();
}

void RealBackend::Gl::SealFrame() {
    frame_.Seal(TexelWritesSinceShown(), TextureOpaque);
    ForgetTexelWrites();
}

void RealBackend::Gl::DropFrame() {
    frame_.Clear();
    drawnUpTo_ = 0;
    backBuffer_.Lost();
}

BackBufferState::Drawn RealBackend::Gl::DrawInPart(bool holds, bool mayLeaveUnshown, int64_t number) {
    // A frame that draws what the last one shown did is not shown again: the window still shows
    // that picture, whatever the back buffer holds.
    if (mayLeaveUnshown && frame_.SameAs(shown_)) return BackBufferState::Drawn::Not;
    std::vector<ScreenBox> patches;
    if (!holds || !FindPatches(patches)) return BackBufferState::Drawn::Whole;
    if (patches.empty() && mayLeaveUnshown) return BackBufferState::Drawn::Not;
    DrawPatches(patches, number);
    return BackBufferState::Drawn::Part;
}

RealBackend::Gl::Shown RealBackend::Gl::LeaveUnshown() {
    FramePresentCounts().unshown++;
    frame_.Clear();
    return Shown::Not;
}

void RealBackend::Gl::DrawPatches(const std::vector<ScreenBox>& patches, int64_t number) {
    for (const ScreenBox& patch : patches) {
        DrawItems(0, frame_.Items().size(), &patch);
        shownPart_ = shownPart_.Around(patch);
    }
    drawnUpTo_ = frame_.Items().size();
    PresentCounts& counts = FramePresentCounts();
    counts.partial++;
    counts.partShown += shownPart_.Area();
    if (backBuffer_.Mode() == PartialRedraw::Check) {
        const int64_t before = counts.differing;
        CheckAgainstWhole();
        if (counts.differing > before && counts.firstDiffering < 0) counts.firstDiffering = number;
    }
}

void RealBackend::Gl::DrawWhole() {
    DrawRest();
    FramePresentCounts().whole++;
}

RealBackend::Gl::Shown RealBackend::Gl::FrameShown() {
    std::swap(frame_, shown_);
    frame_.Clear();
    drawnUpTo_ = 0;
    return shownPart_.Empty() ? Shown::Whole : Shown::Part;
}

bool RealBackend::Gl::FindPatches(std::vector<ScreenBox>& patches) const {
    DamageTiles damage;
    FindDamage(frame_, shown_, damage, MAX_DIFFERENCES);
    if (damage.Share() > MAX_SHARE) return false;
    patches = damage.Patches(MAX_PATCHES, MERGE_BELOW);
    int64_t area = 0;
    for (const ScreenBox& patch : patches)
        area += patch.Area();
    return static_cast<double>(area) <= MAX_SHARE * SCREEN_WIDTH * SCREEN_HEIGHT;
}

void RealBackend::Gl::CheckAgainstWhole() {
    std::vector<uint32_t> partial = ReadDrawable();
    ClearBars();
    DrawItems(0, frame_.Items().size(), nullptr);
    std::vector<uint32_t> whole = ReadDrawable();
    PresentCounts& counts = FramePresentCounts();
    counts.checked++;
    int64_t differing = 0;
    for (size_t i = 0; i < partial.size(); i++)
        differing += (partial[i] & 0xFFFFFFu) != (whole[i] & 0xFFFFFFu) ? 1 : 0;
    if (differing > 0 && counts.firstPartial.empty()) {
        counts.firstPartial = std::move(partial);
        counts.firstWhole = std::move(whole);
        counts.firstWidth = drawableW_;
        counts.firstHeight = drawableH_;
    }
    if (differing > 0) counts.differing++;
    counts.pixelsDiffering += differing;
}

std::vector<uint32_t> RealBackend::Gl::ReadDrawable() const {
    const auto w = static_cast<size_t>(drawableW_), h = static_cast<size_t>(drawableH_);
    std::vector<uint32_t> rows(w * h), picture(w * h);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glReadPixels(0, 0, drawableW_, drawableH_, GL_BGRA, GL_UNSIGNED_BYTE, rows.data());
    // GL gives the bottom row first.
    for (size_t r = 0; r < h; r++)
        std::copy_n(rows.data() + (h - 1 - r) * w, w, picture.data() + r * w);
    return picture;
}

void RealBackend::Gl::ClearTarget() {
    if (!Live()) return;
    // What was drawn before belongs to the display as it was.
    frame_.Clear();
    drawnUpTo_ = 0;
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    batch_.Begin();
    backBuffer_.Lost();
}

void RealBackend::Gl::PaintPicture(int r, int g, int b) {
    if (!Live()) return;
    const ScreenPlacement& p = batch_.Placement();
    glEnable(GL_SCISSOR_TEST);
    glScissor(p.x, p.y, static_cast<int>(std::lround(SCREEN_WIDTH * p.scale)),
              static_cast<int>(std::lround(SCREEN_HEIGHT * p.scale)));
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
                 static_cast<float>(b) / 255.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 1);
    batch_.Begin();
    backBuffer_.Lost();
}

void RealBackend::Gl::Read(int x0, int y0, int x1, int y1, uint32_t* out) {
    DrawRest();
    const ScreenPlacement& p = batch_.Placement();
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
