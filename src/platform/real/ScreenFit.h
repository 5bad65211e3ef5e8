// ScreenFit: where the 800x600 screen lies in a window of any size: as large as fits, centred,
// with black bars on the sides the shapes differ. Drawing and the pointer both go through it. And
// the size of the window itself on a display too small for the screen.
#pragma once

#include "../Graphics.h"

namespace vsm {

struct ScreenFit {
    int x = 0, y = 0;                        // the picture's top-left corner in window pixels (rows top-down)
    int w = SCREEN_WIDTH, h = SCREEN_HEIGHT; // the picture's size in window pixels
    float scale = 1;                         // window pixels per screen pixel
};

// The fit of the screen in a window of width x height pixels; 1:1 for an unusable size.
ScreenFit FitScreen(int width, int height);
// The size of a window for a screen of width x height on a display whose usable area is
// areaW x areaH, the window manager's frame around the window taking frameW x frameH of it: the
// screen's own size where that fits, else (scaled) the largest size of the same shape that does.
// An area with no size leaves the screen's size.
struct WindowFit {
    int w = 800, h = 600;
    bool scaled = false;
};
WindowFit FitWindow(int width, int height, int areaW, int areaH, int frameW, int frameH);
// The screen point under the window point (wx, wy); outside the picture it lies off the screen.
void WindowToScreen(const ScreenFit& fit, float wx, float wy, float& sx, float& sy);
// The window point over the middle of screen pixel (sx, sy).
void ScreenToWindow(const ScreenFit& fit, int sx, int sy, int& wx, int& wy);

} // namespace vsm
