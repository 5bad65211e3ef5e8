#!/usr/bin/env python3
"""Makes the game's frames slow from outside, as a loaded machine does: stops its X server for a
moment (SIGSTOP, then SIGCONT) while the game's sound goes on. The game's main thread waits on the
server at its next swap, its sound device's mixer thread does not; what the device plays meanwhile
is what the game queued before.

The first stop comes the moment the game opens the song file (inotify): the level loads its song
as it loads, before its first swap, so the level's first frame is the one held up, as it is on a
loaded machine; it may be held longer than the others (<first stop ms>, by default <stop ms>). The
others follow, each `every` ms after the one before began.

Usage: stall_display.py <song file> <wav file> <X server pid> <game pid> <log> <stops> <stop ms> <every ms>
       [<first stop ms>]
The wav file is the one OpenAL Soft's wave writer is filling with what the game plays. <log> is
made, empty, as soon as the song is watched (wait for it before the song can be opened); then it
gets "opened <frames recorded> <when>" when the game opens the song, and a line a stop: "stall
<frames recorded when stopped> <frames recorded when continued> <when stopped> <when continued>".
The moments are in microseconds since the game's process started (to the kernel's 10 ms tick).
The game's own clock, which VSM_FRAME_TIMES counts by, starts a little later, once its libraries
are loaded: tens of ms, hundreds on a loaded machine. The frames recorded are counted from the wav
file's size, which lags what was played by what the writer holds back (4 KB, 23 ms).
Exit status: 0 when every stop was made; 1 when the song was not opened within 120 s or the wav
file is not a recording; 64 on a wrong command line. The server is never left stopped."""
import ctypes
import os
import select
import signal
import struct
import sys
import time

IN_OPEN = 0x20


def recording_layout(path):
    """(offset of the sound, bytes a frame) of a wav file the wave writer is filling, or None."""
    try:
        with open(path, "rb") as f:
            head = f.read(4096)
    except OSError:
        return None
    if head[:4] != b"RIFF" or head[8:12] != b"WAVE":
        return None
    at, frame = 12, None
    while at + 8 <= len(head):
        kind, size = head[at:at + 4], struct.unpack("<I", head[at + 4:at + 8])[0]
        if kind == b"fmt ":
            frame = struct.unpack("<H", head[at + 20:at + 22])[0]
        elif kind == b"data":
            return (at + 8, frame) if frame else None
        at += 8 + size
    return None


def frames_recorded(path, layout):
    try:
        return max(0, (os.path.getsize(path) - layout[0]) // layout[1])
    except OSError:
        return -1


def game_started(pid):
    """When the process started, in seconds of CLOCK_MONOTONIC."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    ticks = int(fields[19])  # starttime, the 22nd field; the first two are cut off above
    since_boot = ticks / os.sysconf("SC_CLK_TCK")
    return since_boot - (time.clock_gettime(time.CLOCK_BOOTTIME) - time.monotonic())


def watch_opening(path):
    """An inotify descriptor that becomes readable when the file is opened, or -1."""
    libc = ctypes.CDLL(None, use_errno=True)
    fd = libc.inotify_init1(os.O_CLOEXEC)
    if fd >= 0 and libc.inotify_add_watch(fd, path.encode(), IN_OPEN) < 0:
        os.close(fd)
        return -1
    return fd


def main(argv):
    if len(argv) not in (9, 10):
        print(__doc__, file=sys.stderr)
        return 64
    song, wav, server, game, log = argv[1], argv[2], int(argv[3]), int(argv[4]), argv[5]
    stops, stop_s, every_s = int(argv[6]), int(argv[7]) / 1000, int(argv[8]) / 1000
    first_s = int(argv[9]) / 1000 if len(argv) == 10 else stop_s
    layout = recording_layout(wav)
    if layout is None:
        print("stall_display: %s is not a recording" % wav, file=sys.stderr)
        return 1
    start = game_started(game)
    # A request to end, during a stop too, continues the server first.
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(1))
    watch = watch_opening(song)
    with open(log, "w") as out:
        if watch < 0 or not select.select([watch], [], [], 120)[0]:
            print("stall_display: the game did not open %s" % song, file=sys.stderr)
            return 1
        first = time.monotonic()
        out.write("opened %d %d\n" % (frames_recorded(wav, layout), (first - start) * 1e6))
        for n in range(stops):
            time.sleep(max(0.0, first + n * every_s - time.monotonic()))
            try:
                os.kill(server, signal.SIGSTOP)
                stopped = time.monotonic()
                stopped_at = frames_recorded(wav, layout)
                time.sleep(first_s if n == 0 else stop_s)
            finally:
                os.kill(server, signal.SIGCONT)
            continued = time.monotonic()
            out.write("stall %d %d %d %d\n" % (stopped_at, frames_recorded(wav, layout),
                                               (stopped - start) * 1e6, (continued - start) * 1e6))
            out.flush()
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
