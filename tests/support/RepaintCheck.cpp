// RepaintCheck: the two-colour repaint check of recorded frames on the real backend.
#include "support/RepaintCheck.h"

#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/real/RealBackend.h"
#include "platform/real/RealBackendGl.h"
#include "support/RealWindow.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include <unistd.h>

namespace vsm::test {

// Replays recorded frames on the real backend and compares pixels, first splitting a draw log into
// frames at its flips. One check draws each frame over two different colours, so that whatever the
// frame leaves unpainted shows as a difference. The other lets the backend compare partial with
// whole drawing and reads its running counters before and after. Both own the display from opening
// to CloseRealWindow, which also runs when opening fails, and both stop early on a close request.
// The last function turns the first check's findings into test failures.
std::vector<RecordedFrame> SplitIntoFrames(const std::vector<DrawCall>& log) {
    std::vector<RecordedFrame> frames(1);
    for (const DrawCall& call : log) {
        if (call.op == "flip") {
            // The size is taken before the push, so the numbers match the indices: a log of A,
            // flip, B, flip, C gives frame 0 with A and frame 1 with B, and the list holding C is
            // dropped below.
            frames.push_back(RecordedFrame{static_cast<int>(frames.size()), "", {}});
            continue;
        }
        frames.back().calls.push_back(call);
    }
    frames.pop_back(); // drawing after the last flip was never presented
    return frames;
}

namespace {

constexpr int SCREEN_W = 800, SCREEN_H = 600;
// The picture is read back in bands of rows: each band is small enough to come from memory freed
// by the last (a whole screen at a time is given fresh pages every time, which costs more than
// drawing the frame, above all under the sanitizers).
constexpr int BAND_H = 40;

using Bands = std::vector<PixmapPtr>;

// Reads 600 / 40 = 15 bands from the top down. BAND_H must divide SCREEN_H, or the last band would
// reach past the bottom of the screen.
Bands ReadPicture() {
    Bands bands;
    for (int y = 0; y < SCREEN_H; y += BAND_H)
        bands.push_back(GrabPixmap(0, y, SCREEN_W, BAND_H));
    return bands;
}

// Joins the bands into one picture for saving and for finding a pixel's place. Each band holds 800
// x 40 = 32000 pixels, so band 3 starts at pixel 96000, which is row 120. No band may be null
// here.
PixmapPtr Whole(const Bands& bands) {
    PixmapPtr picture = CreatePixmap(SCREEN_W, SCREEN_H);
    for (size_t b = 0; b < bands.size(); ++b)
        std::copy(bands[b]->pixels.begin(), bands[b]->pixels.end(),
                  picture->pixels.begin() + static_cast<std::ptrdiff_t>(b * bands[b]->pixels.size()));
    return picture;
}

// True, with the test failed, when a close request came while the real backend was up: the game
// takes SIGINT and SIGTERM as one once the video library has started, so a check drawing thousands
// of frames would otherwise outlive ^C and the test command's end.
bool AskedToClose(size_t frame, size_t frames) {
    if (!AppTerminate()) return false;
    ADD_FAILURE() << "a close request (SIGINT or SIGTERM) came at frame " << frame << " of " << frames
                  << ": the check ends there";
    return true;
}

} // namespace

std::vector<LeaningFrame> FramesLeaningOnTheLast(const std::vector<RecordedFrame>& frames,
                                                 const std::string& folder, int maxTold, int* leaning) {
    std::vector<LeaningFrame> told;
    int count = 0;
    std::string error;
    // The painting is asked for before the display opens and set back to Kept straight after,
    // before the result is looked at, so that a failed opening does not leave it on for the next
    // backend.
    PaintAfterSwapsForTests(AfterSwap::MagentaAndGreen);
    const bool opened = OpenRealWindow(&error);
    PaintAfterSwapsForTests(AfterSwap::Kept);
    if (!opened) {
        ADD_FAILURE() << "no display for the repaint check: " << error;
        CloseRealWindow();
        return told;
    }
    Flip(0); // the display opens black; from the first swap on, each frame starts on a colour
    bool inRun = false;
    for (size_t i = 0; i < frames.size(); ++i) {
        const RecordedFrame& frame = frames[i];
        Bands shots[2];
        // The colour changes at each swap, so the two passes of one frame start on different
        // colours, and two swaps a frame bring the next frame back to the first one. The picture
        // has to be read before Flip, since the swap paints over it.
        for (Bands& shot : shots) {
            ReplayDrawCalls(frame.calls);
            shot = ReadPicture();
            Flip(0);
        }
        if (AskedToClose(i, frames.size())) break;
        const auto readBack = [](const Bands& bands) {
            return std::all_of(bands.begin(), bands.end(),
                               [](const PixmapPtr& band) { return band != nullptr; });
        };
        // This comes before any band is dereferenced below, as a failed grab leaves a null one.
        if (!readBack(shots[0]) || !readBack(shots[1])) {
            ADD_FAILURE() << "frame " << frame.number << " could not be read back";
            break;
        }
        bool differs = false;
        for (size_t b = 0; b < shots[0].size() && !differs; ++b)
            differs = shots[0][b]->pixels != shots[1][b]->pixels;
        const bool startsRun = differs && !inRun;
        // Updated before the lines that skip the rest, so that a clean frame ends the run. If
        // frames 3, 4, 5 and 9 lean, the count is 4 but only 3 and 9 are told; past maxTold the
        // counting still goes on.
        inRun = differs;
        if (!differs) continue;
        ++count;
        if (!startsRun || static_cast<int>(told.size()) >= maxTold) continue;
        const PixmapPtr pictures[2] = {Whole(shots[0]), Whole(shots[1])};
        const std::vector<uint32_t>& one = pictures[0]->pixels;
        const std::vector<uint32_t>& other = pictures[1]->pixels;
        // The bands differed, so a mismatch exists and the index is in range. Index 1605 gives x =
        // 1605 % 800 = 5 and y = 1605 / 800 = 2.
        const auto at =
            static_cast<size_t>(std::mismatch(one.begin(), one.end(), other.begin()).first - one.begin());
        LeaningFrame lean;
        lean.number = frame.number;
        lean.step = frame.step;
        lean.x = static_cast<int>(at % SCREEN_W);
        lean.y = static_cast<int>(at / SCREEN_W);
        lean.one = one[at] & 0xFFFFFFu;
        lean.other = other[at] & 0xFFFFFFu;
        // Pixels before the first mismatch are equal, so the count can start there.
        for (size_t i = at; i < one.size(); ++i)
            lean.pixels += one[i] != other[i] ? 1 : 0;
        std::filesystem::create_directories(folder);
        lean.pictures = folder + "/frame-" + std::to_string(frame.number);
        SavePixmapPNG(pictures[0], lean.pictures + "-a.png");
        SavePixmapPNG(pictures[1], lean.pictures + "-b.png");
        told.push_back(lean);
    }
    CloseRealWindow();
    if (leaning) *leaning = count;
    return told;
}

PartialRedrawResult DrawInPartAndCompare(const std::vector<RecordedFrame>& frames,
                                         const std::string& folder) {
    PartialRedrawResult result;
    std::string error;
    if (!OpenRealWindow(&error, "VSM_PARTIAL_REDRAW", "check")) {
        ADD_FAILURE() << "no display for the partial redraw check: " << error;
        CloseRealWindow();
        return result;
    }
    // The counters go on running, so the result is the difference between this copy and their
    // values at the end.
    const PresentCounts start = FramePresentCounts();
    for (size_t i = 0; i < frames.size(); ++i) {
        const int64_t differing = FramePresentCounts().differing;
        ReplayDrawCalls(frames[i].calls);
        Flip(0);
        // A rise in the count across this one frame marks it as differing; only the first such
        // index is kept.
        if (FramePresentCounts().differing > differing && result.firstDiffering < 0)
            result.firstDiffering = static_cast<int>(i);
        if (AskedToClose(i, frames.size())) break;
    }
    const PresentCounts& end = FramePresentCounts();
    result.whole = end.whole - start.whole;
    result.partial = end.partial - start.partial;
    result.unshown = end.unshown - start.unshown;
    result.differing = end.differing - start.differing;
    result.pixelsDiffering = end.pixelsDiffering - start.pixelsDiffering;
    // The pictures are written only when both hold exactly width x height pixels; otherwise
    // firstPictures stays empty.
    const auto pictureSize = static_cast<size_t>(end.firstWidth) * static_cast<size_t>(end.firstHeight);
    if (result.firstDiffering >= 0 && pictureSize > 0 && end.firstPartial.size() == pictureSize &&
        end.firstWhole.size() == pictureSize) {
        std::filesystem::create_directories(folder);
        // The file is named after the frame's recorded number, while firstDiffering is its index
        // in the list given, and the two can differ.
        result.firstPictures =
            folder + "/frame-" + std::to_string(frames[static_cast<size_t>(result.firstDiffering)].number);
        for (const auto& [pixels, name] :
             {std::pair{&end.firstPartial, "-part.png"}, {&end.firstWhole, "-whole.png"}}) {
            PixmapPtr picture = CreatePixmap(end.firstWidth, end.firstHeight);
            picture->pixels = *pixels;
            SavePixmapPNG(picture, result.firstPictures + name);
        }
    }
    CloseRealWindow();
    return result;
}

// Only builds the path; the checks make the folder when they have a picture to save. The process
// number keeps test processes running side by side apart. A parameterized test has slashes in its
// name, which become nested folders.
std::string RepaintFolder() {
    const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const std::string name =
        test ? std::string(test->test_suite_name()) + "." + test->name() : std::string("repaint");
    return (std::filesystem::temp_directory_path() / ("vsm-repaint-" + name + "-" + std::to_string(getpid())))
        .string();
}

void ExpectEveryFramePaintedWhole(const std::vector<RecordedFrame>& frames) {
    // Stays 0 when no display opens, but the check has by then failed the test itself.
    int leaning = 0;
    for (const LeaningFrame& f : FramesLeaningOnTheLast(frames, RepaintFolder(), 8, &leaning)) {
        // Both colours are masked to 24 bits, so each takes six digits and the text needs 46 bytes
        // with its end.
        char colours[64];
        std::snprintf(colours, sizeof colours, "%06X over one colour, %06X over the other", f.one, f.other);
        ADD_FAILURE() << "frame " << f.number << (f.step.empty() ? "" : " (step \"" + f.step + "\")") << ": "
                      << f.pixels << " pixels depend on what the last frame left, the first at (" << f.x
                      << ", " << f.y << "): " << colours << "; " << f.pictures << "-a.png and -b.png";
    }
    EXPECT_EQ(leaning, 0) << "frames that depend on the last one, of " << frames.size();
}

} // namespace vsm::test
