#!/usr/bin/env bash
# A second of CPU time (or what is asked) burnt inside a libvorbis call of the real game's song
# voices, as a host's stall charged to the voice's thread at that call would be: the game run by
# bench/own-song.sh with bench/vorbis_burn.c preloaded, the song given as the player's own, its
# sound recorded and the close request made once the sweep is over. Prints own-song.sh's report (a
# line "sound stopped: ...: decoding it takes over a fifth of a processor core" is among what it
# says the game told) and then each burn made: its call, its number, the thread and the moment (ms
# after the game started), and the wall time it took. Each song decoder burns at its own call
# number (counted from its set-up): the title's song and the level's both burn when they last that
# long.
# Usage: bench/burn-song.sh <build folder> <song file> <call> <number[,number...]> [seconds] [own-song option...]
#   <call> is vorbis_synthesis, vorbis_synthesis_pcmout or vorbis_synthesis_read.
# VSM_BUSY_LOOPS=<n> runs n busy loops of the shell beside the game, on the cores this script is
# allowed (run it under `taskset -c 0,1` for the game and two loops on two cores), from the start to
# the end. VSM_KEEP_RUN=<folder> keeps the run (the recording, the game's output, its screenshots:
# shots/playing.png is taken as the sweep ends).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$1" && pwd)"
song="$2"
call="$3"
numbers="$4"
seconds="${5:-1.0}"
shift 4
[ $# -gt 0 ] && shift
library="$build/bench/vorbis_burn.so"
[ -f "$library" ] || { echo "burn-song: $library is not built (cmake --build $build --target vsm_vorbis_burn)" >&2; exit 77; }
work="$(mktemp -d)"
source "$root/bench/busy-loops.sh"
trap 'vsm_end_busy; rm -rf "$work"' EXIT
printf '#!/bin/sh\nLD_PRELOAD=%s VSM_BURN_CALL=%s VSM_BURN_AT=%s VSM_BURN_SECONDS=%s VSM_BURN_LOG=%s exec %s\n' \
  "$library" "$call" "$numbers" "$seconds" "$work/burns" "$build/vessamoor" >"$work/vessamoor"
chmod +x "$work/vessamoor"
vsm_start_busy "${VSM_BUSY_LOOPS:-0}"
echo "load $(cut -d ' ' -f 1 /proc/loadavg) at the start; $call call $numbers of each decoder burns $seconds s"
VSM_RESOURCES="${VSM_RESOURCES:-$build/resources/}" bash "$root/bench/own-song.sh" "$work/vessamoor" "$song" record "$@"
status=$?
vsm_end_busy
echo "load $(cut -d ' ' -f 1 /proc/loadavg) at the end"
if [ -s "$work/burns" ]; then
  cat "$work/burns"
else
  echo "no call burnt"
fi
exit "$status"
