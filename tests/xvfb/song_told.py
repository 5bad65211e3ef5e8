#!/usr/bin/env python3
"""Tells when the game opens a song, and what it prints about it and when, so that a test can say
how soon the game told that it stopped or refused the song.

Usage: song_told.py <song file> <game output> <game pid> <log>
<log> is made, empty, as soon as the song is watched (wait for it before the song can be opened);
then it gets "opened <when>" when the game first opens the song (inotify), and "told <when> <line>"
for each line of the game's output that names the song's file, as soon as it is seen (the output
is read every 20 ms). The moments are in microseconds since the game's process started, as
stall_display.py tells them. It ends once the game has ended and its output is read, or when it is
asked to (SIGTERM), at most 600 s after it began. Exit status: 0; 1 when the song was not opened
within 120 s; 64 on a wrong command line."""
import os
import select
import signal
import sys
import time

sys.dont_write_bytecode = True  # no cache of the module below beside the tests' sources
from stall_display import game_started, watch_opening  # noqa: E402

LOOK_S = 0.02
LIFE_S = 600


def main(argv):
    if len(argv) != 5:
        print(__doc__, file=sys.stderr)
        return 64
    song, output, game, log = argv[1], argv[2], int(argv[3]), argv[4]
    name = os.path.basename(song)
    start = game_started(game)
    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    watch = watch_opening(song)
    began = time.monotonic()
    with open(log, "w") as out:
        out.flush()
        if watch < 0 or not select.select([watch], [], [], 120)[0]:
            print("song_told: the game did not open %s" % song, file=sys.stderr)
            return 1
        out.write("opened %d\n" % ((time.monotonic() - start) * 1e6))
        out.flush()
        read, held = 0, b""
        while time.monotonic() < began + LIFE_S:
            ended = not os.path.exists("/proc/%d" % game)
            try:
                with open(output, "rb") as f:
                    f.seek(read)
                    more = f.read()
            except OSError:
                more = b""
            read += len(more)
            now = (time.monotonic() - start) * 1e6
            *lines, held = (held + more).split(b"\n")
            for line in lines:
                text = line.decode("utf-8", "replace")
                if name in text:
                    out.write("told %d %s\n" % (now, text))
                    out.flush()
            if ended:
                break
            time.sleep(LOOK_S)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
