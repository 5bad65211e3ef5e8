// HeadlessBackend: the test machine — recorded drawing, scripted input, virtual clock, logged audio.
#include "Headless.h"

#include "Backend.h"
#include "Input.h"
#include "System.h"
#include "Utf8.h"
#include "audio/TSound.h"

#include <cmath>
#include <map>

namespace vsm {

namespace {

// Silent audio device that logs every operation and plays by the virtual clock.
class LoggingAudioDevice : public AudioDevice {
  public:
    // The log is held by reference: it is the backend's own sounds vector, so events show up in
    // SoundLog() at once. That vector must outlive the device.
    LoggingAudioDevice(std::string driver, std::vector<SoundEvent>& log)
        : driver(std::move(driver)), log(log) {}

    std::string Name() const override { return driver; }

    // Numbers start at 1 and are not reused after DestroyVoice, so a channel number in the log
    // stands for one voice for the device's whole life.
    int CreateVoice() override {
        int id = nextVoice++;
        voices[id] = Voice{};
        return id;
    }

    // Later calls with this number find no voice, so they do nothing and log nothing.
    void DestroyVoice(int voice) override { voices.erase(voice); }

    // Restarts the voice from zero play time but keeps the volume set earlier. A null sound leaves
    // the voice inactive, yet the event is still logged, with an empty path.
    void Start(int voice, const std::shared_ptr<TSound>& sound, bool paused) override {
        auto it = voices.find(voice);
        if (it == voices.end()) return;
        Voice& v = it->second;
        v.sound = sound;
        v.active = sound != nullptr;
        v.paused = paused;
        v.playedMs = 0;
        v.since = MilliSecs64();
        Log(paused ? "cue" : "play", voice);
    }

    void Pause(int voice) override {
        Voice* v = Find(voice);
        if (!v) return;
        // Only a running stretch is added to playedMs; pausing twice must not count the same time
        // again. Started at 1000 and paused at 1400, the voice has 400 ms banked. The event is
        // logged even when nothing changed, since the log records the calls made.
        if (v->active && !v->paused) {
            v->playedMs += MilliSecs64() - v->since;
            v->paused = true;
        }
        Log("pause", voice);
    }

    void Resume(int voice) override {
        Voice* v = Find(voice);
        if (!v) return;
        if (v->active && v->paused) {
            v->paused = false;
            // The new stretch starts now, which keeps the time spent paused out of the play time.
            // With 400 ms banked and a resume at 3000, the voice has played 500 ms at 3100.
            v->since = MilliSecs64();
        }
        Log("resume", voice);
    }

    void Stop(int voice) override {
        Voice* v = Find(voice);
        if (!v) return;
        // The sound stays attached so that the "stop" event, and later ones, still carry its path.
        // Resume cannot bring the voice back, as it acts on active voices only; Start can.
        v->active = false;
        Log("stop", voice);
    }

    void SetVolume(int voice, float gain) override {
        Voice* v = Find(voice);
        if (!v) return;
        // The logged volume is the clamped one: a gain of 1.5 is recorded as 1, a negative one or
        // NaN as 0.
        v->volume = std::isnan(gain) ? 0.0f : std::fmin(std::fmax(gain, 0.0f), 1.0f);
        Log("volume", voice);
    }

    // The end of a sound is worked out on each call; nothing is logged when it comes, and active
    // stays set after it.
    bool Playing(int voice) override {
        Voice* v = Find(voice);
        if (!v || !v->active || v->paused || !v->sound) return false;
        // A looping sound, or one with no known length, counts as playing until it is stopped,
        // paused or replaced.
        if (v->sound->Loops() || v->sound->durationMs <= 0) return true;
        // A one-shot sound ends when the virtual clock has run through its length.
        return static_cast<double>(v->playedMs + MilliSecs64() - v->since) < v->sound->durationMs;
    }

