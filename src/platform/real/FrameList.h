// FrameList: one frame's drawing recorded until the frame ends, as a list of items in the order the
// screen drew them, so that the frame can be compared with the last one shown and drawn again
// where it differs.
#pragma once

#include "Gl.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace vsm {

// The GL state one run of vertices is drawn with.
struct BatchState {
    GLuint texture = 0;                             // 0: untextured
    int blend = 0;                                  // the drawing state's blend mode
    int clipX = 0, clipY = 0, clipW = 0, clipH = 0; // top-down, in the logical screen's pixels
    GLenum primitive = GL_TRIANGLES;                // GL_TRIANGLES, GL_LINES or GL_POINTS
    bool operator==(const BatchState&) const = default;
};

struct BatchVertex {
    float x, y, u, v;
    uint32_t rgba; // bytes R, G, B, A in memory
};

// A rectangle of the logical screen's pixels, x1 and y1 excluded; empty when x1 <= x0 or y1 <= y0.
struct ScreenBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool Meets(const ScreenBox& o) const {
        return !Empty() && !o.Empty() && x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1;
    }
    ScreenBox Within(const ScreenBox& o) const {
        return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
    }
    // The smallest box around both (an empty one counts as none).
    ScreenBox Around(const ScreenBox& o) const {
        if (Empty()) return o;
        if (o.Empty()) return *this;
        return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
    }
    int64_t Area() const { return Empty() ? 0 : static_cast<int64_t>(x1 - x0) * (y1 - y0); }
    bool operator==(const ScreenBox&) const = default;
    // The whole screen.
    static constexpr ScreenBox Screen() { return {0, 0, SCREEN_WIDTH, SCREEN_HEIGHT}; }
};

// The state's clip on the screen.
ScreenBox ClipBox(const BatchState& s);

// Pixels drawn as they are (DrawPixmap), copied when drawn: the caller may change its pixmap later
// in the frame.
struct PixelBlock {
    int width = 0, height = 0;
    std::vector<uint32_t> argb;
    uint64_t hash = 0;
};

struct FrameItem {
    enum Kind : uint8_t { Vertices, Clear, Pixels };
    Kind kind = Vertices;
    BatchState state;
    uint32_t first = 0, count = 0;           // Vertices: the range of the frame's vertices
    uint32_t clearRgb = 0;                   // Clear: the colour
    std::shared_ptr<const PixelBlock> block; // Pixels: what is drawn, with its top-left at (x, y)
    int x = 0, y = 0;
    // Set by Seal.
    ScreenBox box;       // the screen pixels it may change (clipped): empty when none
    uint64_t hash = 0;   // of everything that decides its pixels but the texture's texels
    bool dirty = false;  // it reads texels written since the last frame shown
    bool opaque = false; // a textured quad that covers what is under it: drawn without blending
    // An opaque picture drawn white at one alpha over exactly the quad of the item before, an
    // opaque picture drawn white (a cross-fade between two pictures): the two can be drawn in
    // one pass that reads both pictures.
    bool fadesOverPrevious = false;
};

// A texture's texels written since the last frame shown (an upload, a picture placed on a shared
// page), in texture coordinates 0..1.
struct TexelWrite {
    GLuint texture = 0;
    float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
};

class FrameList {
  public:
    void Clear();
    // The next vertices start an item of their own: one drawing call is one item.
    void NewCall() { split_ = true; }
    // Collects the following vertices under the state.
    void Use(const BatchState& state) {
        if (split_ || items_.empty() || items_.back().kind != FrameItem::Vertices ||
            !(items_.back().state == state)) {
            FrameItem item;
            item.state = state;
            item.first = static_cast<uint32_t>(vertices_.size());
            items_.push_back(std::move(item));
            split_ = false;
        }
    }
    // One quad as GL draws one: the triangles (0, 1, 2) and (0, 2, 3).
    void Quad(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c, const BatchVertex& d) {
        vertices_.insert(vertices_.end(), {a, b, c, a, c, d});
        items_.back().count += 6;
    }
    void Add(const BatchVertex& v) {
        vertices_.push_back(v);
        items_.back().count++;
    }
    // Fills the state's clip with an opaque colour.
    void AddClear(const BatchState& state, int r, int g, int b);
    // Draws the pixmap's pixels as they are with their top-left at (x, y), under the state's blend.
    void AddPixels(const BatchState& state, const TPixmap& pixmap, int x, int y);

    // Works out every item's box, hash and opacity, and marks those that read texels of `writes`.
    // `opaqueTexture` tells whether a texture's texels are all opaque.
    // Items before `from` were sealed already.
    template <typename OpaqueTexture>
    void Seal(const std::vector<TexelWrite>& writes, OpaqueTexture&& opaqueTexture, size_t from = 0) {
        for (size_t i = from; i < items_.size(); i++)
            SealItem(i, writes, opaqueTexture(items_[i].state.texture));
    }

    const std::vector<FrameItem>& Items() const { return items_; }
    const std::vector<BatchVertex>& Vertices() const { return vertices_; }
    // Whether item i of this frame draws exactly what item j of the other (the last shown) drew:
    // an item that reads texels written since is never the same.
    bool Same(size_t i, const FrameList& other, size_t j) const;
    // Whether the whole frame draws what the other did, item for item.
    bool SameAs(const FrameList& other) const;

  private:
    void SealItem(size_t i, const std::vector<TexelWrite>& writes, bool textureOpaque);
    // Whether item i, sealed but for this, fades over the item before it (fadesOverPrevious).
    bool FadesOverPrevious(size_t i, bool textureOpaque) const;

    std::vector<FrameItem> items_;
    std::vector<BatchVertex> vertices_;
    bool split_ = true;
};

} // namespace vsm
