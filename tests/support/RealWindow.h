// RealWindow: the game's display opened on the real backend, for the tests that read back what
// OpenGL drew.
#pragma once

#include <gtest/gtest.h>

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

// A test on the real backend's display: opened before each test, closed after.
class RealWindowTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;
};

} // namespace vsm::test
