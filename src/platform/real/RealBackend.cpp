// RealBackend: window, GL context, off-screen target, presentation, pacing and system dialogs.
#include "RealBackend.h"

#include "../Files.h"
#include "../Headless.h"
#include "../EndingSignals.h"
#include "../Input.h"
#include "../MessageBoxProcess.h"
#include "../System.h"
#include "../audio/OpenALDevice.h"
#include "../audio/SilentAudioDevice.h"
#include "../audio/TSound.h"
#include "Gl.h"
#include "MessageBoxFont.h"
#include "MessageBoxText.h"
#include "RealBackendGl.h"

#include <SDL.h>
#include <SDL_syswm.h>
#ifdef VSM_HAVE_GLX
#include <GL/glx.h>
#endif
#ifdef VSM_HAVE_EGL
#include <EGL/egl.h>
#endif

#include <dlfcn.h>
#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <thread>

namespace vsm {

namespace {

using Clock = std::chrono::steady_clock;

// Taken when the program loads, so the clock counts from the program's start.
const Clock::time_point kProgramStart = Clock::now();

// Set once the process has begun to exit. A lost X connection ends the program from inside Xlib,
// and tearing the window down after that blocks for ever on the dead connection; at exit the
// system frees the window and context anyway, so the destructor leaves them alone then.
bool processExiting = false;

void WatchProcessExit() {
    // Registered after the backend holder, so it runs before the holder destroys the backend.
    static const bool registered = std::atexit([] { processExiting = true; }) == 0;
    (void)registered;
}

// Set when the X connection is gone (the game's client killed by another, the server ended) or
// the game's window is: from then on nothing may speak to the display, or Xlib would end the
// program again half-way.
bool displayLost = false;

// Ends the process once the save is made or met the dead display, with no exit work: the atexit
// work would tear the window down over the dead connection. The process ends once each of its
// threads has run once more, which a thread at the least priority (a song's leftover work) may wait
// seconds for: the user folder's lock, which nothing writes under any more, is let go for a new
// start first.
[[noreturn]] void EndPastTheSave() {
    ReleaseUserFolderLock();
    std::_Exit(1);
}

// Runs the exit hook, saving as a close request would, and ends the process; for the ends that
// Xlib does not let the program unwind from.
[[noreturn]] void SaveAndEnd(const char* why) {
    displayLost = true;
    // Before the game is loaded there is no hook yet and nothing of the player's to save.
    std::fprintf(stderr, ExitHookPending() ? "%s; the game saves and ends\n" : "%s; the game ends\n", why);
    std::fflush(stderr);
    try {
        RunExitHook(false);
    } catch (const ProgramEnd&) {
        // The hook asked to end: the program is ending already.
    } catch (const std::exception& e) {
        std::fprintf(stderr, "Error while saving at exit: %s\n", e.what());
    } catch (...) {
        // Whatever the save threw, the process ends right here: nothing above could catch it.
        std::fprintf(stderr, "Error while saving at exit\n");
    }
    std::fflush(stdout);
    std::fflush(stderr);
    EndPastTheSave();
}

// The process that installed the handlers. A process forked from it (the video library shows
// its message boxes from one) inherits them with a copy of the game it must not save.
pid_t handlersOwner = 0;

bool InForkedProcess() {
    return handlersOwner != 0 && ::getpid() != handlersOwner;
}

// Xlib's I/O-error handler: Xlib ends the process as soon as it returns, so the save runs here,
// at whatever request met the dead connection.
int OnDisplayLost(void*) {
    if (InForkedProcess()) std::_Exit(1); // no save here, nor the lock to let go
    if (displayLost) EndPastTheSave();    // the save met the dead display
    SaveAndEnd("The connection to the display was lost");
}

// Why the game's window can show nothing more (another client destroyed it, the display refused a
// request about it), recorded by the protocol-error handler; null while it can. The next event
// poll saves and ends: the handler runs at whatever request picked the error up, which may be
// half-way through a frame, where the game's state is not whole.
const char* windowLost = nullptr;

#if defined(SDL_VIDEO_DRIVER_X11)
// The game's window and the drawable its frames are put on (the same on most drivers); 0 while
// there is no window.
XID gameWindow = 0;
XID gameDrawable = 0;

using ProtocolErrorHandler = int (*)(Display*, XErrorEvent*);
ProtocolErrorHandler previousProtocolErrorHandler = nullptr;
// Xlib's own functions, looked up with the handlers.
using ErrorTextLookup = int (*)(Display*, int, char*, int);
ErrorTextLookup errorText = nullptr;
using DisplaySync = int (*)(Display*, int);
DisplaySync displaySync = nullptr;
using WindowDestroy = int (*)(Display*, Window);
WindowDestroy destroyWindow = nullptr;
using DisplayFlush = int (*)(Display*);
DisplayFlush flushDisplay = nullptr;

// False while the game makes its window and GL context, and after that failed: every protocol
// error met then is the display refusing to make them (a GL context the server cannot give, say),
// recorded here (the first) for the making to fail on, where Xlib's default handler would end the
// program with its own lines and without the game's word.
bool displayMade = false;
std::string makingRefused;

// The error's name as Xlib words it; the request it met goes to standard error, for whoever
// looks into it (a message box has no room for it).
std::string DescribeError(Display* display, const XErrorEvent* error) {
    char text[200] = "";
    if (errorText) errorText(display, error->error_code, text, sizeof text);
    const std::string what = text[0] != '\0' ? text : "error " + std::to_string(error->error_code);
    std::fprintf(stderr, "X error while the game's window was made: %s, request %d.%d\n", what.c_str(),
                 error->request_code, error->minor_code);
    return what;
}

// Xlib's protocol-error handler. While the display is made, an error fails the making. After, an
// error about the game's own window means the window is gone (destroyed by another client) or
// unusable: the game can show nothing more, so it is recorded for the next poll to save and end,
// where Xlib's own handler would end it without a save. Errors about anything else go to the
// handler that was there before, as they always did.
int OnProtocolError(Display* display, XErrorEvent* error) {
    // The window is gone and the game ends at the next poll (or is saving already): the requests
    // of the rest of the frame fail too, and are no news. A forked message box goes on as it can.
    if (displayLost || windowLost || InForkedProcess()) return 0;
    if (!displayMade) {
        if (makingRefused.empty()) makingRefused = DescribeError(display, error);
        return 0;
    }
    const bool ours =
        error->resourceid != 0 && (error->resourceid == gameWindow || error->resourceid == gameDrawable);
    if (!ours) return previousProtocolErrorHandler ? previousProtocolErrorHandler(display, error) : 0;
    const bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
    windowLost = gone ? "The game's window was destroyed by another program"
                      : "The display refused a request about the game's window";
    return 0;
}

// Waits until the display has answered every request sent so far, so that the errors they met
// have reached the handler.
void SyncWithDisplay(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (displaySync && window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11)
        displaySync(info.info.x11.display, 0);
}
#endif

// From here until FinishMakingDisplay, protocol errors fail the making.
void BeginMakingDisplay() {
#if defined(SDL_VIDEO_DRIVER_X11)
    displayMade = false;
    makingRefused.clear();
#endif
}

// Collects the errors the display met while the window was made; returns the first, or "" when
// there was none, in which case the display counts as made. The window may be null.
std::string FinishMakingDisplay(SDL_Window* window, bool made) {
#if defined(SDL_VIDEO_DRIVER_X11)
    SyncWithDisplay(window);
    if (makingRefused.empty()) {
        displayMade = made;
        return "";
    }
    return "The display refused the game's graphics:\n" + makingRefused;
#else
    (void)window;
    (void)made;
    return "";
#endif
}

// Installs OnDisplayLost and OnProtocolError in the Xlib the video library loaded; nothing when
// it uses another window system. Xlib is looked up, not linked: the game runs without it
// elsewhere.
void WatchDisplayLoss() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!xlib) return;
    using Handler = int (*)(void*);
    using SetHandler = Handler (*)(Handler);
    handlersOwner = ::getpid();
    if (auto set = reinterpret_cast<SetHandler>(dlsym(xlib, "XSetIOErrorHandler"))) set(OnDisplayLost);
#if defined(SDL_VIDEO_DRIVER_X11)
    errorText = reinterpret_cast<ErrorTextLookup>(dlsym(xlib, "XGetErrorText"));
    displaySync = reinterpret_cast<DisplaySync>(dlsym(xlib, "XSync"));
    destroyWindow = reinterpret_cast<WindowDestroy>(dlsym(xlib, "XDestroyWindow"));
    flushDisplay = reinterpret_cast<DisplayFlush>(dlsym(xlib, "XFlush"));
    using SetProtocolHandler = ProtocolErrorHandler (*)(ProtocolErrorHandler);
    if (auto set = reinterpret_cast<SetProtocolHandler>(dlsym(xlib, "XSetErrorHandler"))) {
        // A second backend finds the handler in place: it must not become its own previous one.
        const ProtocolErrorHandler previous = set(OnProtocolError);
        if (previous != OnProtocolError) previousProtocolErrorHandler = previous;
    }
#endif
    // The video library keeps Xlib loaded for as long as the program runs: the functions stay.
    dlclose(xlib);
}