    void SoundLoaded(const TSound& sound) override {
        SoundEvent e;
        e.op = "load";
        e.path = sound.path;
        log.push_back(e);
    }

  private:
    // While a voice runs, its play time is playedMs plus the clock's advance past since; while it
    // is paused, playedMs alone counts.
    struct Voice {
        std::shared_ptr<TSound> sound;
        bool active = false;
        bool paused = false;
        float volume = 1;
        int64_t playedMs = 0; // play time before the current stretch
        int64_t since = 0;    // clock at the start of the current stretch
    };

    // Null for an unknown number. The pointer holds until that voice is destroyed, as adding other
    // voices to a std::map does not move it.
    Voice* Find(int voice) {
        auto it = voices.find(voice);
        return it == voices.end() ? nullptr : &it->second;
    }

    void Log(const char* op, int voice) {
        // Indexing a map creates a missing entry, so callers make sure that the voice exists
        // before they log.
        const Voice& v = voices[voice];
        SoundEvent e;
        e.op = op;
        e.path = v.sound ? v.sound->path : std::string();
        e.channel = voice;
        e.volume = v.volume;
        log.push_back(e);
    }

    std::string driver;
    std::vector<SoundEvent>& log;
    std::map<int, Voice> voices;
    int nextVoice = 1;
};

class HeadlessBackend : public Backend, public HeadlessBackendControl {
  public:
    // ---- Control ----

    void SetScript(std::vector<FrameInput> frames) override {
        // The frames sit behind a shared pointer, so copying the std::function does not copy the
        // whole script.
        auto shared = std::make_shared<std::vector<FrameInput>>(std::move(frames));
        SetScript([shared](int frame, FrameInput& in) {
            // A script of three entries answers frames 0, 1 and 2 and ends at frame 3; an empty
            // one ends at once, inside SetScript.
            if (frame >= static_cast<int>(shared->size())) return false;
            in = (*shared)[frame];
            return true;
        });
    }

    void SetScript(std::function<bool(int frame, FrameInput&)> fn) override {
        script = std::move(fn);
        scripted = true;
        // The script counts its own frames, so one set in mid-run starts at its entry 0 while
        // Frame() goes on counting.
        scriptFrame = 0;
        scriptEnded = false;
        framesPastEnd = 0;
        // Entry 0 has no Flip before it and is applied here. The function is therefore called
        // before SetScript returns and must be callable.
        StartScriptFrame();
    }

    int Frame() const override { return frame; }

    void SetFrameStep(double ms) override {
        // The time so far is fixed in clockBase before the step changes; otherwise past frames
        // would be counted at the new step. After 60 default frames the clock is at 1000, and a
        // step of 10 would throw it back to 600.
        clockBase = ExactClock();
        framesSinceBase = 0;
        step = ms >= 0 ? ms : 0;
    }

    void AdvanceClock(int64_t ms) override {
        clockBase = ExactClock() + static_cast<double>(ms);
        framesSinceBase = 0;
    }

    void SetClock(int64_t ms) override {
        clockBase = static_cast<double>(ms);
        framesSinceBase = 0;
    }

    const std::vector<DrawCall>& DrawLog() const override { return draws; }
    void ClearDrawLog() override { draws.clear(); }
    const std::vector<SoundEvent>& SoundLog() const override { return sounds; }
    void ClearSoundLog() override { sounds.clear(); }

    // ---- Backend ----

    int64_t Millis() override {
        // The small epsilon keeps 60 steps of 1000/60 at exactly 1000 despite rounding.
        return static_cast<int64_t>(std::floor(ExactClock() + 1e-6));
    }

    std::vector<GraphicsMode> Modes() override {
        return {{640, 480, 32, 60},
                {SCREEN_WIDTH, SCREEN_HEIGHT, 16, 60},
                {SCREEN_WIDTH, SCREEN_HEIGHT, 32, 60},
                {1024, 768, 32, 60}};
    }

