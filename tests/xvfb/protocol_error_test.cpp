// X protocol errors on the real backend: an error about the game's own window (another client
// destroyed it) saves through the exit hook before the process ends, where Xlib's default handling
// ends it without a save; an error about anything else is handled as Xlib always handled it.
// Each case runs in a child process, on one virtual display.
// The save waits for the next event poll: the request that meets the destroyed window may be one
// in the middle of a frame, where the game's state is not whole.
#include "GameScript.h"
#include "platform/Graphics.h"
#include "platform/Headless.h"
#include "platform/Input.h"
#include "platform/System.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace vsm::test {
namespace {

constexpr const char* EXIT_HOOK_RAN = "the exit hook ran\n";
constexpr const char* MID_FRAME = "in the middle of a frame\n";

// True while the child is in the middle of a frame: drawn in part, not yet presented.
bool midFrame = false;

// The few Xlib calls another client makes, looked up as the game looks Xlib up.
struct OtherClient {
    void* (*open)(const char*) = nullptr;
    unsigned long (*root)(void*) = nullptr;
    int (*queryTree)(void*, unsigned long, unsigned long*, unsigned long*, unsigned long**,
                     unsigned*) = nullptr;
    int (*destroy)(void*, unsigned long) = nullptr;
    int (*sync)(void*, int) = nullptr;
    int (*free)(void*) = nullptr;

    bool Load() {
        void* xlib = dlopen("libX11.so.6", RTLD_LAZY);
        if (!xlib) return false;
        open = reinterpret_cast<decltype(open)>(dlsym(xlib, "XOpenDisplay"));
        root = reinterpret_cast<decltype(root)>(dlsym(xlib, "XDefaultRootWindow"));
        queryTree = reinterpret_cast<decltype(queryTree)>(dlsym(xlib, "XQueryTree"));
        destroy = reinterpret_cast<decltype(destroy)>(dlsym(xlib, "XDestroyWindow"));
        sync = reinterpret_cast<decltype(sync)>(dlsym(xlib, "XSync"));
        free = reinterpret_cast<decltype(free)>(dlsym(xlib, "XFree"));
        return open && root && queryTree && destroy && sync && free;
    }
};

// The child: opens the game's window, then has a connection of its own destroy either every
// top-level window (the game's is the only one on the fresh display) or a window nobody has,
// and goes on drawing and presenting frames as the game does; in the middle of each frame it
// moves the pointer (a request about the window) and waits for the display's answers, as many
// calls of a frame do, and so meets the error there. The exit hook says when it runs, and whether in the
// middle of a frame (not in a file: Xlib's own exit runs the test's clean-up, which removes the scratch
// folders), and may then throw what is not a standard exception.
[[noreturn]] void DestroyAndPresent(bool theGamesWindow, bool hookThrows) {
    setenv("SDL_VIDEODRIVER", "x11", 1);
    UseRealBackend();
    OnEnd([hookThrows] {
        if (midFrame) std::fputs(MID_FRAME, stdout);
        std::fputs(EXIT_HOOK_RAN, stdout);
        if (hookThrows) throw 42;
    });
    if (!Graphics(800, 600, 0)) _exit(3);
    Flip(-1);
    OtherClient x;
    void* display = x.Load() ? x.open(nullptr) : nullptr;
    if (!display) _exit(4);
    using CurrentDisplay = void* (*)();
    const auto gameDisplay = reinterpret_cast<CurrentDisplay>(dlsym(RTLD_DEFAULT, "glXGetCurrentDisplay"));
    void* game = gameDisplay ? gameDisplay() : nullptr;
    if (!game) _exit(4);
    if (theGamesWindow) {
        unsigned long root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!x.queryTree(display, x.root(display), &root, &parent, &children, &count) || count == 0) _exit(4);
        for (unsigned i = 0; i < count; ++i)
            x.destroy(display, children[i]);
        x.free(children);
    } else {
        x.destroy(display, 1); // no client's window: BadWindow on this connection
    }
    x.sync(display, 0);
    for (int frame = 0; frame < 120; ++frame) {
        midFrame = true;
        Cls();
        DrawRect(100, 100, 200, 150);
        MoveMouse(400, 300);
        x.sync(game, 0);
        // The rest of the frame goes on with the window gone; a graphics driver's requests about
        // what belonged to it (buffers of its own) then fail too, about other resources than the
        // window.
        x.destroy(game, 1);
        x.sync(game, 0);
        DrawRect(300, 200, 200, 150);
        midFrame = false;
        Flip(-1);
    }
    _exit(5); // nothing ended the process
}

TEST(ProtocolErrorsGl, OnlyErrorsAboutTheGamesWindowEndItThroughTheExitSave) {
    if (std::system("command -v Xvfb >/dev/null 2>&1") != 0) GTEST_SKIP() << "Xvfb is not installed";
    const std::string work = ScratchDir("xvfb-protocol");
    const OwnDisplay own(work, "800x600");
    ASSERT_FALSE(own.name.empty()) << "Xvfb did not start";
    const std::string& display = own.name;

    struct Case {
        const char* name;
        bool theGamesWindow;
        bool hookThrows;
        bool hookRuns;
        const char* told; // on standard error
    };
    const Case cases[] = {
        {"the game's window destroyed", true, false, true,
         "The game's window was destroyed by another program"},
        {"the game's window destroyed, the save throwing", true, true, true, "Error while saving at exit"},
        {"an error about another resource", false, false, false, "X Error of failed request"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int out[2];
        ASSERT_EQ(pipe(out), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            BoundChild();
            if (dup2(out[1], STDOUT_FILENO) < 0 || dup2(out[1], STDERR_FILENO) < 0) _exit(126);
            close(out[0]);
            close(out[1]);
            setenv("DISPLAY", display.c_str(), 1);
            try {
                DestroyAndPresent(c.theGamesWindow, c.hookThrows);
            } catch (...) {
                // The child must never return into the test runner's copy.
                _exit(6);
            }
        }
        close(out[1]);
        const std::string said = vsm::test::ReadToEnd(out[0]);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status)) << "the child " << HowChildEnded(status) << "\n" << said;
        EXPECT_EQ(WEXITSTATUS(status), 1)
            << "3: no window; 4: no second connection; 5: not ended; 6: the save's error escaped\n"
            << said;
        EXPECT_EQ(said.find(EXIT_HOOK_RAN) != std::string::npos, c.hookRuns) << said;
        EXPECT_EQ(said.find(MID_FRAME), std::string::npos) << said;
        EXPECT_NE(said.find(c.told), std::string::npos) << said;
    }
}

} // namespace
} // namespace vsm::test
