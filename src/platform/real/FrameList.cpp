// FrameList: the frame's items, their boxes and hashes, and comparing two frames.
#include "FrameList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vsm {

namespace {

// A running 64-bit hash that depends on the order of what is mixed in. Equal hashes only suggest
// equal items: FrameList::Same still compares the contents.
struct Hasher {
    uint64_t h = 0x9E3779B97F4A7C15ull;
    void Mix(uint64_t v) {
        h ^= v + 0x9E3779B97F4A7C15ull + (h << 6) + (h >> 2);
        h *= 0xBF58476D1CE4E5B9ull;
        h ^= h >> 31;
    }
    // Takes eight bytes at a time, copied out so that the data needs no alignment, then the rest
    // padded with zeros. One 20-byte vertex gives two words and a 4-byte tail. Mixing the size
    // into the tail keeps data that ends in zero bytes apart from shorter data.
    void Bytes(const void* data, size_t size) {
        const auto* p = static_cast<const unsigned char*>(data);
        size_t i = 0;
        for (; i + 8 <= size; i += 8) {
            uint64_t w;
            std::memcpy(&w, p + i, 8);
            Mix(w);
        }
        uint64_t tail = 0;
        std::memcpy(&tail, p + i, size - i);
        Mix(tail ^ size);
    }
};

uint64_t StateHash(const BatchState& s) {
    Hasher h;
    h.Mix(s.texture);
    h.Mix(static_cast<uint64_t>(s.blend));
    // The casts through uint32_t keep a negative coordinate from spreading its sign bits over the
    // other half of the word.
    h.Mix(static_cast<uint64_t>(static_cast<uint32_t>(s.clipX)) << 32 | static_cast<uint32_t>(s.clipY));
    h.Mix(static_cast<uint64_t>(static_cast<uint32_t>(s.clipW)) << 32 | static_cast<uint32_t>(s.clipH));
    h.Mix(s.primitive);
    return h.h;
}

// The screen pixels vertices may touch: their bounds, widened by a pixel each way for the
// rasterizer's rounding (and the width of lines and points).
ScreenBox VertexBox(const BatchVertex* v, uint32_t count) {
    if (count == 0) return {};
    float x0 = v[0].x, y0 = v[0].y, x1 = v[0].x, y1 = v[0].y;
    for (uint32_t i = 1; i < count; i++) {
        x0 = std::min(x0, v[i].x);
        x1 = std::max(x1, v[i].x);
        y0 = std::min(y0, v[i].y);
        y1 = std::max(y1, v[i].y);
    }
    // Bounds that are not finite give no usable box, so the whole screen stands in; SealItem still
    // cuts it to the clip.
    if (!std::isfinite(x0) || !std::isfinite(x1) || !std::isfinite(y0) || !std::isfinite(y1))
        return ScreenBox::Screen();
    // Clamped while still a float, since converting one beyond int's range is undefined. Edges at
    // 10.0 and 20.0 give 9 and 22, the end excluded: pixels 9 to 21.
    auto low = [](float f) { return static_cast<int>(std::clamp(std::floor(f) - 1.0f, -1.0f, 100000.0f)); };
    auto high = [](float f) { return static_cast<int>(std::clamp(std::ceil(f) + 2.0f, -1.0f, 100000.0f)); };
    return {low(x0), low(y0), high(x1), high(y1)};
}

} // namespace

// A negative width or height counts as zero. A clip wholly off the screen comes out with its ends
// crossed, which Empty() reports as empty.
ScreenBox ClipBox(const BatchState& s) {
    const ScreenBox clip{s.clipX, s.clipY, s.clipX + std::max(s.clipW, 0), s.clipY + std::max(s.clipH, 0)};
    return clip.Within(ScreenBox::Screen());
}

void FrameList::Clear() {
    items_.clear();
    vertices_.clear();
    split_ = true;
}