    bool OpenGraphics(int width, int height, int depth, int /*hz*/, std::string* error) override {
        // Closed before the attempt, so a failed call leaves no graphics open even if some were
        // open before. Depth 0 asks for a window, any other depth for full screen.
        open = false;
        bool works = depth == 0 ? windowWorks : fullScreenWorks;
        if (!works || width <= 0 || height <= 0) {
            if (error)
                *error = depth == 0 ? "headless: the window could not be opened"
                                    : "headless: full screen could not be opened";
            return false;
        }
        open = true;
        fullScreen = depth != 0;
        return true;
    }

    void CloseGraphics() override { open = false; }
    bool IsOpen() override { return open; }
    bool IsFullScreen() override { return open && fullScreen; }
    void SetTitle(const std::string& t) override { title = t; }
    void SetIcon(const PixmapPtr& icon) override { windowIcon = icon; }
    void SetPointerVisible(bool visible) override { pointerVisible = visible; }
    void WarpPointer(int, int) override {}

    void Cls(const DrawState& s) override { Record("cls", s); }

    void DrawImage(const DrawState& s, const ImagePtr& image, int f, float x, float y, float w,
                   float h) override {
        DrawCall& c = Record("image", s, x, y, w, h);
        c.image = image;
        c.frame = f;
    }

    void DrawImageRect(const DrawState& s, const ImagePtr& image, int f, float x, float y, float w,
                       float h) override {
        DrawCall& c = Record("imagerect", s, x, y, w, h);
        c.image = image;
        c.frame = f;
    }

    void DrawRect(const DrawState& s, float x, float y, float w, float h) override {
        Record("rect", s, x, y, w, h);
    }

    void Plot(const DrawState& s, float x, float y) override { Record("plot", s, x, y, 1, 1); }

    void DrawLine(const DrawState& s, float x1, float y1, float x2, float y2) override {
        // A line records its end point as (w, h).
        Record("line", s, x1, y1, x2, y2);
    }

    void DrawOval(const DrawState& s, float x, float y, float w, float h) override {
        Record("oval", s, x, y, w, h);
    }

    void DrawPixmap(const DrawState& s, const PixmapPtr& pixmap, int x, int y) override {
        // The record shares the pixmap and does not copy it: pixels changed after the call are
        // changed in the log too. The pixmap must not be null, as its size is read here.
        DrawCall& c = Record("pixmap", s, static_cast<float>(x), static_cast<float>(y),
                             static_cast<float>(pixmap->width), static_cast<float>(pixmap->height));
        c.pixmap = pixmap;
    }

    void DrawText(const DrawState& s, const std::string& utf8, float x, float y) override {
        DrawCall& c = Record("text", s, x, y);
        c.text = utf8;
    }

    void DrawPolygon(const DrawState& s, const ImagePtr& image, int f, const float* floats,
                     int count) override {
        DrawCall& c = Record("poly", s);
        c.image = image;
        c.frame = f;
        // The coordinates are copied, as the log outlives the caller's array. count is the number
        // of floats, not of points.
        c.poly.assign(floats, floats + count);
    }

    PixmapPtr Grab(int, int, int w, int h) override {
        PixmapPtr p = CreatePixmap(w, h);
        if (p) {
            // The screen is opaque: a grab gives opaque black rather than transparency.
            for (uint32_t& px : p->pixels)
                px = 0xFF000000u;
            // With hasAlpha false, LoadImage still applies the mask colour to a grab: with a mask
            // of 0, 0, 0 and MASKEDIMAGE, every pixel of it becomes transparent.
            p->hasAlpha = false;
        }
        return p;
    }

