// ScreenFit: the letterbox arithmetic, and the window's size on a small display.
#include "ScreenFit.h"

#include <algorithm>

namespace vsm {

// Takes the smaller of the two side ratios, so the whole 800x600 picture fits and the spare room
// becomes bars. A 1000x600 window gives ratios 1.25 and 1, so the scale is 1 and x is 100.
ScreenFit FitScreen(int width, int height) {
    ScreenFit fit;
    if (width <= 0 || height <= 0) return fit;
    fit.scale = std::min(static_cast<float>(width) / static_cast<float>(SCREEN_WIDTH),
                         static_cast<float>(height) / static_cast<float>(SCREEN_HEIGHT));
    // Adding 0.5 rounds to the nearest pixel; the cap keeps a side that was rounded up inside the
    // window.
    fit.w = std::min(static_cast<int>(static_cast<float>(SCREEN_WIDTH) * fit.scale + 0.5f), width);
    fit.h = std::min(static_cast<int>(static_cast<float>(SCREEN_HEIGHT) * fit.scale + 0.5f), height);
    fit.x = (width - fit.w) / 2;
    fit.y = (height - fit.h) / 2;
    return fit;
}

WindowFit FitWindow(int width, int height, int areaW, int areaH, int frameW, int frameH) {
    WindowFit fit{width, height, false};
    if (width <= 0 || height <= 0 || areaW <= 0 || areaH <= 0) return fit;
    // At least one pixel of room is kept even when the frame is larger than the area, so the scale
    // below stays above zero.
    const int roomW = std::max(areaW - std::max(frameW, 0), 1),
              roomH = std::max(areaH - std::max(frameH, 0), 1);
    if (width <= roomW && height <= roomH) return fit;
    const double scale = std::min(static_cast<double>(roomW) / static_cast<double>(width),
                                  static_cast<double>(roomH) / height);
    // The side that sets the scale comes out whole despite rounding; the other is rounded down.
    fit.w = std::clamp(static_cast<int>(width * scale + 1e-6), 1, roomW);
    // With 520 rows of room, 800x600 becomes 693x520. Without the small addition a product such as
    // 519.9999999 would be cut to 519.
    fit.h = std::clamp(static_cast<int>(height * scale + 1e-6), 1, roomH);
    fit.scaled = true;
    return fit;
}

void WindowToScreen(const ScreenFit& fit, float wx, float wy, float& sx, float& sy) {
    // The division needs a width and height above zero; FitScreen gives at least 1 for both, even
    // in a 1x1 window.
    sx = (wx - static_cast<float>(fit.x)) * static_cast<float>(SCREEN_WIDTH) / static_cast<float>(fit.w);
    sy = (wy - static_cast<float>(fit.y)) * static_cast<float>(SCREEN_HEIGHT) / static_cast<float>(fit.h);
}

void ScreenToWindow(const ScreenFit& fit, int sx, int sy, int& wx, int& wy) {
    // The half aims at the pixel's middle: at scale 2 with no bar, screen pixel 3 covers window
    // pixels 6 and 7 and gives 7.
    wx = fit.x + static_cast<int>((static_cast<float>(sx) + 0.5f) * static_cast<float>(fit.w) /
                                  static_cast<float>(SCREEN_WIDTH));
    wy = fit.y + static_cast<int>((static_cast<float>(sy) + 0.5f) * static_cast<float>(fit.h) /
                                  static_cast<float>(SCREEN_HEIGHT));
}

} // namespace vsm