// Notes the game's window and drawable for OnProtocolError (both 0 for none).
void NoteGameWindow(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    gameWindow = 0;
    gameDrawable = 0;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    gameWindow = info.info.x11.window;
    gameDrawable = gameWindow;
#ifdef VSM_HAVE_GLX
    if (glXGetCurrentDisplay() && glXGetCurrentDrawable()) gameDrawable = glXGetCurrentDrawable();
#endif
#else
    (void)window;
#endif
}

// The window manager's frame above and below a message box, where the game's window has not shown
// its frame yet: a generous title bar.
constexpr int GUESSED_BOX_FRAME = 40;

AfterSwap afterSwapForTests = AfterSwap::Kept;

int64_t QuitAfterFromEnvironment() {
    const char* v = std::getenv("VSM_QUIT_AFTER_FRAMES");
    if (!v || !*v) return -1;
    char* end = nullptr;
    long long n = std::strtoll(v, &end, 10);
    return (end && *end == '\0' && n >= 0) ? n : -1;
}

// Decoded pictures, and on a software renderer the textures themselves, are big blocks that come
// and go with the screens. The allocator's default keeps such blocks in the heap once a few have
// been freed, where the holes they leave stay with the process: served and given back whole by the
// system instead, they leave nothing behind.
// Setting that threshold also fixes the point past which free memory at the heap's top is given
// back at 128 KB, and the GL driver's small blocks of every drawing call then grow and shrink the
// heap in each frame: each shrink stops every core to flush its address cache, which cost a
// software renderer's idle window far more than its drawing. A few MB at the top stay.
void GiveBigBlocksBack() {
#ifdef __GLIBC__
    static const bool set =
        mallopt(M_MMAP_THRESHOLD, 128 * 1024) != 0 && mallopt(M_TRIM_THRESHOLD, 2 * 1024 * 1024) != 0;
    (void)set;
#endif
}

} // namespace

