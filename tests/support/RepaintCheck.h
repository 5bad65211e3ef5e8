// RepaintCheck: frames recorded on the headless backend drawn again by the real backend over two
// loud colours, to find the frames that do not paint their whole picture themselves.
#pragma once

#include "platform/Headless.h"

#include <cstdint>
#include <string>
#include <vector>

namespace vsm::test {

// One presented frame's drawing, with where it came from.
struct RecordedFrame {
    int number = 0;   // the frame's number in its run
    std::string step; // what the run was doing then
    std::vector<DrawCall> calls;
};

// A run of consecutive frames that depend on what the frame before left, told by its first.
struct LeaningFrame {
    int number = 0;
    std::string step;
    size_t pixels = 0;           // pixels that differ between the two pictures
    int x = 0, y = 0;            // the first of them, row by row
    uint32_t one = 0, other = 0; // its colour (0xRRGGBB) over each loud colour
    std::string pictures;        // "<folder>/frame-<n>-a.png" and "-b.png" hold both pictures
};

// The recorded drawing split into presented frames (each without its "flip"), numbered from 0.
std::vector<RecordedFrame> SplitIntoFrames(const std::vector<DrawCall>& log);

// Opens the real backend's display with its picture painted magenta and green in turn after every
// swap (PaintAfterSwapsForTests), draws each frame twice, once over each colour, and compares the
// two pictures: a frame that leaves a pixel unpainted or blends over what the last frame left
// gives two pictures that differ there. Returns the first frame of each run of such frames, the first
// `maxTold` with both pictures saved under `folder` (made when needed); `leaning` counts every such frame.
// Closes the display and installs a fresh headless backend again.
std::vector<LeaningFrame> FramesLeaningOnTheLast(const std::vector<RecordedFrame>& frames,
                                                 const std::string& folder, int maxTold, int* leaning);

// What drawing frames in order on the real backend, each only where it differs from the one
// before, gave against drawing each whole.
struct PartialRedrawResult {
    int64_t whole = 0, partial = 0, unshown = 0; // frames drawn whole, drawn in part, not shown
    int64_t differing = 0;                       // frames drawn in part whose picture differs
    int64_t pixelsDiffering = 0;
    int firstDiffering = -1;   // the index of the first such frame
    std::string firstPictures; // "<folder>/frame-<n>-part.png" and "-whole.png" hold its two pictures
};

// Draws the frames in order on the real backend, each only where it differs from the frame before
// as the back buffer holds it, then whole over that to compare the two pictures. Closes the
// display and installs a fresh headless backend again.
PartialRedrawResult DrawInPartAndCompare(const std::vector<RecordedFrame>& frames, const std::string& folder);

// A folder for the pictures of failing frames that outlives the test's scratch folders, named
// after the test running and the process.
std::string RepaintFolder();

// Expects no frame to lean on the last, naming the first frames of the first runs that do.
void ExpectEveryFramePaintedWhole(const std::vector<RecordedFrame>& frames);

} // namespace vsm::test
