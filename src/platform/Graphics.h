// Graphics: images, pixmaps, image fonts, global drawing state and drawing calls.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vsm {

class TStream;

// The logical screen every drawing call addresses, in pixels; the window shows it scaled to fit.
constexpr int SCREEN_WIDTH = 800, SCREEN_HEIGHT = 600;

// A picture in memory: 32-bit ARGB pixels (0xAARRGGBB), row by row, no padding.
class TPixmap {
  public:
    TPixmap(int width, int height);
    int width = 0;
    int height = 0;
    // Empty while the pixmap is held as its file (see LoadPixmapEncoded).
    std::vector<uint32_t> pixels;
    // Set when the picture came with an alpha channel (PNG with alpha); masking skips such pictures.
    bool hasAlpha = false;
    // The picture file of a pixmap held as its file, decoded by the pixmap functions below whenever
    // they read it; null for any other pixmap. Code that reads `pixels` itself takes plain ones.
    std::shared_ptr<const std::vector<uint8_t>> file;
};
using PixmapPtr = std::shared_ptr<TPixmap>;

// Image flags for LoadImage, LoadAnimImage and CreateImage.
constexpr int MASKEDIMAGE = 1;
constexpr int FILTEREDIMAGE = 2;
constexpr int MIPMAPPEDIMAGE = 4;
// -1 selects the default flags: masked and filtered.
constexpr int DEFAULT_IMAGE_FLAGS = -1;

struct TextureFrame; // backend-owned GPU copy of one frame

// The picture file an image was cut from, held encoded so that a backend can let the decoded
// pixels go and decode them again when they are wanted (DecodeImageFrame).
struct ImageFile {
    std::vector<uint8_t> bytes; // the whole PNG or JPEG file
    int first = 0;              // the first cell cut, counted row by row (0 for a whole picture)
    bool masked = false;        // the mask colour was made transparent
    uint32_t maskRGB = 0;       // the mask colour then
    std::string path;           // where it was read, for the line that tells a failure
    // Memory ran out decoding it again and that was told; it is tried again at each drawing.
    mutable bool outOfMemoryTold = false;
};

// A drawable picture of one or more equally sized frames with its own handle.
class TImage {
  public:
    int width = 0; // size of one frame
    int height = 0;
    int flags = 0; // resolved flags (never -1)
    float handleX = 0, handleY = 0;
    // CPU copy of every frame (already masked); the real backend uploads it lazily.
    std::vector<PixmapPtr> frames;
    // Backend texture per frame; empty on the headless backend.
    std::vector<std::shared_ptr<TextureFrame>> textures;
    // Incremented when a frame's pixels change so the backend re-uploads.
    uint64_t version = 0;
    // The file the frames were decoded from, while their pixels are still the file's (version
    // 0); null for images made in memory or from a pixmap.
    std::shared_ptr<const ImageFile> file;
};
using ImagePtr = std::shared_ptr<TImage>;

// A TrueType face rendered at one pixel size, with a glyph cache.
class TImageFont;
using FontPtr = std::shared_ptr<TImageFont>;

// ---- Pixmaps -------------------------------------------------------------------------------

// Every picture loaded here, from a file or from memory, goes through one decoder that refuses a
// picture larger than the game draws (MAX_PICTURE_SIDE, MAX_PICTURE_PIXELS in ImageCodec.h) before
// making any of its pixels. Loading, converting or drawing a picture never throws for want of
// memory: that picture fails (null, or nothing drawn) and play goes on.

// Returns a new transparent-black pixmap; null for a non-positive size or when memory runs out.
PixmapPtr CreatePixmap(int width, int height);
// Decodes a PNG or JPEG file (backslashes in the path become slashes); null on failure. A file
// that is there but cannot be loaded (no regular file, more than MAX_PICTURE_BYTES, no picture,
// damaged, larger than the game draws, out of memory) is told in one printed line "... image not
// loaded: " naming it and, where known, the size it declares; a missing file is not.
PixmapPtr LoadPixmap(const std::string& path);
// Reads a picture as LoadPixmap does but holds the file's bytes instead of its pixels, for a
// picture held for long and only now and then made into images: its decoded pixels cost many
// times its file. The functions here decode it when they read it; ReadPixel, WritePixel and
// DrawPixmap decode it for good. Null as LoadPixmap.
PixmapPtr LoadPixmapEncoded(const std::string& path);
// Decodes a PNG or JPEG held in memory; null on failure (told in one line, as LoadPixmap's).
PixmapPtr LoadPixmapFromMemory(const uint8_t* bytes, size_t size);
// Reads the rest of the stream and decodes it; null on failure (told in one line).
PixmapPtr LoadPixmapFromStream(TStream& stream);
// An independent copy; null for null or when memory runs out.
PixmapPtr CopyPixmap(const PixmapPtr& p);
// Returns a copy of the rectangle, clipped to the pixmap; null when nothing remains or memory
// runs out.
PixmapPtr PixmapWindow(const PixmapPtr& p, int x, int y, int w, int h);
// Returns a new pixmap scaled to w x h (bilinear); null for a null source or bad size, or when
// memory runs out.
PixmapPtr ResizePixmap(const PixmapPtr& p, int w, int h);
// Size of the pixmap; 0 for null.
int PixmapWidth(const PixmapPtr& p);
int PixmapHeight(const PixmapPtr& p);
// Out-of-range reads give 0; out-of-range writes do nothing.
uint32_t ReadPixel(const PixmapPtr& p, int x, int y);
void WritePixel(const PixmapPtr& p, int x, int y, uint32_t argb);
// Writes a PNG (with alpha); false on failure.
bool SavePixmapPNG(const PixmapPtr& p, const std::string& path);