    // The clock moves on first, so the audio update and the next script entry both see the new
    // frame's time. The recorded "flip" closes the calls of the frame just drawn.
    void Flip(int /*sync*/) override {
        Record("flip", CurrentDrawState());
        frame++;
        framesSinceBase++;
        UpdateAudio();
        if (scripted) {
            scriptFrame++;
            StartScriptFrame();
            // The Flip that finds the script ended already counts as one. With three entries and
            // overrunFrames at 600, the third Flip ends the script and the 603rd throws.
            if (scriptEnded && ++framesPastEnd > overrunFrames)
                throw HeadlessOverrun("headless backend: the loop ran " + std::to_string(overrunFrames) +
                                      " frames past the end of its input script");
        } else if (frame > overrunFrames) {
            throw HeadlessOverrun("headless backend: more than " + std::to_string(overrunFrames) +
                                  " frames without an input script");
        }
    }

    // Moves neither the clock nor the script: a loop that polls without calling Flip stays in the
    // same frame.
    void Poll() override { UpdateAudio(); }

    std::unique_ptr<AudioDevice> OpenAudio(const std::string& driver) override {
        if (driver != "OpenAL" && driver != "FreeAudio") return nullptr;
        return std::make_unique<LoggingAudioDevice>(driver, sounds);
    }
    // Its devices are logs in memory.
    bool AudioAnswersAtOnce() const override { return true; }

    void Notify(const std::string& text, bool /*serious*/) override { notifications.push_back(text); }
    bool Confirm(const std::string&) override { return confirmAnswer; }
    bool OpenURL(const std::string& url) override {
        openedURLs.push_back(url);
        return true;
    }

    std::vector<std::string> openedURLs;
    std::string title;
    bool pointerVisible = true;

  private:
    // Multiplying the frame count, rather than adding the step at each Flip, keeps rounding errors
    // from piling up. At the default step Millis() gives 16, 33 and 50 after one, two and three
    // frames.
    double ExactClock() const { return clockBase + static_cast<double>(framesSinceBase) * step; }

    // The reference is good only until the next call is recorded, which may move the vector's
    // entries; callers fill in the remaining fields at once.
    DrawCall& Record(const char* op, const DrawState& s, float x = 0, float y = 0, float w = 0, float h = 0) {
        DrawCall c;
        c.op = op;
        c.x = x;
        c.y = y;
        c.w = w;
        c.h = h;
        c.state = s;
        draws.push_back(std::move(c));
        return draws.back();
    }

    // Applies the script's entry for the frame that starts now.
    void StartScriptFrame() {
        InputState& in = Input();
        FrameInput f;
        bool have = false;
        if (!scriptEnded) {
            // The function gets a fresh FrameInput, so fields it leaves alone keep their defaults.
            // Whatever it filled in before returning false is dropped, and it is not called again.
            have = script(scriptFrame, f);
            if (!have) {
                scriptEnded = true;
                // The loop under test is asked to close, once; the overrun guard follows.
                in.terminateRequested = true;
            }
        }
        // What is held lasts one frame unless the next entry holds it again.
        std::fill(std::begin(in.keyDown), std::end(in.keyDown), false);
        // This comes before the early return, so keys and buttons are also released when the
        // script ends. Hits and typed characters are not cleared here; they add up until they are
        // taken elsewhere.
        std::fill(std::begin(in.mouseDown), std::end(in.mouseDown), false);
        if (!have) return;

        // Handled before the frame's own clicks and keys, so that the flush on a change cannot
        // take them away. Repeating the current state flushes nothing.
        if (f.suspend == 1 || f.suspend == 0) {
            bool now = f.suspend == 1;
            if (now != in.suspended) in.FlushAll();
            in.suspended = now;
        }
        if (f.mouseX != -1) in.mouseX = f.mouseX;
        if (f.mouseY != -1) in.mouseY = f.mouseY;
        for (int b = 1; b <= 3; b++)
            in.mouseDown[b] = f.held[b];
        // Each entry is one hit, so a button listed twice counts twice; numbers outside 1 to 3 are
        // ignored.
        for (int b : f.clicks)
            if (b >= 1 && b <= 3) in.mouseHits[b]++;
        in.mouseZ += f.wheel;
        for (int k : f.keysHit)
            if (k >= 0 && k < KEY_COUNT) in.keyHits[k]++;
        for (int k : f.keysHeld)
            if (k >= 0 && k < KEY_COUNT) in.keyDown[k] = true;
        for (uint32_t c : DecodeUtf8(f.typed))
            in.chars.push_back(static_cast<int>(c));
        // As on the real backend, Backspace, Enter and Esc also type their control characters.
        for (int k : f.keysHit)
            if (k == KEY_BACKSPACE || k == KEY_ENTER || k == KEY_ESCAPE) in.chars.push_back(k);
        if (f.terminate) in.terminateRequested = true;
    }

