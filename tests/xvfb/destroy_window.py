#!/usr/bin/env python3
"""Destroys an X window from a client of its own (XDestroyWindow), as a misbehaving window manager
or a desktop tool can. Unlike `xdotool windowkill` (XKillClient), the window's owner keeps its
connection and learns of it only from the errors its next requests meet.

Usage: destroy_window.py <window id>   (decimal or 0x hex; the display is $DISPLAY)
Exit status: 0 when the request was carried out, 1 when the server refused it, 3 when no display
could be opened."""
import ctypes
import ctypes.util
import sys

ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 64
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XSetErrorHandler.argtypes = [ERROR_HANDLER]
    xlib.XSetErrorHandler.restype = ctypes.c_void_p

    display = xlib.XOpenDisplay(None)
    if not display:
        print("destroy_window: no display", file=sys.stderr)
        return 3
    refused = []

    def on_error(_display, _event):
        refused.append(True)
        return 0

    handler = ERROR_HANDLER(on_error)
    xlib.XSetErrorHandler(handler)
    xlib.XDestroyWindow(display, int(sys.argv[1], 0))
    xlib.XSync(display, 0)
    xlib.XCloseDisplay(display)
    if refused:
        print("destroy_window: the server refused to destroy window " + sys.argv[1], file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