// ---- Images --------------------------------------------------------------------------------

// The colour made transparent in masked pictures without alpha. Default: black (0, 0, 0).
void SetMaskColor(int r, int g, int b);
void GetMaskColor(int& r, int& g, int& b);

// Loads a one-frame image; null when the file cannot be loaded (told as LoadPixmap tells it), or
// for a pixmap when memory runs out (one line).
ImagePtr LoadImage(const std::string& path, int flags = DEFAULT_IMAGE_FLAGS);
ImagePtr LoadImage(const PixmapPtr& pixmap, int flags = DEFAULT_IMAGE_FLAGS);
// Loads a one-frame image as LoadImage does, keeping only its top-left width x height when it is
// larger: for a picture drawn unscaled from the screen's corner, which shows no more of it.
ImagePtr LoadImageClipped(const std::string& path, int width, int height, int flags = DEFAULT_IMAGE_FLAGS);
// Cuts count cells of cellW x cellH row by row from the top-left, starting at cell first.
// Null when the source is missing, cannot be loaded or holds fewer cells than asked (a file that
// is there is told in one line, as LoadPixmap tells it).
ImagePtr LoadAnimImage(const std::string& path, int cellW, int cellH, int first, int count,
                       int flags = DEFAULT_IMAGE_FLAGS);
ImagePtr LoadAnimImage(const PixmapPtr& pixmap, int cellW, int cellH, int first, int count,
                       int flags = DEFAULT_IMAGE_FLAGS);
// A blank (transparent) image of the given number of frames; null when memory runs out.
ImagePtr CreateImage(int width, int height, int frames = 1, int flags = DEFAULT_IMAGE_FLAGS);
// Direct access to a frame's pixels; call UnlockImage after writing. Null when out of range.
PixmapPtr LockImage(const ImagePtr& image, int frame = 0);
// Decodes the frame's pixels again from the image's file after a backend let them go. False,
// leaving the frame as it is, when the image has no file, its pixels have changed since (version
// not 0), the frame is out of range or holds its pixels, or memory runs out (told once a file).
bool DecodeImageFrame(TImage& image, int frame);
void UnlockImage(const ImagePtr& image, int frame = 0);
// Copies a screen rectangle (the off-screen target) into an image frame at its top-left.
void GrabImage(const ImagePtr& image, int x, int y, int frame = 0);
// Size of one frame; 0 for null.
int ImageWidth(const ImagePtr& image);
int ImageHeight(const ImagePtr& image);
int ImageFrames(const ImagePtr& image);
// The point of the image placed at the drawing position, about which it rotates and scales.
void SetImageHandle(const ImagePtr& image, float x, float y);
// Puts the handle at the image's centre (half the width and height, unrounded). Null is ignored.
void MidHandleImage(const ImagePtr& image);

// ---- Image fonts ---------------------------------------------------------------------------

constexpr int BOLDFONT = 1;
constexpr int ITALICFONT = 2;
constexpr int SMOOTHFONT = 4;

// Loads a TrueType font at a pixel size; null when the file cannot be read.
FontPtr LoadImageFont(const std::string& path, int size, int style = SMOOTHFONT);
// Selects the font for DrawText and the measures; null selects the built-in default font.
void SetImageFont(const FontPtr& font);
// The current font (the default font when none is set); never null.
FontPtr GetImageFont();
// Width in pixels of the text in the current font, before scale.
int TextWidth(const std::string& utf8);
// Line height of the current font, before scale.
int TextHeight(const std::string& utf8);
// Line height of the font (of the default font for null).
int FontHeight(const FontPtr& font);

// ---- Drawing state (global, persists across calls and frames) -------------------------------

// Blend modes.
constexpr int MASKBLEND = 1;
constexpr int SOLIDBLEND = 2;
constexpr int ALPHABLEND = 3;
constexpr int LIGHTBLEND = 4;
constexpr int SHADEBLEND = 5;

