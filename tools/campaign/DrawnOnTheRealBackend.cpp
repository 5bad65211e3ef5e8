// DrawnOnTheRealBackend: every n-th frame of a headless play drawn with OpenGL as well.
#include "DrawnOnTheRealBackend.h"

#include "platform/Backend.h"
#include "platform/Graphics.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "platform/real/Gl.h"
#include "platform/real/RealBackend.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace vsm::tools {

namespace {

// The headless backend's clock, input, sound and record of drawing, with the drawing of every
// n-th frame also sent to the real backend and presented there (unpaced).
class DrawnOnTheRealBackend : public Backend {
  public:
    // drawEvery is the divisor in Drawing() and so must not be zero; 1 draws every frame.
    // MakeHeadlessBackend has to set control_ here, as nothing else does and Control()
    // dereferences it.
    DrawnOnTheRealBackend(int drawEvery) : drawEvery_(drawEvery) {
        headless_ = vsm::MakeHeadlessBackend(control_);
        real_ = std::make_unique<vsm::RealBackend>();
    }
    HeadlessBackendControl& Control() { return *control_; }
    int64_t framesDrawn = 0;

    int64_t Millis() override { return headless_->Millis(); }
    // The modes are the real backend's, since its window is the one that has to open with the mode
    // chosen from them.
    std::vector<vsm::GraphicsMode> Modes() override { return real_->Modes(); }
    // Both sides open, but the answer returned is the real backend's. The headless side is given
    // the depth asked for, so IsFullScreen, which asks it, goes by the game's request and not by
    // the window.
    bool OpenGraphics(int width, int height, int depth, int hz, std::string* error) override {
        headless_->OpenGraphics(width, height, depth, hz, error);
        // Always a window: the off-screen driver has no full screen to give.
        return real_->OpenGraphics(width, height, 0, hz, error);
    }
    void CloseGraphics() override {
        headless_->CloseGraphics();
        real_->CloseGraphics();
    }
    bool IsOpen() override { return headless_->IsOpen(); }
    bool IsFullScreen() override { return headless_->IsFullScreen(); }
    void SetTitle(const std::string& title) override { headless_->SetTitle(title); }
    void SetIcon(const PixmapPtr& icon) override { headless_->SetIcon(icon); }
    void SetPointerVisible(bool visible) override { headless_->SetPointerVisible(visible); }
    void WarpPointer(int x, int y) override { headless_->WarpPointer(x, y); }

