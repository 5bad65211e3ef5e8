// Whether a frame is drawn whole or only where it changed, from what the machine answers: the
// window system's buffer age, the renderer's kind, and on a software renderer that tells no age,
// the probe's marks read back after the swaps. Every frame drawn in part must be drawn over the
// very frame shown last.
#include "platform/real/BackBufferState.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>

namespace vsm {
namespace {

// What a swap leaves in the back buffer.
enum class Swap {
    Keeps,    // the frame just shown (the buffer is copied to the window)
    FlipsTwo, // the frame before it (two buffers that change places)
    Loses,    // nothing defined
};

// The picture's bottom-left pixel as every frame draws it (a backdrop that stays), a colour that a
// buffer of 5, 6 and 5 bits holds exactly; and what is left in a buffer that holds nothing defined.
constexpr uint32_t CORNER = 0x3050A0;
constexpr uint32_t UNDEFINED = 0xFF00FF;

// A picture in a buffer: the frame it holds whole (-1: none, a mix or nothing defined) and its
// bottom-left pixel.
struct Picture {
    int frame = -1;
    uint32_t corner = 0;
};

// The machine the state asks: the buffer age and the renderer as told, and a back buffer whose
// pixels hold `bits` of each colour, swapped as `swap` says.
class Machine : public BackBufferQueries {
  public:
    Machine(bool software, int age, Swap swap, const int bits[3])
        : software_(software), age_(age), swap_(swap) {
        for (int c = 0; c < 3; c++) {
            const uint32_t step = 1u << (8 - bits[c]);
            steps_[c] = static_cast<int>(step);
            held_ |= (255u & ~(step - 1)) << (16 - 8 * c);
        }
    }
    int BufferAge() const override { return age_; }
    bool SoftwareRenderer() const override { return software_; }
    uint32_t ProbePixel() const override { return back_.corner; }
    void PaintProbePixel(uint32_t rgb) override {
        // A mark is the pixel the frame drew, changed by a step or two of the buffer: unseen.
        for (int c = 0; c < 3; c++) {
            const int shift = 16 - 8 * c;
            EXPECT_LE(
                std::abs(static_cast<int>((rgb >> shift) & 255) - static_cast<int>((CORNER >> shift) & 255)),
                2 * steps_[c])
                << std::hex << rgb << " painted over " << CORNER;
        }
        back_.corner = rgb & held_;
        marks_++;
    }

    // The back buffer cleared between frames.
    void Cleared() { back_ = {-1, 0}; }
    // A read-back drew the frame so far over the whole back buffer.
    void DrawnForReadBack() { back_ = {-1, CORNER}; }
    // The frame drawn whole, or only where it differs from the one the back buffer holds: right
    // only where that is the last frame shown.
    void DrawWhole(int frame) { back_ = {frame, CORNER}; }
    void DrawInPart(int frame) { back_.frame = back_.frame == shown_.frame ? frame : -1; }
    // The frame drawn is shown: what the window shows, and what the swap leaves behind.
    const Picture& Show() {
        const Picture before = shown_;
        shown_ = back_;
        if (swap_ == Swap::FlipsTwo) back_ = before;
        if (swap_ == Swap::Loses) back_ = {-1, UNDEFINED};
        return shown_;
    }
    // Marks painted since the last call.
    int TakeMarks() { return std::exchange(marks_, 0); }

