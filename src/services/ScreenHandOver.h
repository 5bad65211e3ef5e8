// ScreenHandOver: what one screen leaves behind for the next one: its last picture, and input
// that must not reach the next screen.
#pragma once

#include "platform/Graphics.h"

namespace vsm {

// Drops every key hit, typed character and button press still pending, and the pointer's pressed
// flags, so that a key or click made on the screen that ends never acts on the screen that starts.
// Called wherever one screen hands over to another. Cannot fail.
void HandOverInput();

// Keeps a copy of this frame's picture for the screen that comes next, which may start from it
// (fade it out, darken it). Called in a screen's last frame, once its drawing is done and just
// before its EndFrame: after the swap nothing of that picture can be read back. Replaces a
// picture kept before. Cannot fail; without a picture to read, the next screen starts from black.
void KeepScreenPicture();

// The picture kept in the frame presented last, handed over once; null when that frame kept none
// (the screen before left no picture, or other frames were presented since).
ImagePtr TakeScreenPicture();

// Starts a frame from a handed-over picture: drawn opaque over the whole screen, or black for
// null. Leaves alpha blending, white, alpha 1 and no rotation or scale selected.
void DrawScreenPicture(const ImagePtr& picture);

} // namespace vsm
