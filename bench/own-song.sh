#!/usr/bin/env bash
# A player's song as a custom level's music in the real game under Xvfb: one run of
# tests/xvfb/song_in_level.sh (an endless game on the custom level, 8 s of the pointer sweeping the
# board, then a close request), with the figures it leaves: frames presented over the sweep, the
# longest time between two swaps from the level's first frame to the last (VSM_FRAME_TIMES), the
# time from the close request to the game's end, the game's peak resident memory (VmHWM) before the
# request, and each line the game printed about the song with how long after it opened the song.
# With a recording (the options record, stalls or screen-stalls), the silences heard in the song
# from its first sound to the close request (bench/song-silences.py).
# Usage: bench/own-song.sh <executable> <song file> [option...]; the options are the script's
# (record, stalls, screen-stalls=<ms>, sweep=<s>, told). The resources are VSM_RESOURCES, else the
# executable's folder's. VSM_KEEP_RUN=<folder> keeps the run's folder there (the frame times, the
# game's output, the recording).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$1"
song="$2"
shift 2
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
run="${VSM_KEEP_RUN:-$work/run}"
bash "$root/tests/xvfb/song_in_level.sh" "$exe" "${VSM_RESOURCES:-$(dirname "$exe")/resources/}" "$run" "$song" \
  "$root/content/davar_levels_lp/level_endless_01.tsc" "$@" 2>"$work/errors"
status=$?
[ "$status" = 0 ] || echo "song_in_level.sh ended with status $status: $(grep -v '^song_in_level: the game' "$work/errors" | head -n 1)"
read -r _ frames _ seconds _ close _ _ _ peak _ window _ lock <"$run/result" 2>/dev/null
opened="$(sed -n 's/^opened \([0-9]*\)$/\1/p' "$run/told" 2>/dev/null)"
# The level's first frame: the first swap after the song was opened, on the game's clock, which
# runs behind its process's (a first frame shown quicker than that lag is passed over).
gap="$(awk -v opened="${opened:-0}" '$1 > opened { if (seen) { d = $1 - prev; if (d > worst) worst = d } seen = 1; prev = $1 }
  END { printf "%d", worst / 1000 }' "$run/frame-times" 2>/dev/null)"
echo "frames ${frames:-?} in ${seconds:-?} s; longest gap ${gap:-?} ms from the level's first frame; close ${close:-?} ms" \
  "(window gone ${window:-?} ms, lock free ${lock:-?} ms);" \
  "peak $(awk -v kb="${peak:-0}" 'BEGIN { printf "%.1f", kb / 1024 }') MB"
sed -n 's/^told \([0-9]*\) \(.*\)/\1 \2/p' "$run/told" 2>/dev/null | while read -r at line; do
  echo "told $(((at - opened) / 1000)) ms after the song was opened: $line"
done
if [ -s "$run/sound.wav" ] && grep -q '^opened ' "$run/stalls" 2>/dev/null && [ -s "$run/sound-at-close" ]; then
  python3 "$root/bench/song-silences.py" "$run"
fi
[ -z "${VSM_KEEP_RUN:-}" ] || echo "the run is in $run"
exit "$status"
