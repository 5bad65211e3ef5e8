// Screenshots of the real backend that do not depend on timing: a screen is played on the
// headless backend (virtual clock, seeded generator, scripted input) and the drawing calls of one
// of its frames are kept; then the real backend opens an 800x600 window and draws exactly those
// calls, and the picture is read back and written as a PNG. Two builds of the backend draw the
// same calls, so their pictures can be compared pixel by pixel (bench/screens-compare.sh).
//
//   screens_real shoot title|level|menu|fade|page|fadeback out.png
//   screens_real compare a.png b.png      prints the differing pixels; exit 1 beyond rounding
//   screens_real time <scene> <seconds>   the CPU time of drawing the scene's frame and the next in
//                                         turn at 60 frames a second
#include "QuestScene.h"

#include "frontend/TTitleScreen.h"
#include "overlays/InGameMenu.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "platform/real/RealBackendGl.h"
#include "shell/MainFlow.h"
#include "shell/StartUp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

namespace vsm::bench {

namespace {

std::vector<DrawCall> kept, next; // the frame kept and the one after it

// The calls of the last whole frame in the log (the log ends with that frame's flip).
std::vector<DrawCall> LastFrame(const std::vector<DrawCall>& log) {
    size_t end = log.size();
    while (end > 0 && log[end - 1].op == "flip")
        --end;
    size_t begin = end;
    while (begin > 0 && log[begin - 1].op != "flip")
        --begin;
    return {log.begin() + static_cast<std::ptrdiff_t>(begin), log.begin() + static_cast<std::ptrdiff_t>(end)};
}

// A script that answers the first start's name prompt, keeps the frame `at` and the one after it
// and then asks to close.
void KeepFrameAndClose(HeadlessBackendControl& control, int typeAt, int at) {
    control.SetScript([&control, typeAt, at](int frame, FrameInput& in) {
        if (frame == typeAt) {
            in.typed = "shot";
            SeedRnd(1); // start-up seeds from the wall clock
        }
        if (frame == typeAt + 2) in.keysHit.push_back(KEY_ENTER);
        if (frame == at + 1) kept = LastFrame(control.DrawLog());
        if (frame == at + 2) {
            next = LastFrame(control.DrawLog());
            in.terminate = true;
        }
        control.ClearDrawLog();
        return frame <= at + 2;
    });
}

// The headless backend made ready for a first start of the game in a scratch per-user folder.
HeadlessBackendControl& FirstStartHeadless(const std::string& home) {
    std::filesystem::remove_all(home);
    setenv("XDG_DATA_HOME", home.c_str(), 1);
    setenv("VSM_RESOURCES", ResourcesFolder().c_str(), 1);
    HeadlessBackendControl& control = UseHeadlessBackend();
    control.overrunFrames = 5;
    return control;
}

// The whole game played until the script set on the backend closes it; true when it kept a frame.
bool PlayUntilClosed(const std::string& home) {
    try {
        StartUp();
        MainFlow();
    } catch (const ProgramEnd&) {
    }
    std::filesystem::remove_all(home);
    return !kept.empty();
}

// The title screen's main menu with its sparks, a few seconds after the player named himself.
bool CaptureTitle() {
    const std::string home = (std::filesystem::temp_directory_path() / "vsm-screens-title").string();
    HeadlessBackendControl& control = FirstStartHeadless(home);
    KeepFrameAndClose(control, 420, 600);
    return PlayUntilClosed(home);
}

// The title left alone until its attract pages come: the credits fading in over the title
// (`fade`, the first frame with them at alpha one half or more), a page typing itself out with its
// sparks (`page`, the 40th frame of the pages) and, after a click on that page, the title fading
// back over the credits with the menu window (`fadeback`, the title at one half or more).
bool CaptureAttract(const std::string& scene) {
    const std::string home = (std::filesystem::temp_directory_path() / "vsm-screens-attract").string();
    HeadlessBackendControl& control = FirstStartHeadless(home);
    int pageFrames = 0;
    bool clicked = false, keeping = false, done = false;
    auto drawnAt = [](const std::vector<DrawCall>& calls, const ImagePtr& image, float from, float to) {
        return image && std::any_of(calls.begin(), calls.end(), [&](const DrawCall& c) {
                   return c.image == image && c.state.alpha >= from && c.state.alpha < to;
               });
    };
    control.SetScript([&](int frame, FrameInput& in) {
        if (frame == 420) {
            in.typed = "shot";
            SeedRnd(1); // start-up seeds from the wall clock
        }
        if (frame == 422) in.keysHit.push_back(KEY_ENTER);
        const std::vector<DrawCall> last = LastFrame(control.DrawLog());
        control.ClearDrawLog();
        if (done) {
            in.terminate = true; // a fade takes it once it is over
            return frame < 6000;
        }
        if (keeping) {
            next = last;
            done = true;
            return frame < 6000;
        }
        bool keep = false;
        if (!clicked && pageFrames == 0 && drawnAt(last, titleScreen.credits, 0.5f, 1.0f))
            keep = scene == "fade";
        if (!clicked && drawnAt(last, titleScreen.credits, 1.0f, 2.0f) && ++pageFrames == 40) {
            keep = scene == "page";
            if (!keep) in.clicks.push_back(1);
            clicked = !keep;
        }
        if (clicked && drawnAt(last, titleScreen.title, 0.5f, 1.0f)) keep = scene == "fadeback";
        if (keep) {
            kept = last;
            keeping = true;
        }
        return frame < 6000;
    });
    return PlayUntilClosed(home);
}

// A full board with the holyfire cross and the bomb burst running, sparks and a bursting sphere.
bool CaptureLevel() {
    if (!LoadQuestScene("level_10.tsc", 0)) return false;
    StartBusiestMoment();
    for (int i = 0; i < 12; ++i)
        QuestFrame(&kept);
    QuestFrame(&next);
    return !kept.empty();
}

// The pause menu's window over the frozen level.
bool CaptureMenu() {
    if (!LoadQuestScene("level_10.tsc", 0)) return false;
    HeadlessBackendControl& control = SceneControl();
    control.overrunFrames = 5;
    control.SetScript([&control](int frame, FrameInput& in) {
        in.mouseX = 400;
        in.mouseY = 300;
        if (frame == 61) kept = LastFrame(control.DrawLog());
        if (frame == 62) {
            next = LastFrame(control.DrawLog());
            in.terminate = true;
        }
        control.ClearDrawLog();
        return frame <= 62;
    });
    showInGameMenu(0);
    return !kept.empty();
}

bool Capture(const std::string& scene) {
    bool ok = scene == "title"                                            ? CaptureTitle()
              : scene == "level"                                          ? CaptureLevel()
              : scene == "menu"                                           ? CaptureMenu()
              : scene == "fade" || scene == "page" || scene == "fadeback" ? CaptureAttract(scene)
                                                                          : false;
    if (!ok) std::fprintf(stderr, "screens_real: scene %s could not be played\n", scene.c_str());
    return ok;
}

bool OpenWindow() {
    UseRealBackend();
    std::string error;
    if (!Graphics(800, 600, 0, 60, &error)) {
        std::fprintf(stderr, "screens_real: no window: %s\n", error.c_str());
        return false;
    }
    return true;
}

int Shoot(const std::string& scene, const std::string& out) {
    if (!Capture(scene) || !OpenWindow()) return 2;
    const PresentCounts before = FramePresentCounts();
    ReplayDrawCalls(kept);
    PixmapPtr shot = GrabPixmap(0, 0, 800, 600);
    Flip(0);
    if (!SavePixmapPNG(shot, out)) return 2;
    std::printf("%s: %zu drawing calls, %lld GL draws, %lld cross-fades in one pass\n", scene.c_str(),
                kept.size(), static_cast<long long>(FramePresentCounts().draws - before.draws),
                static_cast<long long>(FramePresentCounts().onePassFades - before.onePassFades));
    return 0;
}

int64_t ProcessCpuMicros() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// The scene's frame and the one after it drawn in turn at 60 frames a second for the seconds
// given, as the game draws two consecutive frames (whole, or where they differ), after a second
// to upload the pictures and build the renderer's code; the CPU time of the whole process
// (the renderer's threads included) over those seconds.
int Time(const std::string& scene, double seconds) {
    if (!Capture(scene) || next.empty() || !OpenWindow()) return 2;
    int frame = 0;
    for (; frame < 60; frame++) {
        ReplayDrawCalls(frame % 2 == 0 ? kept : next);
        Flip(-1);
    }
    const PresentCounts before = FramePresentCounts();
    const int64_t cpu = ProcessCpuMicros(), start = MilliSecs64();
    int timed = 0;
    for (; MilliSecs64() - start < static_cast<int64_t>(seconds * 1000); frame++, timed++) {
        ReplayDrawCalls(frame % 2 == 0 ? kept : next);
        Flip(-1);
    }
    const double wall = static_cast<double>(MilliSecs64() - start) / 1000.0;
    const double used = static_cast<double>(ProcessCpuMicros() - cpu) / 1e6;
    const PresentCounts& now = FramePresentCounts();
    std::printf("%s: %.1f %% of one core, %.2f ms of CPU a frame, %.1f frames/s; whole %lld, in part %lld "
                "(%.1f %% of the screen shown), unshown %lld, %.1f GL draws a frame\n",
                scene.c_str(), 100.0 * used / wall, 1000.0 * used / timed, timed / wall,
                static_cast<long long>(now.whole - before.whole),
                static_cast<long long>(now.partial - before.partial),
                now.partial > before.partial
                    ? 100.0 * static_cast<double>(now.partShown - before.partShown) /
                          static_cast<double>(now.partial - before.partial) / (800.0 * 600.0)
                    : 0.0,
                static_cast<long long>(now.unshown - before.unshown),
                static_cast<double>(now.draws - before.draws) / timed);
    return 0;
}

// Rounding in the rasteriser may move a channel by a step or two; anything more is a change.
int Compare(const std::string& a, const std::string& b) {
    PixmapPtr pa = LoadPixmap(a), pb = LoadPixmap(b);
    if (!pa || !pb || pa->width != pb->width || pa->height != pb->height) {
        std::printf("%s / %s: missing or of different sizes\n", a.c_str(), b.c_str());
        return 1;
    }
    int differing = 0, beyond = 0, worst = 0;
    for (size_t i = 0; i < pa->pixels.size(); ++i) {
        int d = 0;
        for (int shift = 0; shift < 24; shift += 8)
            d = std::max(d, std::abs(static_cast<int>((pa->pixels[i] >> shift) & 255u) -
                                     static_cast<int>((pb->pixels[i] >> shift) & 255u)));
        if (d > 0) ++differing;
        if (d > 2) ++beyond;
        worst = std::max(worst, d);
    }
    std::printf("%s: %d pixels differ, %d by more than 2 steps, worst %d\n", b.c_str(), differing, beyond,
                worst);
    return beyond == 0 ? 0 : 1;
}

} // namespace

} // namespace vsm::bench

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 3 && args[0] == "shoot") return vsm::bench::Shoot(args[1], args[2]);
    if (args.size() == 3 && args[0] == "compare") return vsm::bench::Compare(args[1], args[2]);
    if (args.size() == 3 && args[0] == "time") return vsm::bench::Time(args[1], std::atof(args[2].c_str()));
    std::fprintf(
        stderr,
        "usage: screens_real shoot title|level|menu|fade|page|fadeback out.png | compare a.png b.png\n");
    return 2;
}
