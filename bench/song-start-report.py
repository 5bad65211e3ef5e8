#!/usr/bin/python3
"""What bench/song-start.sh measured, start by start: when the level's song was set playing, how
long until its queue was next looked at (its next refill: by its voice's thread, which looks every
20 ms) and how much of the queue had played by then, the longest between two looks, and the breaks in
the recorded song.

Usage: song-start-report.py <trace> <marks> <recording>
<trace> is song_start_trace.c's; <marks> has a line a level start, "level <n> <clicked us> <left
us>": the moment of the click that began the level and of the key that paused it. The level's song
is the source set playing between the two whose refills went on until the level was left; its last
"play" there is its start (a song cued, paused and then set playing counts from the last). The
recording is searched for stretches of white noise (the levels' song), one a start, and each is
searched for silence of 5 ms or more: a break."""
import sys

import numpy as np

from recording import sound_chunk

BUFFERS = 16  # a voice's queue: 16 buffers of 50 ms


def read_trace(path):
    events = {}
    with open(path) as f:
        for line in f:
            word = line.split()
            if len(word) < 3:
                continue
            e = {"kind": word[0], "us": int(word[2])}
            if word[0] == "feed":
                e["played"], e["queued"] = int(word[3]), int(word[4])
            events.setdefault(int(word[1]), []).append(e)
    return events


# What a voice's start or stop does to its source: it stops it (alSourceStop) or rewinds it.
HALTS = ("stop", "rewind")


def song_start(events, clicked, left):
    """(play event, the feeds after it) of the level's song, or None. Of the sources still playing
    when the level was left, the song is the one given its sound first (its voice's start stops or
    rewinds the source): an effect that happens to play on to the end begins later."""
    best = None
    for evs in events.values():
        given = [e["us"] for e in evs if e["kind"] in HALTS and clicked <= e["us"] <= left]
        for i, e in enumerate(evs):
            if e["kind"] != "play" or not clicked <= e["us"] <= left:
                continue
            after = [a for a in evs[i + 1:] if a["us"] <= left]
            halted = [a for a in after if a["kind"] in ("pause",) + HALTS and a["us"] < left - 1000000]
            feeds = [a for a in after if a["kind"] == "feed"]
            if halted or not feeds or feeds[-1]["us"] < left - 1000000:
                continue
            first = min(given + [e["us"]])
            if best is None or first < best[0]:
                best = (first, e, feeds)
    return best[1:] if best else None


def read_recording(path):
    chunk = sound_chunk(path)
    if not chunk:
        raise SystemExit("song-start-report: %s holds no sound" % path)
    rate, channels, body, _ = chunk
    return np.frombuffer(body, dtype="<i2").reshape(-1, channels), rate


def noise_stretches(sound, rate):
    """[from, to) of each stretch of white noise: windows of 10 ms loud and crossing zero at least
    every fourth sample on every channel, joined where they are less than 3 s apart."""
    window = rate // 100
    n = len(sound) // window
    w = sound[:n * window].astype(np.float64).reshape(n, window, -1)
    loud = np.all(np.sqrt((w ** 2).mean(axis=1)) >= 1000, axis=1)
    crossings = (np.diff(np.signbit(w), axis=1) != 0).sum(axis=1)
    noisy = loud & np.all(crossings * 4 >= window, axis=1)
    stretches = []
    for i in np.flatnonzero(noisy):
        if stretches and i - stretches[-1][1] < 300:
            stretches[-1][1] = i + 1
        else:
            stretches.append([i, i + 1])
    # A drum's hiss or a click is no song: a stretch is at least a second long.
    return [(a * window, b * window) for a, b in stretches if b - a >= 100]


def silences(sound, rate, start, end):
    """[from, to) of each run of 5 ms or more within [start, end) quieter than 128 on every channel,
    and louder again before `end`."""
    quiet = np.all(np.abs(sound[start:end].astype(np.int32)) < 128, axis=1)
    edges = np.flatnonzero(np.diff(np.concatenate(([0], quiet.view(np.int8), [0]))))
    runs = edges.reshape(-1, 2)
    return [(start + a, start + b) for a, b in runs if b - a >= rate * 5 // 1000 and start + b < end]


def main(argv):
    if len(argv) != 4:
        print(__doc__, file=sys.stderr)
        return 64
    events = read_trace(argv[1])
    marks = [line.split() for line in open(argv[2]) if line.startswith("level ")]
    sound, rate = read_recording(argv[3])
    stretches = noise_stretches(sound, rate)
    gaps, waits, broken = [], [], 0
    for k, (_, n, clicked, left) in enumerate(marks):
        found = song_start(events, int(clicked), int(left))
        if found is None:
            print("start %s: no song was set playing" % n)
            continue
        play, feeds = found
        feed = feeds[0]
        gap = (feed["us"] - play["us"]) / 1000
        gaps.append(gap)
        # The longest the song went without a refill in its first two seconds, from its start on.
        moments = [play["us"]] + [f["us"] for f in feeds if f["us"] <= play["us"] + 2000000]
        longest = max(b - a for a, b in zip(moments, moments[1:])) / 1000
        waits.append(longest)
        heard = ""
        if k < len(stretches):
            a, b = stretches[k]
            # The last window may hold the moment the song was stopped as the level was left.
            quiet = silences(sound, rate, a, b - rate // 100)
            broken += 1 if quiet else 0
            heard = "; the song heard for %.1f s, %s" % (
                (b - a) / rate,
                ", ".join("a break of %d ms %.2f s in" % ((t - f) * 1000 // rate, (f - a) / rate)
                          for f, t in quiet) or "no break")
        print("start %s: the song set playing %d ms after the click, refilled %.1f ms later "
              "(%d of %d buffers played), at most %.1f ms between refills in its first 2 s%s" %
              (n, (play["us"] - int(clicked)) // 1000, gap, feed["played"], feed["queued"], longest, heard))
    print("starts %d, songs heard %d, with a break %d; from the song set playing to its next refill: "
          "median %.1f ms, longest %.1f ms; between refills in a song's first 2 s at most %.1f ms" %
          (len(marks), len(stretches), broken, float(np.median(gaps)) if gaps else 0,
           max(gaps) if gaps else 0, max(waits) if waits else 0))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
