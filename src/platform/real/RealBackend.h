// RealBackend: the machine's backend — one SDL window and GL context, the 800x600 screen drawn
// letterboxed straight into the window, OpenAL audio, SDL input and message boxes.
#pragma once

#include "../Backend.h"
#include "../FramePacer.h"
#include "ScreenFit.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;
struct SDL_Rect;
union SDL_Event;

namespace vsm {

// What tests make the back buffer hold after every swap, from the next real backend made on: the
// last frame, as the machine leaves it (Kept), or a loud colour painted over it, as many GPUs hold
// nothing defined there where the software renderer keeps the frame and so hides a screen that
// depends on it. Magenta shows a frame that leaves a pixel unpainted; magenta and green in turn
// also show one blended over what the last one left. Every frame is then drawn whole and shown.
enum class AfterSwap { Kept, Magenta, MagentaAndGreen };
void PaintAfterSwapsForTests(AfterSwap paint);
AfterSwap PaintAfterSwapsForTests();

class RealBackend : public Backend {
  public:
    RealBackend();
    ~RealBackend() override;
    RealBackend(const RealBackend&) = delete;
    RealBackend& operator=(const RealBackend&) = delete;

    int64_t Millis() override;

    std::vector<GraphicsMode> Modes() override;
    // The first call creates the window and the context; later calls switch the same window
    // between full screen (desktop resolution, letterboxed) and a window of width x height.
    // A full screen the window system does not grant leaves a window of width x height and
    // answers false with no error text.
    bool OpenGraphics(int width, int height, int depth, int hz, std::string* error) override;
    // Hides the window; the context and every texture stay for the next OpenGraphics.
    void CloseGraphics() override;
    bool IsOpen() override { return open_; }
    bool IsFullScreen() override { return open_ && fullScreen_; }
    void SetTitle(const std::string& title) override;
    void SetIcon(const PixmapPtr& icon) override;
    void SetPointerVisible(bool visible) override;
    void WarpPointer(int x, int y) override;

    void Cls(const DrawState& s) override;
    void DrawImage(const DrawState& s, const ImagePtr& image, int frame, float x, float y, float w,
                   float h) override;
    void DrawRect(const DrawState& s, float x, float y, float w, float h) override;
    void DrawLine(const DrawState& s, float x1, float y1, float x2, float y2) override;
    void DrawOval(const DrawState& s, float x, float y, float w, float h) override;
    void Plot(const DrawState& s, float x, float y) override;
    void DrawPixmap(const DrawState& s, const PixmapPtr& pixmap, int x, int y) override;
    void DrawText(const DrawState& s, const std::string& utf8, float x, float y) override;
    void DrawPolygon(const DrawState& s, const ImagePtr& image, int frame, const float* floats,
                     int floatCount) override;
    // Reads what the frame drew so far; the part outside the screen reads as transparent black.
    // A blank pixmap while no display was ever opened.
    PixmapPtr Grab(int x, int y, int w, int h) override;
    void RestorePixels(TImage& image, int frame) override;
    // Lets the decoded pixels go: a frame is decoded again from the file when first drawn.
    void PictureLoaded(TImage& image) override;
    // Shows the frame, paces to 60 frames a second unless sync is 0,
    // then pumps events and feeds the audio.
    void Flip(int sync) override;
    // On X11, destroys the window on the display at once, asking nothing back; the context and the
    // video library's own state of the window are left for the process's end. Elsewhere the window
    // stays until then.
    void EndDisplay() override;

    void Poll() override;

    std::unique_ptr<AudioDevice> OpenAudio(const std::string& driver) override;

    // A modal box; written to standard error when no box can be shown (no display, or the
    // off-screen or dummy video driver, where no one could answer it).
    void Notify(const std::string& text, bool serious) override;
    // False when no box can be shown.
    bool Confirm(const std::string& text) override;
    bool OpenURL(const std::string& url) override;

    // Where the logical screen lies in the window, in the window's coordinates (those of pointer
    // events), from the window's real size.
    ScreenFit PointerFit() const;
    // The size in pixels of the surface GL draws into, as the window system made it. SDL reports
    // the size it asked for, and a full screen that no window manager granted still reads as the
    // desktop's size there; the surface itself tells the truth.
    void SurfaceSize(int& w, int& h) const;
    // Feeds one SDL event into the input state (the event pump calls it for each event).
    void HandleEvent(const SDL_Event& e);

