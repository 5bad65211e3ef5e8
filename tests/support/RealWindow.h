// RealWindow: the game's display opened on the real backend, for the tests that read back what
// OpenGL drew.
#pragma once

#include "platform/Platform.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace vsm::test {

// Installs the real backend and opens its display as a window of width x height (the game's
// 800x600 screen letterboxed in it), the drawing state at its defaults. A variable the backend
// reads as it is made (`name`, `value`: VSM_PARTIAL_REDRAW, VSM_CROSS_FADE) is in the environment
// only while it is made. False, with the reason in *error, when no display opens.
bool OpenRealWindow(std::string* error, const char* name = nullptr, const char* value = nullptr,
                    int width = 800, int height = 600);

// Closes the display and puts a fresh headless backend back.
void CloseRealWindow();

// The colour r, g, b with alpha a as a pixel holds it (ARGB).
constexpr uint32_t Argb(int r, int g, int b, int a = 255) {
    return (static_cast<uint32_t>(a) << 24) | (static_cast<uint32_t>(r) << 16) |
           (static_cast<uint32_t>(g) << 8) | static_cast<uint32_t>(b);
}

// The pixel of the shown picture at (x, y), opaque; 0 when it cannot be read.
uint32_t ScreenPixel(int x, int y);

// A picture of w x h in one colour, with no mask and no filtering, so that the colour is read back
// as it is.
ImagePtr PlainPicture(int w, int h, uint32_t argb);

// A test on the real backend's display: opened before each test, closed after.
class RealWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace vsm::test
