// SpriteBatch: a frame's items sent to GL, one draw per run of vertices that share a texture, a
// blend mode, a clip rectangle and a primitive; all of them, or only those within a rectangle.
#pragma once

#include "FrameList.h"
#include "Gl.h"

#include <cstdint>
#include <vector>

namespace vsm {

// Where the logical 800x600 screen lies in the framebuffer drawn into: its top-left corner in
// framebuffer pixels (the bottom-left corner, as GL counts rows bottom-up) and its scale.
struct ScreenPlacement {
    int x = 0, y = 0;
    float scale = 1;
    bool operator==(const ScreenPlacement&) const = default;
};

// A rectangle of the framebuffer's pixels, x and y from the bottom-left corner as GL counts them.
// (The screen's pixels are in boxes, ScreenBox, top-down.)
struct FramebufferRect {
    int x = 0, y = 0, w = 0, h = 0;
};

class SpriteBatch {
  public:
    using Vertex = BatchVertex;

    // Draws items [from, to) of the frame in order; with `within`, only what falls within it (the
    // items that meet it, clipped to it).
    void Draw(const FrameList& frame, size_t from, size_t to, const ScreenBox* within);
    // Sets up the vertex arrays of the current context and forgets the applied state.
    void Begin();
    // The GL state was changed behind the batch's back: set it all again before the next draw.
    void Forget() { applied_valid_ = false; }
    void SetPlacement(const ScreenPlacement& p) {
        placement_ = p;
        applied_valid_ = false;
    }
    const ScreenPlacement& Placement() const { return placement_; }
    // Where a box of the screen lies on the framebuffer.
    FramebufferRect OnFramebuffer(const ScreenBox& box) const;
    // GL draw calls made so far (benchmarks read it).
    int64_t Draws() const { return draws_; }

    // A cross-fade (an item that fades over the one before it, FrameItem::fadesOverPrevious) is
    // drawn in one pass that reads both pictures and blends them as the blending of the second
    // over the first would, where the program for it is made (MakeOnePassFade, in the current
    // context), its use allowed (UseOnePassFades) and the screen drawn at its own size; else in
    // two passes, as any two items. A full-screen pass costs a software renderer about 6 ms of
    // CPU time, so a cross-fade of two full-screen pictures costs one pass instead of two.
    bool MakeOnePassFade();
    void UseOnePassFades(bool use) { onePassFades_ = use && fadeProgram_ != 0; }
    // Cross-fades drawn in one pass so far.
    int64_t OnePassFades() const { return fadesDrawn_; }

  private:
    // The state an item's vertices are drawn with: an opaque picture's without blending.
    static BatchState RunState(const FrameItem& item);
    // Points the vertex, texture coordinate and colour arrays at these vertices.
    static void PointAt(const Vertex* vertices);
    // Items that add light (LIGHTBLEND) one after another, under one clip and primitive, give the
    // same picture in any order: each adds what it adds to the screen, the sum saturating at
    // white. LightEnd tells where such a stretch from item i (which adds light and shows) ends:
    // past the last item that shows within the box (items that show nothing there do not end
    // it); *mixed when it reads more than one texture. DrawLight draws such a stretch one
    // texture at a time, a draw each, instead of a draw each time the texture changes (the
    // sparks of several pictures, mixed).
    static size_t LightEnd(const std::vector<FrameItem>& items, size_t i, size_t to, const ScreenBox* within,
                           bool* mixed);
    void DrawLight(const FrameList& frame, size_t from, size_t to, const ScreenBox* within,
                   const ScreenBox& scissor);
    void SetGlState(const BatchState& s, const ScreenBox& scissor);
    // Draws the two items of a cross-fade in one pass within the scissor.
    void DrawFade(const FrameList& frame, const FrameItem& under, const FrameItem& over,
                  const ScreenBox& scissor);

    BatchState applied_;
    ScreenBox appliedScissor_;
    bool applied_valid_ = false;
    ScreenPlacement placement_;
    int64_t draws_ = 0;
    uint64_t uploadBindings_ = 0; // UploadBindings() when the texture was last bound
    GLuint fadeProgram_ = 0;      // the one-pass cross-fade's program, 0 when none
    GLint fadeAlpha_ = -1;        // its uniform: the alpha of the picture on top, 0..255
    bool onePassFades_ = false;
    int64_t fadesDrawn_ = 0;
    // DrawLight's gathered vertices, and the run of each texture in them.
    struct LightRun {
        GLuint texture;
        uint32_t first, count;
    };
    std::vector<Vertex> light_;
    std::vector<LightRun> lightRuns_;
};

// Packs the colour and alpha of a drawing call as a vertex colour.
inline uint32_t PackColour(int r, int g, int b, int a) {
    return static_cast<uint32_t>(r & 255) | (static_cast<uint32_t>(g & 255) << 8) |
           (static_cast<uint32_t>(b & 255) << 16) | (static_cast<uint32_t>(a & 255) << 24);
}

} // namespace vsm
