#!/usr/bin/env python3
"""The silences heard in a player's song as the real game played it: reads a run folder of
tests/xvfb/song_in_level.sh made with its `record` option (sound.wav, what the game played as
OpenAL Soft's wave writer recorded it; stalls, when the game opened the song and how the recording
kept up with the clock; told, the lines the game printed about the song; sound-at-close, the
recording's size at the close request) and prints, from the song's first sound to the close
request, every run of near-silence (both channels within 128 of zero) of at least <least ms>
(200 unless given: longer than a song's own rests, the hand-made songs' at most 170 ms), when it
began, whether before or after the game's first line about the song, and how far the recording had
fallen behind the clock around it (a recorder held off its core for longer than a queue lasts
mixes silence of its own). The song's first sound is the first sample past 1000 after 20 ms under
that, once the game opened it: the title's tune stops or fades out as the level loads, and the
song begins with the level's first frame.

Usage: song-silences.py <run folder> [<least ms>]"""
import sys

from recording import sound_chunk


def recording(path):
    """(rate, channels, samples as a memoryview of 16-bit integers, their offset in the file)."""
    chunk = sound_chunk(path)
    if not chunk:
        raise SystemExit("song-silences: %s is no recording" % path)
    rate, channels, body, offset = chunk
    return rate, channels, memoryview(body).cast("h"), offset


def main(argv):
    if len(argv) not in (2, 3):
        print(__doc__, file=sys.stderr)
        return 64
    run = argv[1]
    least_ms = int(argv[2]) if len(argv) == 3 else 200
    rate, channels, samples, offset = recording(run + "/sound.wav")
    frames = len(samples) // channels
    opened_frame = opened_us = None
    looks = []  # (frame recorded, microseconds since the game started)
    for line in open(run + "/stalls"):
        words = line.split()
        if words[0] == "opened":
            opened_frame, opened_us = int(words[1]), int(words[2])
        elif words[0] == "at":
            looks.append((int(words[1]), int(words[2])))
    if opened_frame is None:
        raise SystemExit("song-silences: the game never opened the song")
    with open(run + "/sound-at-close") as f:
        close = min(frames, (int(f.read()) - offset) // (2 * channels))
    told_us = None
    for line in open(run + "/told"):
        words = line.split()
        if words[0] == "told" and told_us is None:
            told_us = int(words[1])

    def frame_at(us):
        """The frame the recording was at, at a moment: from the last look before it."""
        frame, at = opened_frame, opened_us
        for f, u in looks:
            if u <= us:
                frame, at = f, u
        return frame + (us - at) * rate // 1000000

    def behind_ms(first, last):
        """How far the recording fell behind the clock, at most, between two frames."""
        best, worst = None, 0
        for f, u in looks:
            ahead = f - u * rate // 1000000
            best = ahead if best is None else max(best, ahead)
            if first <= f <= last:
                worst = max(worst, best - ahead)
        return worst * 1000 // rate

    def loud(frame, level):
        return any(abs(samples[frame * channels + c]) > level for c in range(channels))

    start, quiet = opened_frame, 0
    while start < close and quiet < rate // 50:
        quiet = 0 if loud(start, 1000) else quiet + 1
        start += 1
    while start < close and not loud(start, 1000):
        start += 1
    if start >= close:
        print("the song was never heard before the close request")
        return 1
    told_frame = frame_at(told_us) if told_us is not None else None
    print("the song was heard %d ms after the game opened it, for %d ms to the close request%s" %
          ((start - opened_frame) * 1000 // rate, (close - start) * 1000 // rate,
           "" if told_frame is None else
           "; the game's line came %d ms into it" % ((told_frame - start) * 1000 // rate)))
    least = least_ms * rate // 1000
    runs, quiet_from = [], None
    for f in range(start, close):
        if loud(f, 128):
            if quiet_from is not None and f - quiet_from >= least:
                runs.append((quiet_from, f))
            quiet_from = None
        elif quiet_from is None:
            quiet_from = f
    if quiet_from is not None and close - quiet_from >= least:
        runs.append((quiet_from, close))
    # The silence that runs to the close request once the game told the song stopped is its end.
    breaks = [r for r in runs if told_frame is None or r[1] < close]
    for first, last in runs:
        if (first, last) not in breaks:
            when = "the song stopped"
        elif told_frame is None:
            when = "no line printed"
        else:
            when = "before the line" if first < told_frame else "after the line"
        print("silence of %d ms from %d ms of the song (%s)%s; the recording %d ms behind the clock"
              " around it" % ((last - first) * 1000 // rate, (first - start) * 1000 // rate, when,
                              ", to the close request" if last == close else "",
                              behind_ms(first - rate, last)))
    print("breaks of %d ms or more: %d%s; the recording at most %d ms behind the clock" %
          (least_ms, len(breaks), "" if told_frame is None else
           ", %d of them before the song's line" % len([b for b in breaks if b[0] < told_frame]),
           behind_ms(start, close)))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