void PaintAfterSwapsForTests(AfterSwap paint) {
    afterSwapForTests = paint;
}

AfterSwap PaintAfterSwapsForTests() {
    return afterSwapForTests;
}

RealBackend::RealBackend()
    // A back buffer painted after every swap holds no frame: its age is 0, and every frame is
    // drawn whole and shown.
    : gl_(std::make_unique<Gl>([this] { return afterSwap_ != AfterSwap::Kept ? 0 : BufferAge(); })),
      quitAfterFrames_(QuitAfterFromEnvironment()), afterSwap_(PaintAfterSwapsForTests()) {
    GiveBigBlocksBack();
    // Benchmarks read the frame cadence the player sees: times taken right after each swap. Each
    // line is written as its swap ends, so that a helper watching from outside can tell how many
    // frames have been shown by counting lines (a game killed leaves them all behind too); a short
    // write a frame is nothing beside the frame.
    if (const char* path = std::getenv("VSM_FRAME_TIMES"); path && *path) {
        frameTimes_ = std::fopen(path, "w");
        if (frameTimes_)
            std::setvbuf(frameTimes_, nullptr, _IOLBF, 0);
        else
            Print(std::string("VSM_FRAME_TIMES=\"") + path + "\": " + std::strerror(errno) +
                  "; the frames' times are not written");
    }
    gl_->SetMode(PartialRedrawFromEnvironment());
    gl_->AllowOnePassFades(OnePassFadesFromEnvironment());
}

RealBackend::~RealBackend() {
    if (frameTimes_) std::fclose(frameTimes_);
    if (processExiting) return;
    if (context_) {
        // The pictures outlive the context: those that let their pixels go take them back.
        if (gl_->Live()) RestoreReleasedPixels(nullptr);
        gl_->Destroy();
        SetGlContextLive(false);
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    }
    if (window_) {
        NoteGameWindow(nullptr);
        SDL_DestroyWindow(window_);
    }
    // The video subsystem stays up for the next backend: on X11, starting it again right
    // after shutting it down sometimes fails to reach the display.
}

void RealBackend::EndDisplay() {
#if defined(SDL_VIDEO_DRIVER_X11)
    // A display found lost has ended the process already (SaveAndEnd); this guards the calls below,
    // which would meet it again.
    if (!window_ || displayLost || !destroyWindow || !flushDisplay) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return;
    // Nothing draws from here on: every drawing call finds no live context and does nothing.
    SetGlContextLive(false);
    // Destroyed by the display itself, in a request that waits for no answer: the video library's
    // own destroy hides the window first and waits for its unmapping to come back, for ever where
    // another client destroyed the window meanwhile. A window already gone only draws an error about
    // it, which the protocol-error handler takes for the game's (gameWindow stays noted). The GL
    // context goes with the connection, at the process's end.
    destroyWindow(info.info.x11.display, info.info.x11.window);
    flushDisplay(info.info.x11.display);
    // The video library's window and the context are left as they are: nothing uses them again, and
    // the destructor, should it run before the process ends, must not touch the window.
    window_ = nullptr;
    context_ = nullptr;
    open_ = false;
    fullScreen_ = false;
#endif
}