void FrameList::AddClear(const BatchState& state, int r, int g, int b) {
    FrameItem item;
    item.kind = FrameItem::Clear;
    item.state = state;
    // Each channel keeps its low eight bits, so 256 becomes 0. Red 255, green 128, blue 0 pack to
    // 0xFF8000.
    item.clearRgb = static_cast<uint32_t>(r & 255) << 16 | static_cast<uint32_t>(g & 255) << 8 |
                    static_cast<uint32_t>(b & 255);
    items_.push_back(std::move(item));
    split_ = true;
}

void FrameList::AddPixels(const BatchState& state, const TPixmap& pixmap, int x, int y) {
    auto block = std::make_shared<PixelBlock>();
    block->width = pixmap.width;
    block->height = pixmap.height;
    // The pixmap must hold at least width * height pixels here; any beyond those are left out.
    block->argb.assign(pixmap.pixels.begin(),
                       pixmap.pixels.begin() + static_cast<std::ptrdiff_t>(pixmap.width) * pixmap.height);
    // Hashed once, while recording: SealItem mixes in this one value instead of going over the
    // pixels again.
    Hasher h;
    h.Bytes(block->argb.data(), block->argb.size() * sizeof(uint32_t));
    block->hash = h.h;
    FrameItem item;
    item.kind = FrameItem::Pixels;
    item.state = state;
    item.block = std::move(block);
    item.x = x;
    item.y = y;
    items_.push_back(std::move(item));
    split_ = true;
}

// Fills in what Seal promises for one item. The hash leaves out the texture's texels, so `dirty`
// has to carry any change in them.
void FrameList::SealItem(size_t i, const std::vector<TexelWrite>& writes, bool textureOpaque) {
    FrameItem& item = items_[i];
    Hasher h;
    h.Mix(item.kind);
    h.Mix(StateHash(item.state));
    const ScreenBox clip = ClipBox(item.state);
    item.dirty = false;
    item.opaque = false;
    switch (item.kind) {
    case FrameItem::Vertices: {
        const BatchVertex* v = vertices_.data() + item.first;
        h.Bytes(v, item.count * sizeof(BatchVertex));
        item.box = VertexBox(v, item.count).Within(clip);
        if (item.state.texture != 0 && item.count > 0) {
            float u0 = v[0].u, v0 = v[0].v, u1 = v[0].u, v1 = v[0].v;
            bool solid = true;
            // This i counts vertices and hides the item's index, which i means again in the call
            // to FadesOverPrevious.
            for (uint32_t i = 0; i < item.count; i++) {
                u0 = std::min(u0, v[i].u);
                u1 = std::max(u1, v[i].u);
                v0 = std::min(v0, v[i].v);
                v1 = std::max(v1, v[i].v);
                solid = solid && (v[i].rgba >> 24) == 255;
            }
            // Compares the bounds of all the item's texture coordinates, edges included: an item
            // reading u 0.25 to 0.5 is dirty after a write at 0.5 to 0.75. It may mark too much,
            // which only costs a redraw.
            for (const TexelWrite& w : writes)
                if (w.texture == item.state.texture && u0 <= w.u1 && w.u0 <= u1 && v0 <= w.v1 && w.v0 <= v1)
                    item.dirty = true;
            // Drawn without blending, an opaque picture gives the same pixels for less work; only
            // large ones, so that small pictures keep sharing their runs.
            const int area = (item.box.x1 - item.box.x0) * (item.box.y1 - item.box.y0);
            item.opaque = solid && textureOpaque && item.state.primitive == GL_TRIANGLES &&
                          (item.state.blend == ALPHABLEND || item.state.blend == MASKBLEND) &&
                          !item.box.Empty() && area >= 128 * 128;
        }
        break;
    }
    case FrameItem::Clear:
        h.Mix(item.clearRgb);
        item.box = clip;
        break;
    case FrameItem::Pixels:
        h.Mix(item.block->hash);
        h.Mix(static_cast<uint64_t>(static_cast<uint32_t>(item.x)) << 32 | static_cast<uint32_t>(item.y));
        h.Mix(static_cast<uint64_t>(item.block->width) << 32 | static_cast<uint32_t>(item.block->height));
        item.box =
            ScreenBox{item.x - 1, item.y - 1, item.x + item.block->width + 1, item.y + item.block->height + 1}
                .Within(clip);
        break;
    }
    item.hash = h.h;
    // Comes last because it reads this item's fields and the `opaque` of the item before, so items
    // must be sealed in ascending order.
    item.fadesOverPrevious = FadesOverPrevious(i, textureOpaque);
}