    std::vector<DrawCall> draws;
    std::vector<SoundEvent> sounds;
    std::function<bool(int, FrameInput&)> script;
    bool scripted = false;
    bool scriptEnded = false;
    int scriptFrame = 0;
    int framesPastEnd = 0;
    int frame = 0;
    double clockBase = 0;
    int64_t framesSinceBase = 0;
    double step = 1000.0 / 60.0;
    bool open = false;
    bool fullScreen = false;
};

} // namespace

HeadlessBackendControl& UseHeadlessBackend() {
    auto backend = std::make_unique<HeadlessBackend>();
    // Taken before the pointer is moved away. The backend object itself stays where it is, so the
    // reference holds for as long as that backend lives.
    HeadlessBackend& control = *backend;
    InstallBackend(std::move(backend));
    ResetDrawState();
    SetMaskColor(0, 0, 0);
    // The input state lives outside the backend; without this, keys, hits and a close request from
    // an earlier run would carry over.
    Input() = InputState{};
    SeedRnd(1);
    return control;
}

// Unlike UseHeadlessBackend, this leaves drawing state, input and generator alone. A script set
// through control still writes to the shared Input().
std::unique_ptr<Backend> MakeHeadlessBackend(HeadlessBackendControl*& control) {
    auto backend = std::make_unique<HeadlessBackend>();
    control = backend.get();
    return backend;
}

bool HeadlessActive() {
    // The type of the installed backend itself decides: one that merely holds a headless backend
    // inside gives false.
    return BackendInstalled() && dynamic_cast<HeadlessBackend*>(&CurrentBackend()) != nullptr;
}

// calls must not be the installed headless backend's own DrawLog(), as each drawing would append
// to the vector being walked. Images and pixmaps are drawn as they are now, not as they were when
// recorded.
void ReplayDrawCalls(const std::vector<DrawCall>& calls) {
    Backend& b = CurrentBackend();
    for (const DrawCall& c : calls) {
        const DrawState& s = c.state;
        if (c.op == "cls")
            b.Cls(s);
        else if (c.op == "image")
            b.DrawImage(s, c.image, c.frame, c.x, c.y, c.w, c.h);
        else if (c.op == "imagerect")
            b.DrawImageRect(s, c.image, c.frame, c.x, c.y, c.w, c.h);
        else if (c.op == "rect")
            b.DrawRect(s, c.x, c.y, c.w, c.h);
        else if (c.op == "plot")
            b.Plot(s, c.x, c.y);
        else if (c.op == "line")
            b.DrawLine(s, c.x, c.y, c.w, c.h);
        else if (c.op == "oval")
            b.DrawOval(s, c.x, c.y, c.w, c.h);
        else if (c.op == "pixmap")
            b.DrawPixmap(s, c.pixmap, static_cast<int>(c.x), static_cast<int>(c.y));
        else if (c.op == "text")
            b.DrawText(s, c.text, c.x, c.y);
        else if (c.op == "poly")
            b.DrawPolygon(s, c.image, c.frame, c.poly.data(), static_cast<int>(c.poly.size()));
    }
}

} // namespace vsm
