// MessageBoxFont: the X11 message box's font measured in a process of its own, as the box loads it.
#include "MessageBoxFont.h"

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <dlfcn.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstring>
#endif

namespace vsm {

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The font the video library's X11 box asks for (twelve points, any family), as a font set for
// the locale: the text's characters are drawn from whichever of its fonts holds them.
const char* const BOX_FONT = "-*-*-medium-r-normal--*-120-*-*-*-*-*-*";

// How long the measuring may take before the box is fitted by the guess instead: a display that
// does not answer would leave the box unshown anyway.
constexpr int ANSWER_MILLISECONDS = 5000;

// Xlib's functions, looked up in the Xlib the video library loaded: the game does not link it,
// so that it runs where there is none.
struct Xlib {
    Display* (*openDisplay)(const char*) = nullptr;
    int (*closeDisplay)(Display*) = nullptr;
    XFontSet (*createFontSet)(Display*, const char*, char***, int*, char**) = nullptr;
    void (*freeFontSet)(Display*, XFontSet) = nullptr;
    void (*freeStringList)(char**) = nullptr;
    int (*textExtents)(XFontSet, const char*, int, XRectangle*, XRectangle*) = nullptr;
    Atom (*internAtom)(Display*, const char*, Bool) = nullptr;
    int (*getWindowProperty)(Display*, Window, Atom, long, long, Bool, Atom, Atom*, int*, unsigned long*,
                             unsigned long*, unsigned char**) = nullptr;
    int (*free)(void*) = nullptr;

    bool Complete() const {
        return openDisplay && closeDisplay && createFontSet && freeFontSet && freeStringList && textExtents &&
               internAtom && getWindowProperty && free;
    }
};

template <typename F> void Find(void* library, const char* name, F& f) {
    f = reinterpret_cast<F>(dlsym(library, name));
}

Xlib LoadedXlib() {
    Xlib x;
    void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!library) return x;
    Find(library, "XOpenDisplay", x.openDisplay);
    Find(library, "XCloseDisplay", x.closeDisplay);
    Find(library, "XCreateFontSet", x.createFontSet);
    Find(library, "XFreeFontSet", x.freeFontSet);
    Find(library, "XFreeStringList", x.freeStringList);
    Find(library, "Xutf8TextExtents", x.textExtents);
    Find(library, "XInternAtom", x.internAtom);
    Find(library, "XGetWindowProperty", x.getWindowProperty);
    Find(library, "XFree", x.free);
    // The video library keeps Xlib loaded for as long as the program runs: the functions stay.
    dlclose(library);
    return x;
}

// The tallest of `lines` in the font set, as the box measures a line: its logical extent.
int Tallest(const Xlib& x, XFontSet set, const std::vector<std::string>& lines) {
    int tallest = 0;
    for (const std::string& line : lines) {
        XRectangle ink{}, logical{};
        x.textExtents(set, line.data(), static_cast<int>(line.size()), &ink, &logical);
        tallest = std::max(tallest, static_cast<int>(logical.height));
    }
    return tallest;
}

// Whether a window manager says it runs on the display: desktop window managers name a window of
// theirs on the root window.
bool WindowManagerRuns(const Xlib& x, Display* display) {
    const Atom check = x.internAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool told = x.getWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW,
                                          &type, &format, &count, &after, &data) == Success &&
                      type == XA_WINDOW && count == 1;
    if (data) x.free(data);
    return told;
}

// Measures in the forked process and writes the line height, the button's text height and
// whether a window manager runs to `out`; ends that process.
[[noreturn]] void MeasureAndEnd(const Xlib& x, const std::vector<std::string>& lines,
                                const std::vector<std::string>& buttons, int out) {
    int answer[3] = {0, 0, 0};
    // The box takes its locale from the environment, as here, and the locale decides which fonts
    // its font set holds. A process of its own, as the box's: the game's locale stays as it is.
    std::setlocale(LC_ALL, "");
    if (Display* display = x.openDisplay(nullptr)) {
        char** missing = nullptr;
        int missingCount = 0;
        char* drawnForMissing = nullptr;
        if (XFontSet set = x.createFontSet(display, BOX_FONT, &missing, &missingCount, &drawnForMissing)) {
            answer[0] = Tallest(x, set, lines);
            answer[1] = Tallest(x, set, buttons);
            x.freeFontSet(display, set);
        }
        if (missing) x.freeStringList(missing);
        answer[2] = WindowManagerRuns(x, display) ? 1 : 0;
        x.closeDisplay(display);
    }
    const ssize_t written = ::write(out, answer, sizeof answer);
    // Not exit(): the game's own atexit work is not this process's to do.
    ::_exit(written == static_cast<ssize_t>(sizeof answer) ? 0 : 1);
}

// Reads the child's answer within ANSWER_MILLISECONDS; false when it did not come whole.
bool ReadAnswer(int in, int (&answer)[3]) {
    char* into = reinterpret_cast<char*>(answer);
    size_t got = 0;
    while (got < sizeof answer) {
        pollfd waiting{in, POLLIN, 0};
        const int ready = ::poll(&waiting, 1, ANSWER_MILLISECONDS);
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        const ssize_t n = ::read(in, into + got, sizeof answer - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

MeasuredMessageBox MeasureMessageBoxFont(const std::vector<std::string>& lines,
                                         const std::vector<std::string>& buttons) {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return {};
    const Xlib x = LoadedXlib();
    if (!x.Complete()) return {};
    int ends[2];
    if (::pipe(ends) != 0) return {};
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        MeasureAndEnd(x, lines, buttons, ends[1]);
    }
    ::close(ends[1]);
    int answer[3] = {0, 0, 0};
    const bool answered = child > 0 && ReadAnswer(ends[0], answer);
    ::close(ends[0]);
    if (child > 0) {
        if (!answered) ::kill(child, SIGKILL);
        while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    if (!answered || answer[0] <= 0) return {};
    MeasuredMessageBox measured;
    measured.metrics.lineHeight = answer[0];
    measured.metrics.buttonTextHeight = answer[1];
    measured.windowManager = answer[2] != 0;
    return measured;
}

#else

MeasuredMessageBox MeasureMessageBoxFont(const std::vector<std::string>&, const std::vector<std::string>&) {
    return {};
}

#endif

} // namespace vsm
