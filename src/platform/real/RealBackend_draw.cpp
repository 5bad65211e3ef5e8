// RealBackend drawing: the global drawing state applied to GL, images, shapes, text, polygons.
#include "RealBackend.h"

#include "../TImageFont.h"
#include "../Utf8.h"
#include "Gl.h"
#include "RealBackendGl.h"
#include "SpriteBatch.h"
#include "TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <unordered_map>

namespace vsm {

namespace {

// The affine map of the drawing state: local point (lx, ly) about an anchor to the screen.
struct Transform {
    // Screen x takes ix of the local x and iy of the local y, and screen y takes jx and jy in the
    // same way. The translation tx, ty is added last, so neither rotation nor scale touches it.
    float ix, iy, jx, jy, tx, ty;
    void Apply(float lx, float ly, float& sx, float& sy) const {
        sx = lx * ix + ly * iy + tx;
        sy = lx * jx + ly * jy + ty;
    }
};

// Rotation is clockwise on screen (y grows downward); scale applies before it.
Transform MakeTransform(const DrawState& s, float x, float y) {
    double r = static_cast<double>(s.rotation) * std::numbers::pi / 180.0;
    auto c = static_cast<float>(std::cos(r)), n = static_cast<float>(std::sin(r));
    // At 90 degrees and scale 1 this gives ix 0, iy -1, jx 1, jy 0, so local (10, 0) lands 10
    // pixels below the anchor. With scaleX 2 it lands 20 below, because the scale follows the
    // local axis and not the screen's.
    return {c * s.scaleX, -n * s.scaleY, n * s.scaleX, c * s.scaleY, s.originX + x, s.originY + y};
}

uint32_t Colour(const DrawState& s) {
    // Clamping first keeps the result within 0 to 255, and the added half rounds to nearest: alpha
    // 0.5 gives 128.
    const int a = static_cast<int>(std::clamp(s.alpha, 0.0f, 1.0f) * 255.0f + 0.5f);
    return PackColour(s.r, s.g, s.b, a);
}

SpriteBatch::Vertex At(const Transform& t, float lx, float ly, float u, float v, uint32_t rgba) {
    SpriteBatch::Vertex out{0, 0, u, v, rgba};
    t.Apply(lx, ly, out.x, out.y);
    return out;
}

// The textured quad of local corners (x0, y0)-(x1, y1) with texture rectangle (u0, v0)-(u1, v1).
void TexturedQuad(FrameList& batch, const Transform& t, uint32_t rgba, float x0, float y0, float x1, float y1,
                  float u0, float v0, float u1, float v1) {
    batch.Quad(At(t, x0, y0, u0, v0, rgba), At(t, x1, y0, u1, v0, rgba), At(t, x1, y1, u1, v1, rgba),
               At(t, x0, y1, u0, v1, rgba));
}

// The glyphs of one font in one GL context, on the font's own pages, kept in its backendData.
struct FontGlyphs {
    // The context the pages and slots were made in. GlyphSlot compares it with the live one before
    // using either.
    uint64_t context = 0;
    TextureAtlas pages{256, true};
    // Keyed by codepoint. Inserting into an unordered_map does not move its elements, so a slot
    // pointer handed out earlier outlives later insertions.
    std::unordered_map<uint32_t, AtlasSlot> glyphs;
};

// Finds the glyph's place on the font's pages, putting it there on first use, or answers null when
// it cannot be placed. The pointer belongs to the cache held by font.backendData and dies when
// that cache is replaced.
const AtlasSlot* GlyphSlot(TImageFont& font, uint32_t codepoint, const TGlyph& glyph) {
    auto cache = std::static_pointer_cast<FontGlyphs>(font.backendData);
    // Texture names mean nothing in another context, so a new context starts with an empty cache
    // and glyphs are placed again as they are drawn.
    if (!cache || cache->context != LiveGlContext()) {
        cache = std::make_shared<FontGlyphs>();
        cache->context = LiveGlContext();
        font.backendData = cache;
    }
    auto it = cache->glyphs.find(codepoint);
    if (it != cache->glyphs.end()) return &it->second;
    std::vector<uint32_t> argb(glyph.coverage.size());
    // Coverage becomes the alpha of a white texel, 128 giving 0x80FFFFFF, which leaves the text's
    // colour to the vertices.
    for (size_t i = 0; i < argb.size(); i++)
        argb[i] = (static_cast<uint32_t>(glyph.coverage[i]) << 24) | 0xFFFFFFu;
    AtlasSlot slot;
    // A failure is not stored, so the next drawing of this glyph tries again.
    if (!cache->pages.Place(argb.data(), glyph.width, glyph.height, slot)) return nullptr;
    return &(cache->glyphs[codepoint] = slot);
}

} // namespace

void RealBackend::Use(const DrawState& s, GLuint texture, GLenum primitive) {
    gl_->Frame().Use({texture, s.blend, s.viewX, s.viewY, s.viewW, s.viewH, primitive});
}

void RealBackend::Cls(const DrawState& s) {
    if (!gl_->Live()) return;
    // The clear keeps to the viewport, as drawing does.
    gl_->Frame().AddClear({0, s.blend, s.viewX, s.viewY, s.viewW, s.viewH, GL_TRIANGLES}, s.clsR, s.clsG,
                          s.clsB);
}

void RealBackend::DrawImage(const DrawState& s, const ImagePtr& image, int frame, float x, float y, float w,
                            float h) {
    // The size test also guards the divisions by the image's width and height below.
    if (!gl_->Live() || !image || image->width <= 0 || image->height <= 0) return;
    TextureFrame* tf = FrameTexture(*image, frame);
    if (!tf) return;
    gl_->Frame().NewCall();
    Use(s, tf->name, GL_TRIANGLES);
    // The handle stretches with the picture, so DrawImageRect keeps the same anchor point.
    float x0 = -image->handleX * w / static_cast<float>(image->width) - s.handleX;
    // An image 64 high with handleY 32, drawn 128 high, starts 64 above the anchor. The state's
    // own handle is subtracted unstretched.
    float y0 = -image->handleY * h / static_cast<float>(image->height) - s.handleY;
    // The picture may fill just part of its layout: width 48 in a layout of 64, with u0 0.25 and
    // uSpan 0.5, ends at 0.625.
    float u1 = tf->u0 + static_cast<float>(image->width) / static_cast<float>(tf->layoutW) * tf->uSpan;
    float v1 = tf->v0 + static_cast<float>(image->height) / static_cast<float>(tf->layoutH) * tf->vSpan;
    TexturedQuad(gl_->Frame(), MakeTransform(s, x, y), Colour(s), x0, y0, x0 + w, y0 + h, tf->u0, tf->v0, u1,
                 v1);
}

void RealBackend::DrawRect(const DrawState& s, float x, float y, float w, float h) {
    if (!gl_->Live()) return;
    gl_->Frame().NewCall();
    Use(s, 0, GL_TRIANGLES);
    float x0 = -s.handleX, y0 = -s.handleY;
    TexturedQuad(gl_->Frame(), MakeTransform(s, x, y), Colour(s), x0, y0, x0 + w, y0 + h, 0, 0, 0, 0);
}

void RealBackend::DrawLine(const DrawState& s, float x1, float y1, float x2, float y2) {
    if (!gl_->Live()) return;
    gl_->Frame().NewCall();
    Use(s, 0, GL_LINES);
    // The line turns and scales about its first end; the half pixel aims at pixel centres.
    Transform t = MakeTransform(s, x1, y1);
    // Added to the translation, the half pixel is neither turned nor scaled.
    t.tx += 0.5f;
    t.ty += 0.5f;
    const uint32_t c = Colour(s);
    gl_->Frame().Add(At(t, -s.handleX, -s.handleY, 0, 0, c));
    // The second end is taken relative to the first, which the transform already holds: a line
    // from x 10 to x 30 has local length 20, or 40 on screen at scaleX 2.
    gl_->Frame().Add(At(t, x2 - x1 - s.handleX, y2 - y1 - s.handleY, 0, 0, c));
}

void RealBackend::DrawOval(const DrawState& s, float x, float y, float w, float h) {
    if (!gl_->Live()) return;
    gl_->Frame().NewCall();
    Use(s, 0, GL_TRIANGLES);
    Transform t = MakeTransform(s, x, y);
    float rx = w / 2, ry = h / 2;
    float cx = rx - s.handleX, cy = ry - s.handleY;
    // A rough size on screen sets the number of segments. Scales below 1 count as 1, so a shrunk
    // oval keeps the segments of its unscaled size.
    float extent = (std::fabs(rx) * std::max(std::fabs(s.scaleX), 1.0f) +
                    std::fabs(ry) * std::max(std::fabs(s.scaleY), 1.0f));
    // An oval of 100x60 at scale 1 gets 50 + 30 = 80 segments; one of 8x8 would get 8 and is
    // raised to 12.
    int segments = std::clamp(static_cast<int>(extent), 12, 360);
    const uint32_t c = Colour(s);
    // A fan about the centre, as separate triangles.
    const SpriteBatch::Vertex centre = At(t, cx, cy, 0, 0, c);
    // The fan starts at angle 0, and its last step, at a full turn, comes back here to close the
    // outline.
    SpriteBatch::Vertex prev = At(t, cx + rx, cy, 0, 0, c);
    for (int i = 1; i <= segments; i++) {
        double a = 2.0 * std::numbers::pi * i / segments;
        SpriteBatch::Vertex next = At(t, cx + rx * static_cast<float>(std::cos(a)),
                                      cy + ry * static_cast<float>(std::sin(a)), 0, 0, c);
        gl_->Frame().Add(centre);
        gl_->Frame().Add(prev);
        gl_->Frame().Add(next);
        prev = next;
    }
}

void RealBackend::Plot(const DrawState& s, float x, float y) {
    if (!gl_->Live()) return;
    gl_->Frame().NewCall();
    Use(s, 0, GL_POINTS);
    // Only the origin moves a point; handle, rotation and scale are ignored. Floor, unlike a cast,
    // also rounds down left of zero: -0.3 goes to pixel -1, centre -0.5.
    gl_->Frame().Add({std::floor(x + s.originX) + 0.5f, std::floor(y + s.originY) + 0.5f, 0, 0, Colour(s)});
}

void RealBackend::DrawPixmap(const DrawState& s, const PixmapPtr& pixmap, int x, int y) {
    // A pixmap with fewer pixels than its size claims is skipped. The product is taken in size_t
    // so that large sizes do not overflow int.
    if (!gl_->Live() || !pixmap || pixmap->width <= 0 || pixmap->height <= 0 ||
        pixmap->pixels.size() < static_cast<size_t>(pixmap->width) * static_cast<size_t>(pixmap->height))
        return;
    // The pixels go as they are: no tint, no transform; the blend mode still decides how.
    gl_->Frame().AddPixels({0, s.blend, s.viewX, s.viewY, s.viewW, s.viewH, GL_TRIANGLES}, *pixmap, x, y);
}

void RealBackend::DrawText(const DrawState& s, const std::string& utf8, float x, float y) {
    if (!gl_->Live() || !s.font) return;
    Transform t = MakeTransform(s, x, y);
    const uint32_t c = Colour(s);
    TImageFont& font = *s.font;
    gl_->Frame().NewCall();
    // The pen runs in local units, before the transform, so spacing turns and scales with the
    // glyphs.
    float pen = 0;
    for (uint32_t cp : DecodeUtf8(utf8)) {
        const TGlyph& g = font.Glyph(cp);
        if (g.width > 0 && g.height > 0 && g.coverage.size() >= static_cast<size_t>(g.width) * g.height) {
            if (const AtlasSlot* slot = GlyphSlot(font, cp, g)) {
                // Set for each glyph, since the slots of one string may lie on different textures.
                Use(s, slot->texture, GL_TRIANGLES);
                float x0 = pen + static_cast<float>(g.left) - s.handleX;
                float y0 = static_cast<float>(g.top) - s.handleY;
                TexturedQuad(gl_->Frame(), t, c, x0, y0, x0 + static_cast<float>(g.width),
                             y0 + static_cast<float>(g.height), slot->u0, slot->v0,
                             slot->u0 + static_cast<float>(g.width) * slot->du,
                             slot->v0 + static_cast<float>(g.height) * slot->dv);
            }
        }
        // Glyphs with nothing to draw, such as a space, or with no slot still move the pen.
        pen += static_cast<float>(g.advance);
    }
}

void RealBackend::DrawPolygon(const DrawState& s, const ImagePtr& image, int frame, const float* floats,
                              int floatCount) {
    // A vertex is four floats, x, y, u, v, so 12 floats are the three corners of the smallest
    // polygon.
    if (!gl_->Live() || !image || !floats || floatCount < 12) return;
    TextureFrame* tf = FrameTexture(*image, frame);
    if (!tf) return;
    gl_->Frame().NewCall();
    Use(s, tf->name, GL_TRIANGLES);
    // Vertices are placed as the textured-polygon helpers expect: the global handle is added
    // before rotation and scale, then the origin; the image's own handle plays no part.
    Transform t = MakeTransform(s, 0, 0);
    const uint32_t c = Colour(s);
    auto corner = [&](int i) {
        // The polygon's u and v are fractions of the frame's span, 0 to 1 covering it, and are
        // mapped here to the texture's own coordinates.
        return At(t, floats[i] + s.handleX, floats[i + 1] + s.handleY, tf->u0 + floats[i + 2] * tf->uSpan,
                  tf->v0 + floats[i + 3] * tf->vSpan, c);
    };
    // A fan about the first vertex, as separate triangles.
    for (int i = 8; i + 3 < floatCount; i += 4) {
        // Four vertices (16 floats) give i = 8 and 12, hence triangles 0-1-2 and 0-2-3. Floats
        // left over after the last full vertex are ignored.
        gl_->Frame().Add(corner(0));
        gl_->Frame().Add(corner(i - 4));
        gl_->Frame().Add(corner(i));
    }
}

// The pixmap has the size asked for even when part or all of it lies off the screen; the pixels
// there stay as CreatePixmap left them.
PixmapPtr RealBackend::Grab(int x, int y, int w, int h) {
    PixmapPtr p = CreatePixmap(w, h);
    if (!p || !gl_->Live()) return p;
    // Gl::Read takes a rectangle inside the screen, so the request is cut to it first.
    int x0 = std::max(x, 0), y0 = std::max(y, 0);
    int x1 = std::min(x + w, SCREEN_WIDTH), y1 = std::min(y + h, SCREEN_HEIGHT);
    if (x1 <= x0 || y1 <= y0) return p;
    int cw = x1 - x0, ch = y1 - y0;
    std::vector<uint32_t> rows(static_cast<size_t>(cw) * static_cast<size_t>(ch));
    gl_->Read(x0, y0, x1, y1, rows.data());
    for (int r = 0; r < ch; r++) {
        const uint32_t* src = rows.data() + static_cast<size_t>(r) * static_cast<size_t>(cw);
        uint32_t* dst =
            p->pixels.data() + static_cast<size_t>(y0 - y + r) * static_cast<size_t>(w) + (x0 - x);
        // Each row goes back to its place in the uncut rectangle: with x -10 and w 50, 40 pixels
        // are read and written from column 10 on.
        std::copy(src, src + cw, dst);
    }
    return p;
}

} // namespace vsm