// The item below being `opaque` already implies textured triangles with full vertex alpha; six
// vertices are the two triangles of one Quad.
bool FrameList::FadesOverPrevious(size_t i, bool textureOpaque) const {
    if (i == 0) return false;
    const FrameItem& under = items_[i - 1];
    const FrameItem& over = items_[i];
    if (under.kind != FrameItem::Vertices || over.kind != FrameItem::Vertices || !under.opaque ||
        under.count != 6 || over.count != 6 || over.state.primitive != GL_TRIANGLES ||
        over.state.blend != ALPHABLEND || over.state.texture == 0 || !textureOpaque)
        return false;
    const BatchState& a = under.state;
    const BatchState& b = over.state;
    // Only the clips must match: the two items normally differ in texture and may differ in blend
    // mode.
    if (a.clipX != b.clipX || a.clipY != b.clipY || a.clipW != b.clipW || a.clipH != b.clipH) return false;
    constexpr uint32_t WHITE = 0x00FFFFFFu;
    const BatchVertex* u = vertices_.data() + under.first;
    const BatchVertex* v = vertices_.data() + over.first;
    const uint32_t alpha = v[0].rgba >> 24;
    // At full alpha nothing of the picture below would show, so there is no fade.
    if (alpha == 255) return false;
    // Corners must match exactly and in the same order, and one alpha must serve all six: with
    // 128, each upper vertex must be 0x80FFFFFF.
    for (int k = 0; k < 6; k++)
        if (u[k].x != v[k].x || u[k].y != v[k].y || u[k].rgba != (WHITE | 0xFF000000u) ||
            v[k].rgba != (WHITE | alpha << 24))
            return false;
    return true;
}

// The cheap tests come first, and the contents settle it, so a hash collision cannot pass for
// equality. Only this frame's `dirty` counts, so the call is not symmetric. Both lists must be
// sealed.
bool FrameList::Same(size_t i, const FrameList& other, size_t j) const {
    const FrameItem& a = items_[i];
    const FrameItem& b = other.items_[j];
    if (a.hash != b.hash || a.dirty || a.kind != b.kind || !(a.state == b.state) || a.count != b.count)
        return false;
    switch (a.kind) {
    case FrameItem::Vertices:
        // Compares the vertices themselves, not `first`: the same drawing may start elsewhere in
        // the other frame's vertices.
        return a.count == 0 || std::memcmp(vertices_.data() + a.first, other.vertices_.data() + b.first,
                                           a.count * sizeof(BatchVertex)) == 0;
    case FrameItem::Clear:
        return a.clearRgb == b.clearRgb;
    case FrameItem::Pixels:
        // The sizes matter besides the pixels: a 2 x 8 and a 4 x 4 block can hold identical
        // arrays.
        return a.x == b.x && a.y == b.y && a.block->width == b.block->width &&
               a.block->height == b.block->height && a.block->argb == b.block->argb;
    }
    return false;
}

// Compares position by position, so the same items in another order count as different; two empty
// frames are the same.
bool FrameList::SameAs(const FrameList& other) const {
    if (items_.size() != other.items_.size()) return false;
    for (size_t i = 0; i < items_.size(); i++)
        if (!Same(i, other, i)) return false;
    return true;
}

} // namespace vsm
