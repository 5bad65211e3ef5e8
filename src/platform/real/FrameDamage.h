// FrameDamage: where a frame's picture can differ from the last one shown, from the two frames'
// items: the boxes of the items one frame draws and the other does not, in the same order.
#pragma once

#include "FrameList.h"

#include <vector>

namespace vsm {

// The damaged part of the 800x600 screen, in tiles of 16x16 pixels.
class DamageTiles {
  public:
    static constexpr int TILE = 16;
    static constexpr int COLS = (800 + TILE - 1) / TILE, ROWS = (600 + TILE - 1) / TILE;

    void Clear() { tiles_.assign(COLS * ROWS, 0); }
    void Add(const ScreenBox& box);
    // The share of the screen's tiles damaged, 0..1.
    double Share() const;
    bool Any() const;
    // The damage as at most maxRects rectangles covering every damaged tile (coarser tiles, and
    // at last the bounds of all, when finer ones need more), clipped to the screen.
    std::vector<ScreenBox> Rects(int maxRects) const;
    // The damage as patches to draw, each costing a pass over the frame: neighbours are merged
    // while the room their union adds is under `mergeBelow` pixels, or while there are more than
    // maxRects. Every damaged tile stays covered.
    std::vector<ScreenBox> Patches(int maxRects, int mergeBelow) const;

  private:
    std::vector<unsigned char> tiles_ = std::vector<unsigned char>(COLS * ROWS, 0);
};

// Marks in `damage` the boxes of the items of `now` and of `last` that the other frame does not
// draw alike at the same place in its order. A pixel outside them is drawn by the same items in
// the same order in both frames, so it comes out the same. False, with nothing marked, when the
// frames differ in more than maxDifferences items: then the whole frame is to be drawn.
bool FindDamage(const FrameList& now, const FrameList& last, DamageTiles& damage, int maxDifferences);

} // namespace vsm