  private:
    class Gl;
    bool InitVideo(std::string* error);
    bool CreateWindow(int width, int height, bool fullScreen, std::string* error);
    // Whether the window really covers the desktop, and no more, after asking for full screen.
    bool FullScreenGranted();
    // The usable area (less a desktop's panels where a window manager tells it) of the display the
    // window is on (display 0 before there is a window); no size when it cannot be known.
    SDL_Rect UsableArea() const;
    // The window's size (not full screen) for a screen of width x height on the display it is on
    // (display 0 before there is a window), with the window manager's frame as last seen.
    WindowFit WindowSizeFor(int width, int height, SDL_Rect* area = nullptr);
    // Gives the window (not full screen) its size for a screen of width x height, and places it:
    // centred as asked where the display's usable area holds it with its frame, else scaled down
    // inside that area, which is said in one line on standard output.
    void PlaceWindow(int width, int height);
    // Takes the window manager's frame around the window into frame_ when it tells one; false
    // when it tells none (no window manager, full screen, not told yet).
    bool SeeFrame();
    // Puts icon_ on the window; one printed line when the video library refuses it.
    void ShowIcon();
    // Places the next frame in the window's drawable as it is now.
    void BeginFrame();
    // Collects the following vertices under the call's blend mode and clip.
    void Use(const DrawState& s, unsigned texture, unsigned primitive);
    bool MessageBoxesUsable() const;
    // A box's text in lines as wide, and as many, as fit the display the window is on (the video
    // library is started to learn it), for a box of these buttons.
    std::string BoxText(const std::string& text, const std::vector<std::string>& buttons);
    // The back buffer's age where the window system tells it (1: it holds the last frame shown,
    // 0: nothing defined), else -1.
    int BufferAge() const;
    // Shows the part of the frame drawn last that was drawn (the bounds of its patches) by copying
    // it from the back buffer to the window, where the window system offers that
    // (GLX_MESA_copy_sub_buffer); false elsewhere.
    bool ShowPart();
    // Saves and ends the process when the game's window was found gone since the last poll.
    static void EndIfWindowLost();

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr; // SDL_GLContext
    std::unique_ptr<Gl> gl_;
    bool videoInit_ = false;
    bool videoFailed_ = false; // no display was found: not tried again
    bool open_ = false;
    bool fullScreen_ = false;
    bool pointerVisible_ = true;
    bool focused_ = true;
    bool minimised_ = false;
    // A button pressed and released again between two presented frames (a touchpad tap, a
    // quick click) stays down until the next frame is presented, so that screens which act on
    // a held button see the click at least once.
    bool pressedThisFrame_[4] = {};
    bool releaseAtFlip_[4] = {};
    std::string title_;
    PixmapPtr icon_; // the window's icon; null for none
    // The window manager's frame around the window as last seen in a window: the widths of its
    // top, left, bottom and right edges (all 0 where there is no window manager).
    int frame_[4] = {};
    // The size of the last scaled window said on standard output.
    int toldFitW_ = 0, toldFitH_ = 0;
    int swapInterval_ = -2; // last interval asked of SDL; -2 none yet
    FramePacer pacer_;
    int64_t framesShown_ = 0;
    int64_t framesEnded_ = 0; // shown or not
    int surfaceW_ = SCREEN_WIDTH, surfaceH_ = SCREEN_HEIGHT;
    bool sizeUnknown_ = true; // the surface's size is to be asked again
    // VSM_QUIT_AFTER_FRAMES: raise a close request after that many frames, shown or not.
    int64_t quitAfterFrames_ = -1;
    // VSM_FRAME_TIMES=<file>: the moment of every swap, in microseconds since start, one a line,
    // each written out as it is made: the file's lines count the frames shown so far.
    std::FILE* frameTimes_ = nullptr;
    // What the back buffer holds after every swap, as tests set it (PaintAfterSwapsForTests).
    AfterSwap afterSwap_ = AfterSwap::Kept;
};

} // namespace vsm