void RealBackend::EndIfWindowLost() {
    if (windowLost) SaveAndEnd(windowLost);
}

int64_t RealBackend::Millis() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - kProgramStart).count();
}

bool RealBackend::InitVideo(std::string* error) {
    if (videoInit_) return true;
    if (videoFailed_) return false; // probing again would only repeat the libraries' complaints
    // With no display at all the player learns it from the game's own message (the caller's,
    // when no error text comes back), not from the video library's wording.
    if (error) error->clear();
    // The close signals the video library would take are the game's own from here on, as the
    // others are: the library's handlers would leave a message box up, which waits for its answer
    // whatever signal comes.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    TakeTerminationAsCloseRequests();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        videoFailed_ = true;
        return false;
    }
    // Given no display to use, SDL falls back on its off-screen driver, where the game would run
    // unseen; that driver (or the dummy one) is only for whoever asked for it by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool unseen =
        driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
    if (unseen && !(asked && std::strcmp(asked, driver) == 0)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoFailed_ = true;
        return false;
    }
    videoInit_ = true;
    WatchDisplayLoss();
    return true;
}

std::vector<GraphicsMode> RealBackend::Modes() {
    std::vector<GraphicsMode> modes = {{SCREEN_WIDTH, SCREEN_HEIGHT, 32, 60}};
    if (!InitVideo(nullptr)) return modes;
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) == 0) {
        int bits =
            SDL_BITSPERPIXEL(desktop.format) > 24 ? 32 : static_cast<int>(SDL_BITSPERPIXEL(desktop.format));
        if (bits <= 0) bits = 32;
        GraphicsMode m{desktop.w, desktop.h, bits, desktop.refresh_rate > 0 ? desktop.refresh_rate : 60};
        if (m.width != SCREEN_WIDTH || m.height != SCREEN_HEIGHT || m.depth != 32) modes.push_back(m);
    }
    return modes;
}

bool RealBackend::CreateWindow(int width, int height, bool fullScreen, std::string* error) {
    Uint32 flags = SDL_WINDOW_OPENGL | (fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 2);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
    WatchProcessExit();
    BeginMakingDisplay();
    // A window opens at the size it will keep, so no larger one shows for a moment on a small
    // display (the window manager's frame is known only once the window is up).
    const WindowFit opening = fullScreen ? WindowFit{width, height, false} : WindowSizeFor(width, height);
    window_ = SDL_CreateWindow(title_.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, opening.w,
                               opening.h, flags);
    if (!window_) {
        const std::string refused = FinishMakingDisplay(nullptr, false);
        if (error) *error = refused.empty() ? SDL_GetError() : refused;
        return false;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window_);
    if (!context) {
        // Some drivers refuse an explicit version or profile; take whatever they give.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        context = SDL_GL_CreateContext(window_);
    }
    std::string why;
    bool made = false;
    if (context) {
        // Whatever goes wrong as the drawing is set up (a driver out of memory) is a graphics
        // failure like the others: the caller tells it and the game closes.
        try {
            made = gl_->Create(&why);
        } catch (const std::bad_alloc&) {
            why = "Out of memory.";
        } catch (const std::exception& e) {
            why = e.what();
        }
        if (!made) {
            gl_->Destroy();
            SetGlContextLive(false);
        }
    }
    if (!made && !context) why = SDL_GetError();
    // The display's errors come in after the requests that met them: the window counts as made
    // only once the display has answered them all.
    const std::string refused = FinishMakingDisplay(window_, made);
    if (!made || !refused.empty()) {
        if (error) *error = refused.empty() ? why : refused;
        if (made) {
            gl_->Destroy();
            SetGlContextLive(false);
        }
        if (context) SDL_GL_DeleteContext(context);
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        return false;
    }
    context_ = context;
    NoteGameWindow(window_);
    ShowIcon();
    SDL_StartTextInput();
    SDL_ShowCursor(pointerVisible_ ? SDL_ENABLE : SDL_DISABLE);
    if (!fullScreen) PlaceWindow(width, height);
    return true;
}

