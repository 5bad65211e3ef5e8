// ScreenHandOver: what one screen leaves behind for the next one.
#include "services/ScreenHandOver.h"

#include "platform/Input.h"
#include "services/TMouse.h"

#include <cstdint>

namespace vsm {

namespace {

constexpr int SCREEN_W = 800, SCREEN_H = 600;

ImagePtr keptPicture;
uint64_t keptBeforeFrame = 0; // FramesEnded() when the picture was kept

} // namespace

void HandOverInput() {
    FlushKeys();
    FlushMouse();
    mouse.leftPressed = 0;
    mouse.rightPressed = 0;
}

void KeepScreenPicture() {
    keptPicture = nullptr;
    PixmapPtr shot = GrabPixmap(0, 0, SCREEN_W, SCREEN_H);
    if (!shot) return;
    // The screen is opaque, whatever its drawing left in the alpha channel; and a black pixel
    // must stay black, so the picture is neither masked nor filtered.
    for (uint32_t& pixel : shot->pixels)
        pixel |= 0xFF000000u;
    shot->hasAlpha = false;
    keptPicture = LoadImage(shot, 0);
    keptBeforeFrame = FramesEnded();
}

ImagePtr TakeScreenPicture() {
    ImagePtr picture = std::move(keptPicture);
    keptPicture = nullptr;
    // Only the very frame that kept it has been presented since: anything later (a message, a
    // screen that kept nothing) is what the player saw last.
    if (FramesEnded() != keptBeforeFrame + 1) return nullptr;
    return picture;
}

void DrawScreenPicture(const ImagePtr& picture) {
    SetBlend(ALPHABLEND);
    SetColor(255, 255, 255);
    SetAlpha(1);
    SetTransform(0, 1, 1);
    Cls();
    if (picture) DrawImage(picture, 0, 0);
}

} // namespace vsm
