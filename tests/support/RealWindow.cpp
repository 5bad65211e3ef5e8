// RealWindow: the game's display opened on the real backend, for the tests that read back what
// OpenGL drew.
#include "support/RealWindow.h"

#include "platform/Graphics.h"
#include "platform/Headless.h"

#include <cstdlib>

namespace vsm::test {

bool OpenRealWindow(std::string* error, const char* name, const char* value, int width, int height) {
    if (name) setenv(name, value, 1);
    UseRealBackend();
    if (name) unsetenv(name);
    ResetDrawState();
    return Graphics(width, height, 0, 60, error);
}

void CloseRealWindow() {
    EndGraphics();
    UseHeadlessBackend();
}

uint32_t ScreenPixel(int x, int y) {
    const PixmapPtr p = GrabPixmap(x, y, 1, 1);
    return p ? (p->pixels[0] | 0xFF000000u) : 0;
}

ImagePtr PlainPicture(int w, int h, uint32_t argb) {
    PixmapPtr p = CreatePixmap(w, h);
    for (uint32_t& px : p->pixels)
        px = argb;
    return LoadImage(p, 0);
}

void RealWindowTest::SetUp() {
    std::string error;
    ASSERT_TRUE(OpenRealWindow(&error)) << error;
}

void RealWindowTest::TearDown() {
    CloseRealWindow();
}

} // namespace vsm::test
