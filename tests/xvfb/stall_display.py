#!/usr/bin/env python3
"""Makes the game's frames slow from outside, as a loaded machine does: stops its X server for a
moment (SIGSTOP, then SIGCONT) while the game's sound goes on. The game's main thread waits on the
server at its next swap, its sound device's mixer thread and its voices' threads do not; what the
device plays meanwhile is what those threads queue.

The first stop comes the moment the game opens the song file (inotify): the level loads its song
as it loads, before its first swap, so the level's first frame is the one held up, as it is on a
loaded machine; it may be held longer than the others (<first stop ms>, by default <stop ms>). The
others follow, each `every` ms after the one before began. Each SIGUSR1 asks for one more stop of
<stop ms>, made at once (after the planned one under way): with <key>, that key is sent to the
display just before it, so that the frame held is the first of the screen the key opens. xdotool
ends its connection with a round trip, so the server has taken the key before it is stopped.

Usage: stall_display.py <song file> <wav file> <X server pid> <game pid> <frame times> <log> <stops>
       <stop ms> <every ms> [<first stop ms> [<key>]]
The wav file is the one OpenAL Soft's wave writer is filling with what the game plays; <frame
times> the file the game writes a line to as each of its swaps ends (VSM_FRAME_TIMES), whose lines
count the frames it has shown. <log> is made, empty, as soon as the song is watched (wait for it
before the song can be opened, or asking for a stop); then it gets "opened <frames recorded>
<when>" when the game opens the song, a line a stop: "stall <frames recorded when stopped> <frames
recorded when continued> <when stopped> <when continued> <swaps ended when stopped> <swaps ended
when continued>", and every 20 ms, stops included, "at <frames recorded> <when>": how the recording
keeps up with the clock. The swaps are counted just after the server is stopped and just before it
is continued: a stop that held the game's frames up leaves no more than the few swaps that were
under way or fit in the server's socket between the two counts, and the frames over the stop are
told by their numbers, whatever the load did to either process's clock. The moments are in microseconds since the game's process started (to the
kernel's 10 ms tick). The game's own clock, which VSM_FRAME_TIMES counts by, starts a little
later, once its libraries are loaded: tens of ms, hundreds on a loaded machine. The frames recorded
are counted from the wav file's size, which lags what was played by what the writer holds back
(4 KB, 23 ms).
It runs until it is asked to end (SIGTERM), at most 600 s. Exit status: 0 when every stop planned
and asked for was made by then; 1 when not, when the song was not opened within 120 s or the wav
file is not a recording; 64 on a wrong command line. The server is never left stopped."""
import ctypes
import os
import select
import signal
import struct
import subprocess
import sys
import time

IN_OPEN = 0x20
# How often the recording's length is looked at.
LOOK_S = 0.02
# The longest it runs.
LIFE_S = 600


class Ended(Exception):
    """The caller asked it to end."""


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


class SwapCounter:
    """The lines of the game's frame times so far: the swaps it has ended. Read on from where the
    last count stopped; a line not yet ended is not counted."""

    def __init__(self, path):
        self.path, self.offset, self.lines = path, 0, 0

    def count(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self.offset)
                more = f.read()
        except OSError:
            return self.lines
        ended = more.rfind(b"\n") + 1
        self.lines += more.count(b"\n", 0, ended)
        self.offset += ended
        return self.lines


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
    if len(argv) not in (10, 11, 12):
        print(__doc__, file=sys.stderr)
        return 64
    song, wav, server, game, times, log = argv[1], argv[2], int(argv[3]), int(argv[4]), argv[5], argv[6]
    stops, stop_s, every_s = int(argv[7]), int(argv[8]) / 1000, int(argv[9]) / 1000
    first_s = int(argv[10]) / 1000 if len(argv) >= 11 else stop_s
    key = argv[11] if len(argv) == 12 else None
    swaps = SwapCounter(times)
    layout = recording_layout(wav)
    if layout is None:
        print("stall_display: %s is not a recording" % wav, file=sys.stderr)
        return 1
    start = game_started(game)
    asked = [0]

    def ask(*_):
        asked[0] += 1

    def end(*_):
        raise Ended()

    # A request to end, during a stop too, continues the server first (the stop's finally).
    signal.signal(signal.SIGTERM, end)
    signal.signal(signal.SIGUSR1, ask)
    watch = watch_opening(song)
    with open(log, "w") as out:
        def us(moment):
            return (moment - start) * 1e6

        def look(moment):
            out.write("at %d %d\n" % (frames_recorded(wav, layout), us(moment)))

        def stop(length, key):
            if key:
                subprocess.run(["xdotool", "key", key], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            try:
                os.kill(server, signal.SIGSTOP)
                stopped = time.monotonic()
                stopped_at = frames_recorded(wav, layout)
                swaps_stopped = swaps.count()
                while True:
                    now = time.monotonic()
                    look(now)
                    if now >= stopped + length:
                        break
                    time.sleep(min(LOOK_S, stopped + length - now))
                swaps_continued = swaps.count()
            finally:
                os.kill(server, signal.SIGCONT)
            continued = time.monotonic()
            out.write("stall %d %d %d %d %d %d\n" % (stopped_at, frames_recorded(wav, layout), us(stopped),
                                                    us(continued), swaps_stopped, swaps_continued))
            out.flush()

        # The planned stops not made yet (all of them until the song is opened), and the asked
        # ones made.
        planned, made = [None] * stops, 0
        try:
            out.flush()
            if watch < 0 or not select.select([watch], [], [], 120)[0]:
                print("stall_display: the game did not open %s" % song, file=sys.stderr)
                return 1
            first = time.monotonic()
            out.write("opened %d %d\n" % (frames_recorded(wav, layout), us(first)))
            out.flush()
            planned = [first + n * every_s for n in range(stops)]
            while time.monotonic() < first + LIFE_S:
                now = time.monotonic()
                if planned and now >= planned[0]:
                    stop(first_s if len(planned) == stops else stop_s, None)
                    planned.pop(0)
                elif made < asked[0]:
                    stop(stop_s, key)
                    made += 1
                else:
                    look(now)
                    time.sleep(LOOK_S)
        except Ended:
            pass
        return 0 if not planned and made == asked[0] else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