    // This and the drawing calls below share one pattern: the headless side gets every call, so
    // its record has no gaps, and the real backend gets the call only in a frame that will be
    // presented there.
    void Cls(const DrawState& s) override {
        headless_->Cls(s);
        if (Drawing()) real_->Cls(s);
    }
    void DrawImage(const DrawState& s, const ImagePtr& image, int frame, float x, float y, float w,
                   float h) override {
        headless_->DrawImage(s, image, frame, x, y, w, h);
        if (Drawing()) real_->DrawImage(s, image, frame, x, y, w, h);
    }
    void DrawImageRect(const DrawState& s, const ImagePtr& image, int frame, float x, float y, float w,
                       float h) override {
        headless_->DrawImageRect(s, image, frame, x, y, w, h);
        if (Drawing()) real_->DrawImageRect(s, image, frame, x, y, w, h);
    }
    void DrawRect(const DrawState& s, float x, float y, float w, float h) override {
        headless_->DrawRect(s, x, y, w, h);
        if (Drawing()) real_->DrawRect(s, x, y, w, h);
    }
    void Plot(const DrawState& s, float x, float y) override {
        headless_->Plot(s, x, y);
        if (Drawing()) real_->Plot(s, x, y);
    }
    void DrawLine(const DrawState& s, float x1, float y1, float x2, float y2) override {
        headless_->DrawLine(s, x1, y1, x2, y2);
        if (Drawing()) real_->DrawLine(s, x1, y1, x2, y2);
    }
    void DrawOval(const DrawState& s, float x, float y, float w, float h) override {
        headless_->DrawOval(s, x, y, w, h);
        if (Drawing()) real_->DrawOval(s, x, y, w, h);
    }
    void DrawPixmap(const DrawState& s, const PixmapPtr& pixmap, int x, int y) override {
        headless_->DrawPixmap(s, pixmap, x, y);
        if (Drawing()) real_->DrawPixmap(s, pixmap, x, y);
    }
    void DrawText(const DrawState& s, const std::string& utf8, float x, float y) override {
        headless_->DrawText(s, utf8, x, y);
        if (Drawing()) real_->DrawText(s, utf8, x, y);
    }
    void DrawPolygon(const DrawState& s, const ImagePtr& image, int frame, const float* floats,
                     int floatCount) override {
        headless_->DrawPolygon(s, image, frame, floats, floatCount);
        if (Drawing()) real_->DrawPolygon(s, image, frame, floats, floatCount);
    }
    PixmapPtr Grab(int x, int y, int w, int h) override { return real_->Grab(x, y, w, h); }
    // Passed on in every frame, drawn or not, as is PictureLoaded: a picture loaded or changed
    // during a skipped frame can be drawn in a later one that is not skipped.
    void RestorePixels(vsm::TImage& image, int frame) override { real_->RestorePixels(image, frame); }
    void PictureLoaded(vsm::TImage& image) override { real_->PictureLoaded(image); }
    // Drawing() has to be asked before the frame number moves on, so that the flip gets the same
    // answer as the drawing calls of its frame. With drawEvery 3, frames 0, 3 and 6 are drawn and
    // presented. The caller's sync goes to the headless side alone.
    void Flip(int sync) override {
        if (Drawing()) {
            // Unpaced; the frame is drawn to its end as the paced flip of play has it drawn, so
            // that no drawing waits queued in the renderer.
            real_->Flip(0);
            glFinish();
            framesDrawn++;
        }
        frame_++;
        headless_->Flip(sync);
    }
    void Poll() override { headless_->Poll(); }
    std::unique_ptr<vsm::AudioDevice> OpenAudio(const std::string& driver) override {
        return headless_->OpenAudio(driver);
    }
    // Messages, questions and links stay with the headless side, so the real backend is never
    // asked to show a dialog or open a page during a scripted play.
    void Notify(const std::string& text, bool serious) override { headless_->Notify(text, serious); }
    bool Confirm(const std::string& text) override { return headless_->Confirm(text); }
    bool OpenURL(const std::string& url) override { return headless_->OpenURL(url); }

  private:
    // Frames count from 0, so the first one is always drawn, whatever the divisor.
    bool Drawing() const { return frame_ % drawEvery_ == 0; }
    int drawEvery_;
    int64_t frame_ = 0;
    HeadlessBackendControl* control_ = nullptr;
    std::unique_ptr<Backend> headless_;
    std::unique_ptr<vsm::RealBackend> real_;
};

// Not an owner: InstallBackend receives the object, and this pointer is kept to reach the control
// and the count of drawn frames. Null until the first install.
DrawnOnTheRealBackend* backend = nullptr;

} // namespace

HeadlessBackendControl& InstallDrawnOnTheRealBackend(int drawEvery) {
    auto b = std::make_unique<DrawnOnTheRealBackend>(drawEvery);
    // Taken before the move, which leaves b empty.
    backend = b.get();
    vsm::InstallBackend(std::move(b));
    // As a fresh headless backend starts.
    vsm::ResetDrawState();
    vsm::SetMaskColor(0, 0, 0);
    vsm::Input() = vsm::InputState{};
    // A fixed seed makes the random numbers start from the same point at each install, so a play
    // can be repeated.
    vsm::SeedRnd(1);
    return backend->Control();
}

int64_t FramesDrawnOnTheRealBackend() {
    return backend ? backend->framesDrawn : 0;
}

// The key is matched at the start of a line and needs its colon, because the number is read from
// right behind it: atof skips the blanks, stops at the unit and would give 0 if it met the colon
// first. The kernel reports kB, so a line with 204800 kB gives 200. A file that does not open
// yields no lines and so 0, as does a key that is not found.
double ResidentMB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind(key, 0) == 0) return std::atof(line.c_str() + std::string(key).size()) / 1024.0;
    return 0;
}

} // namespace vsm::tools
