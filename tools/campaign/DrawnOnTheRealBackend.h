// DrawnOnTheRealBackend: the headless backend's clock, input, sound and record of drawing, with
// the drawing of every n-th frame also sent to the real backend (OpenGL) and drawn there, so that
// a scripted play uploads and draws the pictures of every screen as play does. Needs OpenGL (run
// with SDL_VIDEODRIVER=offscreen where there is no display).
#pragma once

#include "platform/Headless.h"

#include <cstdint>

namespace vsm::tools {

// Installs the backend as the current one, reset as a fresh headless backend starts, and returns
// its control; the real backend's window opens with the game's graphics mode.
HeadlessBackendControl& InstallDrawnOnTheRealBackend(int drawEvery);
// Frames drawn on the real backend so far (0 when the backend is not installed).
int64_t FramesDrawnOnTheRealBackend();

// The process's resident memory in MB from /proc/self/status: key "VmRSS:" now, "VmHWM:" its
// peak. 0 when it cannot be read.
double ResidentMB(const char* key = "VmRSS:");

} // namespace vsm::tools