  private:
    bool software_;
    int age_;
    Swap swap_;
    int steps_[3] = {1, 1, 1};
    uint32_t held_ = 0; // the bits of a colour the buffer holds
    Picture back_, shown_;
    int marks_ = 0;
};

constexpr int EIGHT_BITS[3] = {8, 8, 8}, FIVE_SIX_FIVE[3] = {5, 6, 5};

TEST(BackBufferState, FramesAreDrawnInPartOnlyWhereTheBackBufferIsKnownToHoldTheLastFrameShown) {
    struct Row {
        std::string what;
        bool software;
        int age; // as the window system tells it; -1: it tells none
        Swap swap;
        // Before a frame: 'x' the window was uncovered or resized, 'c' the back buffer was cleared
        // (a new display mode, a hidden window), 'r' the frame is read back part-way, 's' it draws
        // what the last one did; '.' none of these.
        std::string events;
        // Each frame: W drawn whole, P in part, N not shown; m for each mark of the probe painted.
        std::string drawn;
        PartialRedraw mode = PartialRedraw::Auto;
        const int* contextBits = EIGHT_BITS; // as the context tells them
        const int* bufferBits = EIGHT_BITS;  // as the buffer holds them
    };
    const Row rows[] = {
        // A software renderer that tells no buffer age is probed: two marks over two swaps.
        {"software, no age, a copy at the swap", true, -1, Swap::Keeps, "......", "Wm Wm W P P P"},
        {"software, no age, a flip at the swap", true, -1, Swap::FlipsTwo, "......", "Wm W W W W W"},
        {"software, no age, nothing defined after the swap", true, -1, Swap::Loses, ".....", "Wm W W W W"},
        // The first mark, drawn before the window was uncovered, comes back with the flip just as
        // the new probe's first mark would: only the second mark tells the older buffer apart.
        {"software, no age, a flip, uncovered after the first mark", true, -1, Swap::FlipsTwo, ".x....",
         "Wm Wm Wm W W W"},
        {"software, no age, a copy, resized after the answer", true, -1, Swap::Keeps, "....x...",
         "Wm Wm W P Wm Wm W P"},
        // A frame read back drew over the mark before the probe could read it.
        {"software, no age, a copy, read back in the probe", true, -1, Swap::Keeps, ".r....",
         "Wm W Wm Wm W P"},
        {"software, no age, a copy, read back after the answer", true, -1, Swap::Keeps, "....r..",
         "Wm Wm W P W W P"},
        {"software, no age, a copy, cleared after the answer", true, -1, Swap::Keeps, "....c.",
         "Wm Wm W P W P"},
        // A frame of the probe carries a mark: it is drawn and shown however still it is.
        {"software, no age, a copy, still frames", true, -1, Swap::Keeps, ".s.ss.", "Wm Wm W N N P"},
        {"software, no age, a copy, a buffer of 5, 6 and 5 bits", true, -1, Swap::Keeps, "....", "Wm Wm W P",
         PartialRedraw::Auto, FIVE_SIX_FIVE, FIVE_SIX_FIVE},
        {"software, no age, a buffer that cannot hold the mark apart", true, -1, Swap::Keeps, "....",
         "Wm W W W", PartialRedraw::Auto, EIGHT_BITS, FIVE_SIX_FIVE},
        // A told age is trusted on any renderer, and nothing is probed.
        {"software, age 1", true, 1, Swap::Keeps, "....", "W P P P"},
        {"software, age 2", true, 2, Swap::FlipsTwo, "....", "W W W W"},
        {"software, age 0", true, 0, Swap::Loses, "....", "W W W W"},
        {"GPU, age 1", false, 1, Swap::Keeps, "..x..s", "W P W P P N"},
        {"GPU, age 2", false, 2, Swap::FlipsTwo, "....", "W W W W"},
        {"GPU, age 0", false, 0, Swap::Loses, "....", "W W W W"},
        // A GPU that tells no age may go from copying to flipping unsaid: it is not probed.
        {"GPU, no age, a copy at the swap", false, -1, Swap::Keeps, "...s", "W W W N"},
        // The modes that do not ask.
        {"off, software, no age", true, -1, Swap::Keeps, "....", "W W W W", PartialRedraw::Off},
        {"on, GPU, no age", false, -1, Swap::Keeps, "....", "W P P P", PartialRedraw::On},
        {"check, GPU, no age", false, -1, Swap::Keeps, "...", "W P P", PartialRedraw::Check},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Machine machine(row.software, row.age, row.swap, row.bufferBits);
        BackBufferState state;
        state.SetMode(row.mode);
        state.NewContext(row.contextBits[0], row.contextBits[1], row.contextBits[2]);
        std::string drawn;
        for (int frame = 0; frame < static_cast<int>(row.events.size()); frame++) {
            const char event = row.events[static_cast<size_t>(frame)];
            if (event == 'x') state.Exposed();
            if (event == 'c') {
                state.Lost();
                machine.Cleared();
            }
            if (event == 'r') machine.DrawnForReadBack();
            const BackBufferState::Drawn how = state.EndFrame(
                machine, event == 'r',
                [&](bool holds) {
                    if (event == 's') return BackBufferState::Drawn::Not;
                    if (!holds) return BackBufferState::Drawn::Whole;
                    machine.DrawInPart(frame);
                    return BackBufferState::Drawn::Part;
                },
                [&] { machine.DrawWhole(frame); });
            if (!drawn.empty()) drawn += ' ';
            drawn += how == BackBufferState::Drawn::Whole  ? 'W'
                     : how == BackBufferState::Drawn::Part ? 'P'
                                                           : 'N';
            drawn += std::string(static_cast<size_t>(machine.TakeMarks()), 'm');
            if (how != BackBufferState::Drawn::Not) {
                EXPECT_EQ(machine.Show().frame, frame) << "frame " << frame << " was drawn over another";
            }
        }
        EXPECT_EQ(drawn, row.drawn);
    }
}

} // namespace
} // namespace vsm
