// LoopbackAudio: the headless backend with its sound played by a loopback device, so that a test hears
// what the audio layer (LoadSound, PlaySound, UpdateAudio) plays, one frame of the game at a time.
#pragma once

#include "platform/Backend.h"
#include "platform/Headless.h"
#include "platform/audio/OpenALDevice.h"
#include "platform/audio/TSound.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vsm::test {

// The headless backend with its audio devices opened by the class derived from it.
class HeadlessWithAudio : public Backend {
  public:
    HeadlessWithAudio() : headless_(MakeHeadlessBackend(control_)) {}

    // The rest is the headless backend's.
    int64_t Millis() override { return headless_->Millis(); }
    std::vector<GraphicsMode> Modes() override { return headless_->Modes(); }
    bool OpenGraphics(int width, int height, int depth, int hz, std::string* error) override {
        return headless_->OpenGraphics(width, height, depth, hz, error);
    }
    void CloseGraphics() override { headless_->CloseGraphics(); }
    bool IsOpen() override { return headless_->IsOpen(); }
    bool IsFullScreen() override { return headless_->IsFullScreen(); }
    void SetTitle(const std::string& title) override { headless_->SetTitle(title); }
    void SetIcon(const PixmapPtr& icon) override { headless_->SetIcon(icon); }
    void SetPointerVisible(bool visible) override { headless_->SetPointerVisible(visible); }
    void WarpPointer(int x, int y) override { headless_->WarpPointer(x, y); }
    void Cls(const DrawState& s) override { headless_->Cls(s); }
    void DrawImage(const DrawState& s, const ImagePtr& image, int frame, float x, float y, float w,
                   float h) override {
        headless_->DrawImage(s, image, frame, x, y, w, h);
    }
    void DrawRect(const DrawState& s, float x, float y, float w, float h) override {
        headless_->DrawRect(s, x, y, w, h);
    }
    void DrawLine(const DrawState& s, float x1, float y1, float x2, float y2) override {
        headless_->DrawLine(s, x1, y1, x2, y2);
    }
    void DrawOval(const DrawState& s, float x, float y, float w, float h) override {
        headless_->DrawOval(s, x, y, w, h);
    }
    void DrawPixmap(const DrawState& s, const PixmapPtr& pixmap, int x, int y) override {
        headless_->DrawPixmap(s, pixmap, x, y);
    }
    void DrawText(const DrawState& s, const std::string& utf8, float x, float y) override {
        headless_->DrawText(s, utf8, x, y);
    }
    void DrawPolygon(const DrawState& s, const ImagePtr& image, int frame, const float* floats,
                     int floatCount) override {
        headless_->DrawPolygon(s, image, frame, floats, floatCount);
    }
    PixmapPtr Grab(int x, int y, int w, int h) override { return headless_->Grab(x, y, w, h); }
    void Flip(int sync) override { headless_->Flip(sync); }
    void Poll() override { headless_->Poll(); }
    void Notify(const std::string& text, bool serious) override { headless_->Notify(text, serious); }
    bool Confirm(const std::string& text) override { return headless_->Confirm(text); }
    bool OpenURL(const std::string& url) override { return headless_->OpenURL(url); }

  protected:
    std::unique_ptr<AudioDevice> HeadlessAudio(const std::string& driver) {
        return headless_->OpenAudio(driver);
    }

  private:
    HeadlessBackendControl* control_ = nullptr;
    std::unique_ptr<Backend> headless_;
};

class LoopbackAudioBackend final : public HeadlessWithAudio {
  public:
    explicit LoopbackAudioBackend(int rate) : rate_(rate) {}

    // The loopback device the audio layer opened for "OpenAL"; null until it opens one, or when the
    // library has no loopback. It lives while the audio layer keeps it open.
    OpenALDevice* Device() const { return device_.load(); }
    // Mixes the next `frames` frames of what plays (stereo, at the rate given) onto the end of out,
    // then updates the audio as a frame of the game does.
    void Frame(int frames, std::vector<int16_t>& out) {
        const size_t at = out.size();
        out.resize(at + 2 * static_cast<size_t>(frames));
        if (OpenALDevice* device = device_.load()) device->RenderLoopback(out.data() + at, frames);
        UpdateAudio();
    }

    std::unique_ptr<AudioDevice> OpenAudio(const std::string& driver) override {
        device_ = nullptr;
        if (driver != "OpenAL") return HeadlessAudio(driver);
        std::unique_ptr<OpenALDevice> device = OpenALDevice::OpenLoopback(rate_);
        device_ = device.get();
        return device;
    }
    // A loopback device plays to memory, reaching no sound server.
    bool AudioAnswersAtOnce() const override { return true; }

  private:
    int rate_;
    // Set by the audio layer's thread when it opens the device after a loss.
    std::atomic<OpenALDevice*> device_ = nullptr;
};

// Installs a LoopbackAudioBackend mixing at `rate` (the audio device open before is closed, so that
// the next sound opens the loopback one) and returns it.
inline LoopbackAudioBackend& UseLoopbackAudio(int rate) {
    auto backend = std::make_unique<LoopbackAudioBackend>(rate);
    LoopbackAudioBackend& installed = *backend;
    InstallBackend(std::move(backend));
    return installed;
}

} // namespace vsm::test