// Components are clamped to 0..255; tints images and text.
void SetColor(int r, int g, int b);
void GetColor(int& r, int& g, int& b);
// Clamped to 0..1; a negative request draws nothing until alpha is set again.
void SetAlpha(float alpha);
float GetAlpha();
void SetBlend(int mode);
int GetBlend();
// Degrees, clockwise on screen; applied about each image's handle.
void SetRotation(float degrees);
float GetRotation();
void SetScale(float sx, float sy);
void GetScale(float& sx, float& sy);
void SetTransform(float degrees = 0, float sx = 1, float sy = 1);
// Global drawing offset added to every position.
void SetOrigin(float x, float y);
void GetOrigin(float& x, float& y);
// Global handle subtracted from every position before rotation and scale.
void SetHandle(float x, float y);
void GetHandle(float& x, float& y);
// Clip rectangle in screen pixels; SetViewport(0, 0, 800, 600) clears it.
void SetViewport(int x, int y, int w, int h);
void GetViewport(int& x, int& y, int& w, int& h);
void SetClsColor(int r, int g, int b);

// A snapshot of the whole drawing state (what the headless backend records per call).
struct DrawState {
    int r = 255, g = 255, b = 255;
    float alpha = 1;
    bool alphaNegative = false;
    int blend = MASKBLEND;
    float rotation = 0;
    float scaleX = 1, scaleY = 1;
    float originX = 0, originY = 0;
    float handleX = 0, handleY = 0;
    int viewX = 0, viewY = 0, viewW = SCREEN_WIDTH, viewH = SCREEN_HEIGHT;
    int clsR = 0, clsG = 0, clsB = 0;
    FontPtr font;
};
// The drawing state in force now.
const DrawState& CurrentDrawState();
// Restores every field to its default (white, alpha 1, mask blend, no transform, default font).
void ResetDrawState();

// ---- Drawing -------------------------------------------------------------------------------

// Clears the off-screen target to the cls colour (black by default).
void Cls();
// Null image or a frame out of range draws nothing.
void DrawImage(const ImagePtr& image, float x, float y, int frame = 0);
// Draws the frame stretched to w x h.
void DrawImageRect(const ImagePtr& image, float x, float y, float w, float h, int frame = 0);
void DrawRect(float x, float y, float w, float h);
void DrawLine(float x1, float y1, float x2, float y2);
void DrawOval(float x, float y, float w, float h);
void Plot(float x, float y);
// Copies the pixmap's pixels to the screen at (x, y), ignoring colour, rotation and scale.
void DrawPixmap(const PixmapPtr& pixmap, int x, int y);
// Draws UTF-8 text in the current font, colour, alpha and scale; (x, y) is the top-left.
void DrawText(const std::string& utf8, float x, float y);
// Draws a textured polygon: `floats` holds x, y, u, v per vertex (screen pixels before the
// current rotation, scale, handle and origin; texture coordinates in the frame's
// power-of-two texture layout, see TexturePow2). A trailing partial vertex is ignored; fewer
// than 3 vertices show nothing (the headless log records them all the same).
void DrawTexturedPolygon(const ImagePtr& image, int frame, const float* floats, int floatCount);
// The side of the power-of-two texture that holds a frame side of length n (1 for n <= 1).
int TexturePow2(int n);
// Reads the screen (the off-screen target) back as a pixmap; headless gives a blank one.
PixmapPtr GrabPixmap(int x, int y, int w, int h);

// Presents the frame, scaled to the window. sync -1 or 1 paces to 60 frames a second;
// 0 presents at once. Also refreshes input like PollSystem, and then resumes the channels that
// asked to be resumed at the frame's end (ResumeChannelAtFrameEnd).
void Flip(int sync = -1);
// How many frames have ended (Flip, whether the frame was shown or left unshown as the same as the
// last) since the program started, on any backend.
uint64_t FramesEnded();

// ---- Display -------------------------------------------------------------------------------

struct GraphicsMode {
    int width, height, depth, hz;
};
// The display modes the platform offers; always includes 800x600 at 32 bits.
std::vector<GraphicsMode> GraphicsModes();
int CountGraphicsModes();
// Fills the mode at index; false out of range.
bool GetGraphicsMode(int index, int& width, int& height, int& depth, int& hz);
// Opens (or switches) the display: depth 0 a window, else full screen. Closes what was open.
// False when it could not be opened; errorText then holds the platform's message, if any.
bool Graphics(int width, int height, int depth = 0, int hz = 60, std::string* errorText = nullptr);
void EndGraphics();
bool GraphicsOpen();
// 1 when the display is full screen.
int GraphicsFullScreen();
void AppTitle(const std::string& title);
// Gives the window the picture in the file as its icon (its title bar, the task switcher), now or
// when it opens. A file that is missing or cannot be loaded is told in one printed line, and a
// window opened later gets no icon of the game's; returns false then.
bool AppIcon(const std::string& path);
void HideMouse();
void ShowMouse();

} // namespace vsm
