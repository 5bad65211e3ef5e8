// FrameDamage: where a frame's picture can differ from the last one shown, from the two frames'
// items: the boxes of the items one frame draws and the other does not, in the same order.
#pragma once

#include "FrameList.h"

#include <array>
#include <cstdint>
#include <vector>

namespace vsm {

// The damaged part of the screen, in tiles of 16x16 pixels.
class DamageTiles {
  public:
    static constexpr int TILE = 16;
    static constexpr int COLS = (SCREEN_WIDTH + TILE - 1) / TILE, ROWS = (SCREEN_HEIGHT + TILE - 1) / TILE;

    void Clear() { rows_.fill(0); }
    void Add(const ScreenBox& box);
    // The share of the screen's tiles damaged, 0..1.
    double Share() const;
    bool Any() const;
    // Whether the tile under the screen's pixel (x, y) is damaged.
    bool Damaged(int x, int y) const;
    // The damage as at most maxPatches patches to draw, each costing a pass over the frame,
    // clipped to the screen: boxes of damaged tiles, then neighbours merged while the room
    // their union adds is under `mergeBelow` pixels, or while there are more than maxPatches.
    // Every damaged tile stays covered. Past MAX_WEIGHED boxes, they are made of blocks of 2,
    // 4 or 8 tiles a side instead, so that the time it takes is bounded whatever the damage.
    std::vector<ScreenBox> Patches(int maxPatches, int mergeBelow) const;
    static constexpr int MAX_WEIGHED = 64;

  private:
    // The damage as boxes of blocks of block x block tiles (a block is damaged when any of
    // its tiles is): runs of damaged blocks along each row, a run just under one of the same
    // columns lengthening that one's box.
    std::vector<ScreenBox> BlockBoxes(int block) const;

    // A row of tiles a word, a bit a column.
    static_assert(COLS <= 64);
    std::array<uint64_t, ROWS> rows_{};
};

// Marks in `damage` the boxes of the items of `now` and of `last` that the other frame does not
// draw alike at the same place in its order. A pixel outside them is drawn by the same items in
// the same order in both frames, so it comes out the same. Up to maxDifferences items that differ,
// the fewest are marked (the shortest edit script between the two lists); past that, the items
// each frame draws once are matched as anchors and those between two anchors that differ are
// marked, in time n log n in the items: more may be marked than differ, never less.
void FindDamage(const FrameList& now, const FrameList& last, DamageTiles& damage, int maxDifferences);

} // namespace vsm
