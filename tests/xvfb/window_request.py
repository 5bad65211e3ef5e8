#!/usr/bin/env python3
"""Makes one request about an X window from a client of its own, as a desktop or another program
would, and tells whether the server carried it out. The window's owner keeps its connection and
learns of the request only from the events or errors that follow.

Usage: window_request.py close|destroy <window id>   (decimal or 0x hex; the display is $DISPLAY)
  close    a WM_DELETE_WINDOW message of the WM_PROTOCOLS kind, as a desktop's close button sends
           (the window manager's part, done here since a bare X server has none); the owner
           decides what to do with it
  destroy  XDestroyWindow, as a misbehaving window manager or a desktop tool can; unlike
           `xdotool windowkill` (XKillClient) the owner's connection stays
Exit status: 0 when the request was carried out, 1 when the server refused it, 3 when no display
could be opened, 64 on a wrong command line."""
import ctypes
import ctypes.util
import sys

CLIENT_MESSAGE = 33
ERROR_HANDLER = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)


class ClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong), ("message_type", ctypes.c_ulong),
                ("format", ctypes.c_int), ("data", ctypes.c_long * 5)]


class Event(ctypes.Union):
    # XEvent: any event, padded to 24 longs
    _fields_ = [("client", ClientMessageEvent), ("pad", ctypes.c_long * 24)]


def load_xlib():
    xlib = ctypes.CDLL(ctypes.util.find_library("X11") or "libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XInternAtom.restype = ctypes.c_ulong
    xlib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    xlib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                                ctypes.POINTER(Event)]
    xlib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    xlib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    xlib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    xlib.XSetErrorHandler.argtypes = [ERROR_HANDLER]
    xlib.XSetErrorHandler.restype = ctypes.c_void_p
    return xlib


def send_close(xlib, display, window):
    event = Event()
    event.client.type = CLIENT_MESSAGE
    event.client.window = window
    event.client.message_type = xlib.XInternAtom(display, b"WM_PROTOCOLS", 0)
    event.client.format = 32
    event.client.data[0] = xlib.XInternAtom(display, b"WM_DELETE_WINDOW", 0)
    event.client.data[1] = 0  # CurrentTime
    xlib.XSendEvent(display, window, 0, 0, ctypes.byref(event))


def destroy(xlib, display, window):
    xlib.XDestroyWindow(display, window)


REQUESTS = {"close": send_close, "destroy": destroy}


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in REQUESTS:
        print(__doc__, file=sys.stderr)
        return 64
    request, window = sys.argv[1], int(sys.argv[2], 0)
    xlib = load_xlib()
    display = xlib.XOpenDisplay(None)
    if not display:
        print("window_request: no display", file=sys.stderr)
        return 3
    refused = []

    def on_error(_display, _event):
        refused.append(True)
        return 0

    handler = ERROR_HANDLER(on_error)
    xlib.XSetErrorHandler(handler)
    REQUESTS[request](xlib, display, window)
    xlib.XSync(display, 0)
    xlib.XCloseDisplay(display)
    if refused:
        print("window_request: the server refused to " + request + " window " + sys.argv[2], file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