SDL_Rect RealBackend::UsableArea() const {
    SDL_Rect usable{0, 0, 0, 0};
    const int display = window_ ? std::max(SDL_GetWindowDisplayIndex(window_), 0) : 0;
    // Without a window manager's word on it (its work area), the whole display.
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) usable = SDL_Rect{0, 0, 0, 0};
    return usable;
}

WindowFit RealBackend::WindowSizeFor(int width, int height, SDL_Rect* area) {
    const SDL_Rect usable = UsableArea();
    if (area) *area = usable;
    return FitWindow(width, height, usable.w, usable.h, frame_[1] + frame_[3], frame_[0] + frame_[2]);
}

bool RealBackend::SeeFrame() {
    // Full screen, a window manager takes the frame away; it comes back with the window, so the
    // frame last seen stands in while none is seen.
    int edges[4] = {};
    if (SDL_GetWindowBordersSize(window_, &edges[0], &edges[1], &edges[2], &edges[3]) != 0 ||
        edges[0] + edges[1] + edges[2] + edges[3] <= 0)
        return false;
    std::copy(std::begin(edges), std::end(edges), std::begin(frame_));
    return true;
}

void RealBackend::PlaceWindow(int width, int height) {
    SDL_Rect area{};
    WindowSizeFor(width, height, &area);
    // A window manager tells its frame a moment after the window first shows. Where a frame could
    // decide the size (a title bar and borders of a generous size would not fit beside the
    // screen), it is waited for, briefly: a display with no window manager has none to tell.
    const bool frameMatters = FitWindow(width, height, area.w, area.h, 16, 64).scaled;
    if (!SeeFrame() && frameMatters && frame_[0] + frame_[1] + frame_[2] + frame_[3] == 0) {
        const Clock::time_point until = Clock::now() + std::chrono::milliseconds(250);
        while (Clock::now() < until) {
            SDL_PumpEvents();
            if (SeeFrame()) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    const WindowFit fit = WindowSizeFor(width, height, &area);
    SDL_SetWindowSize(window_, fit.w, fit.h);
    if (!fit.scaled) {
        SDL_SetWindowPosition(window_, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
        return;
    }
    // The frame too inside the usable area (a title bar above the screen's top could not be
    // taken to move the window), not centred on the whole display.
    const int frameW = frame_[1] + frame_[3], frameH = frame_[0] + frame_[2];
    SDL_SetWindowPosition(window_, area.x + frame_[1] + (area.w - frameW - fit.w) / 2,
                          area.y + frame_[0] + (area.h - frameH - fit.h) / 2);
    if (fit.w == toldFitW_ && fit.h == toldFitH_) return;
    toldFitW_ = fit.w;
    toldFitH_ = fit.h;
    auto size = [](int w, int h) { return std::to_string(w) + "x" + std::to_string(h); };
    Print("The screen has room for a window of " + size(area.w - frameW, area.h - frameH) +
          ", less than the game's " + size(width, height) + ": the window is " + size(fit.w, fit.h) +
          ", the picture scaled to " + std::to_string(fit.w * 100 / width) + " %");
}

bool RealBackend::OpenGraphics(int width, int height, int depth, int /*hz*/, std::string* error) {
    if (width <= 0 || height <= 0) {
        if (error) *error = "Invalid display size";
        return false;
    }
    if (!InitVideo(error)) return false;
    bool wantFull = depth != 0;
    if (!window_) {
        if (!CreateWindow(width, height, wantFull, error)) return false;
    } else {
        if (SDL_SetWindowFullscreen(window_, wantFull ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
            if (error) *error = SDL_GetError();
            return false;
        }
        if (!wantFull) PlaceWindow(width, height);
        SDL_ShowWindow(window_);
    }
    bool granted = !wantFull || FullScreenGranted();
    if (!granted) {
        // Without a window manager (a bare X server) the window keeps its size while SDL takes
        // it for the desktop's: a window of the asked size instead (fitted to a small display),
        // and the caller hears that full screen could not be had.
        SDL_SetWindowFullscreen(window_, 0);
        PlaceWindow(width, height);
    }
    fullScreen_ = wantFull && granted;
    open_ = true;
    sizeUnknown_ = true;
    // A freshly opened display starts black, as the game's screens expect.
    gl_->ClearTarget();
    BeginFrame();
    pacer_.Reset();
    return granted;
}

bool RealBackend::FullScreenGranted() {
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(SDL_GetWindowDisplayIndex(window_), &desktop) != 0) return true;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    // The desktop's size in surface pixels (they differ from window units on dense screens).
    const int wantW = ww > 0 ? desktop.w * dw / ww : desktop.w,
              wantH = wh > 0 ? desktop.h * dh / wh : desktop.h;
    // A window manager may take a moment to resize the window. Without one, a window larger than
    // a small display covers it too, but half of its picture lies off the display.
    const Clock::time_point until = Clock::now() + std::chrono::milliseconds(500);
    for (;;) {
        int sw = 0, sh = 0;
        SurfaceSize(sw, sh);
        if (std::abs(sw - wantW) <= 1 && std::abs(sh - wantH) <= 1) return true;
        if (Clock::now() >= until) return false;
        SDL_PumpEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

void RealBackend::BeginFrame() {
    // Asking the window system for the surface's size is a round trip to the display: asked when
    // the window says it changed, after a new display mode, and once a second in case a change
    // went unsaid.
    if (sizeUnknown_ || framesEnded_ % 60 == 0) {
        SurfaceSize(surfaceW_, surfaceH_);
        sizeUnknown_ = false;
    }
    gl_->BeginFrame(surfaceW_, surfaceH_);
}

void RealBackend::RestorePixels(TImage& image, int frame) {
    if (frame >= 0 && frame < static_cast<int>(image.frames.size()) && gl_->Live())
        RestoreReleasedPixels(image.frames[static_cast<size_t>(frame)].get());
}

void RealBackend::PictureLoaded(TImage& image) {
    for (PixmapPtr& p : image.frames)
        if (p && p.use_count() == 1) std::vector<uint32_t>().swap(p->pixels);
}

void RealBackend::CloseGraphics() {
    if (!window_) return;
    if (fullScreen_) SDL_SetWindowFullscreen(window_, 0);
    SDL_HideWindow(window_);
    open_ = false;
    fullScreen_ = false;
}

void RealBackend::SetTitle(const std::string& title) {
    title_ = title;
    if (window_) SDL_SetWindowTitle(window_, title_.c_str());
}

void RealBackend::SetIcon(const PixmapPtr& icon) {
    icon_ = icon;
    if (window_) ShowIcon();
}

void RealBackend::ShowIcon() {
    if (!icon_ || icon_->pixels.empty()) return;
    // The pixmap's 0xAARRGGBB words are the library's ARGB8888; it copies them into the window's
    // property, so the surface only borrows them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        icon_->pixels.data(), icon_->width, icon_->height, 32, icon_->width * 4, SDL_PIXELFORMAT_ARGB8888);
    if (!surface) {
        Print(std::string("window icon not set: ") + SDL_GetError());
        return;
    }
    SDL_SetWindowIcon(window_, surface);
    SDL_FreeSurface(surface);
}

void RealBackend::SetPointerVisible(bool visible) {
    pointerVisible_ = visible;
    if (videoInit_ && !displayLost) SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void RealBackend::SurfaceSize(int& w, int& h) const {
    w = SCREEN_WIDTH;
    h = SCREEN_HEIGHT;
    if (!window_) return;
    SDL_GL_GetDrawableSize(window_, &w, &h);
#ifdef VSM_HAVE_GLX
    if (Display* display = glXGetCurrentDisplay(); display && glXGetCurrentDrawable()) {
        unsigned int gw = 0, gh = 0;
        glXQueryDrawable(display, glXGetCurrentDrawable(), GLX_WIDTH, &gw);
        glXQueryDrawable(display, glXGetCurrentDrawable(), GLX_HEIGHT, &gh);
        if (gw > 0 && gh > 0) {
            w = static_cast<int>(gw);
            h = static_cast<int>(gh);
        }
        return;
    }
#endif
#ifdef VSM_HAVE_EGL
    if (EGLDisplay display = eglGetCurrentDisplay(); display != EGL_NO_DISPLAY) {
        EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        EGLint ew = 0, eh = 0;
        if (surface != EGL_NO_SURFACE && eglQuerySurface(display, surface, EGL_WIDTH, &ew) &&
            eglQuerySurface(display, surface, EGL_HEIGHT, &eh) && ew > 0 && eh > 0) {
            w = ew;
            h = eh;
        }
    }
#endif
}

ScreenFit RealBackend::PointerFit() const {
    if (!window_) return {};
    int sw = 0, sh = 0, ww = 0, wh = 0, dw = 0, dh = 0;
    SurfaceSize(sw, sh);
    // Pointer events come in window coordinates, which may differ from pixels (high-density
    // screens): the same proportion as SDL's own two sizes.
    SDL_GetWindowSize(window_, &ww, &wh);
    SDL_GL_GetDrawableSize(window_, &dw, &dh);
    if (ww > 0 && wh > 0 && dw > 0 && dh > 0 && (ww != dw || wh != dh)) {
        sw = sw * ww / dw;
        sh = sh * wh / dh;
    }
    return FitScreen(sw, sh);
}

void RealBackend::WarpPointer(int x, int y) {
    if (!window_ || !open_) return;
    int wx = 0, wy = 0;
    ScreenToWindow(PointerFit(), x, y, wx, wy);
    SDL_WarpMouseInWindow(window_, wx, wy);
}

void RealBackend::Flip(int sync) {
    const bool showing = window_ && open_;
    Gl::Shown shown = Gl::Shown::Not;
    if (gl_->Live()) {
        // A back buffer painted after every swap holds nothing to leave unshown.
        shown = gl_->FinishFrame(showing, afterSwap_ == AfterSwap::Kept);
        AfterFrameSent();
        // A software renderer draws the frame during the swap, after the wait, and the frame
        // would be shown late: it is drawn before it waits its turn. A GPU draws while the CPU
        // goes on, and waiting for it here would only stall the next frame's work.
        if (shown != Gl::Shown::Not && sync != 0 && gl_->SoftwareRenderer()) glFinish();
    }
    const bool present = shown != Gl::Shown::Not;
    if (sync != 0) {
        // Vertical sync may or may not wait in the swap; pace to 60 a second either way.
        const int64_t wait = pacer_.WaitBeforeShowing(
            std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kProgramStart).count());
        if (wait > 0) std::this_thread::sleep_for(std::chrono::microseconds(wait));
    } else {
        pacer_.Reset();
    }
    if (present) {
        int interval = sync == 0 ? 0 : 1;
        if (interval != swapInterval_) {
            SDL_GL_SetSwapInterval(interval); // a request only: many drivers ignore it
            swapInterval_ = interval;
        }
        // A software renderer copies the whole picture to the window at every swap; a frame drawn
        // only where it changed is shown by copying only that part, and the back buffer, left
        // as it is, holds the frame for the next.
        if (!(shown == Gl::Shown::Part && gl_->SoftwareRenderer() && ShowPart())) SDL_GL_SwapWindow(window_);
        framesShown_++;
        if (frameTimes_) {
            auto us =
                std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - kProgramStart).count();
            std::fprintf(frameTimes_, "%lld\n", static_cast<long long>(us));
        }
    }
    framesEnded_++;
    if (showing) {
        BeginFrame();
        if (present && afterSwap_ == AfterSwap::MagentaAndGreen && framesShown_ % 2 == 0)
            gl_->PaintPicture(0, 255, 0);
        else if (present && afterSwap_ != AfterSwap::Kept)
            gl_->PaintPicture(255, 0, 255);
    }
    if (quitAfterFrames_ >= 0 && framesEnded_ >= quitAfterFrames_) {
        Input().terminateRequested = true;
        quitAfterFrames_ = -1;
    }
    // The frame that could see the quick clicks is shown: their releases take effect now.
    InputState& in = Input();
    for (int b = 0; b < 4; b++) {
        if (releaseAtFlip_[b]) in.mouseDown[b] = false;
        releaseAtFlip_[b] = false;
        pressedThisFrame_[b] = false;
    }
    Poll();
}

bool RealBackend::ShowPart() {
#ifdef VSM_HAVE_GLX
    using CopySubBuffer = void (*)(Display*, GLXDrawable, int, int, int, int);
    Display* display = glXGetCurrentDisplay();
    const GLXDrawable drawable = display ? glXGetCurrentDrawable() : 0;
    if (!display || !drawable) return false;
    static const CopySubBuffer copy = [display]() -> CopySubBuffer {
        const char* ext = glXQueryExtensionsString(display, DefaultScreen(display));
        if (!ext || !std::strstr(ext, "GLX_MESA_copy_sub_buffer")) return nullptr;
        return reinterpret_cast<CopySubBuffer>(
            glXGetProcAddress(reinterpret_cast<const GLubyte*>("glXCopySubBufferMESA")));
    }();
    if (!copy) return false;
    const FramebufferRect r = gl_->ShownPartRect();
    if (r.w > 0 && r.h > 0) copy(display, drawable, r.x, r.y, r.w, r.h);
    return true;
#else
    return false;
#endif
}

int RealBackend::BufferAge() const {
    if (!window_) return -1;
    if (const std::optional<RendererStandIn>& standIn = RendererStandInForTests()) return standIn->bufferAge;
#ifdef VSM_HAVE_GLX
    if (Display* display = glXGetCurrentDisplay(); display && glXGetCurrentDrawable()) {
        static const bool glxAge = [display] {
            const char* ext = glXQueryExtensionsString(display, DefaultScreen(display));
            return ext && std::strstr(ext, "GLX_EXT_buffer_age") != nullptr;
        }();
        if (!glxAge) return -1;
        unsigned int age = 0;
        glXQueryDrawable(display, glXGetCurrentDrawable(), 0x20F4 /* GLX_BACK_BUFFER_AGE_EXT */, &age);
        return static_cast<int>(age);
    }
#endif
#ifdef VSM_HAVE_EGL
    if (EGLDisplay display = eglGetCurrentDisplay(); display != EGL_NO_DISPLAY) {
        static const bool eglAge = [display] {
            const char* ext = eglQueryString(display, EGL_EXTENSIONS);
            return ext && std::strstr(ext, "EGL_EXT_buffer_age") != nullptr;
        }();
        EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        EGLint age = 0;
        if (!eglAge || surface == EGL_NO_SURFACE ||
            !eglQuerySurface(display, surface, 0x313D /* EGL_BUFFER_AGE_EXT */, &age))
            return -1;
        return age;
    }
#endif
    return -1;
}

std::unique_ptr<AudioDevice> RealBackend::OpenAudio(const std::string& driver) {
    if (driver == "OpenAL") return OpenALDevice::Open();
    if (driver == "FreeAudio") return std::make_unique<SilentAudioDevice>();
    return nullptr;
}

bool RealBackend::MessageBoxesUsable() const {
    if (displayLost) return false;
    const char* driver = videoInit_ ? SDL_GetCurrentVideoDriver() : nullptr;
    if (!driver) driver = std::getenv("SDL_VIDEODRIVER");
    if (!driver) return true;
    return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
}

std::string RealBackend::BoxText(const std::string& text, const std::vector<std::string>& buttons) {
    // The display's size is known only once the video library is up: a box shown before the
    // window (a data archive missing at start) would be fitted to a guess.
    InitVideo(nullptr);
    const SDL_Rect area = UsableArea();
    // Every line the text has, and the dots and the U+FFFD that fitting it may add: the tallest
    // of them decides the box's line height.
    std::vector<std::string> lines{"...\xEF\xBF\xBD"};
    for (size_t from = 0;;) {
        const size_t end = text.find('\n', from);
        lines.push_back(text.substr(from, end == std::string::npos ? std::string::npos : end - from));
        if (end == std::string::npos) break;
        from = end + 1;
    }
    const MeasuredMessageBox measured = MeasureMessageBoxFont(lines, buttons);
    MessageBoxMetrics metrics = measured.metrics;
    // A window manager frames the box as it framed the game's window; before that window showed
    // its frame, a generous title bar is kept free.
    metrics.frame = frame_[0] + frame_[2];
    if (metrics.frame == 0 && measured.windowManager) metrics.frame = GUESSED_BOX_FRAME;
    return FitMessageBox(text, MessageBoxColumns(area.w), MessageBoxRows(area.h, metrics));
}

void RealBackend::Notify(const std::string& text, bool serious) {
    Uint32 flags = serious ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_INFORMATION;
    if (MessageBoxesUsable()) {
        const MessageBoxProcess box;
        if (!box.Closing() &&
            SDL_ShowSimpleMessageBox(flags, title_.c_str(), BoxText(text, {"OK"}).c_str(), window_) == 0)
            return;
        // On the screen until the close signal ended it: told.
        if (box.EndedByClose()) return;
    }
    // The message the box would have shown, not a diagnostic: a player who started the game from a
    // terminal sees it on the error stream, as any program's failure message.
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

bool RealBackend::Confirm(const std::string& text) {
    if (!MessageBoxesUsable()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return false;
    }
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    const MessageBoxProcess process;
    if (process.Closing()) {
        std::fprintf(stderr, "%s\n", text.c_str());
        return false;
    }
    const std::string shown = BoxText(text, {buttons[0].text, buttons[1].text});
    SDL_MessageBoxData box{};
    box.flags = SDL_MESSAGEBOX_INFORMATION;
    box.window = window_;
    box.title = title_.c_str();
    box.message = shown.c_str();
    box.numbuttons = 2;
    box.buttons = buttons;
    int pressed = 0;
    if (SDL_ShowMessageBox(&box, &pressed) != 0) {
        // Ended by a close signal, the box is answered by its default, No.
        if (!process.EndedByClose()) std::fprintf(stderr, "%s\n", text.c_str());
        return false;
    }
    return pressed == 1;
}

bool RealBackend::OpenURL(const std::string& url) {
    return SDL_OpenURL(url.c_str()) == 0;
}

void UseRealBackend() {
    InstallBackend(std::make_unique<RealBackend>());
    // Nothing typed or clicked under another backend belongs to this one.
    Input() = InputState{};
}

} // namespace vsm
