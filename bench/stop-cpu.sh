#!/usr/bin/env bash
# What the game's threads take after it stops a song as too costly: bench/own-song.sh plays the song
# as a custom level's music, the pointer sweeping the board for 24 s, while bench/thread-cpu.py
# samples the CPU time of each of the game's threads; then own-song.sh's report (the frames
# presented over the sweep, the lines told) and thread-cpu.py's over the seconds after the stop: the
# process's CPU time, its main thread's, and each thread's that took 10 ms or more with its priority
# (a second measure cut off goes on by itself, at the least priority).
# Usage: bench/stop-cpu.sh <executable> <song file> [seconds after the stop, default 10]
# VSM_BUSY_LOOPS=<n> runs n busy loops of the shell beside the game, on the cores this script is
# allowed (run it under `taskset -c 0,1` for the game and two loops on two cores), from the start to
# the end. The resources are VSM_RESOURCES, else the executable's folder's. VSM_KEEP_RUN=<folder>
# keeps the run there (own-song.sh's run in run/, the samples in threads).
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$1"
song="$2"
seconds="${3:-10}"
work="${VSM_KEEP_RUN:-$(mktemp -d)}"
mkdir -p "$work"
source "$root/bench/busy-loops.sh"
sampler=""
trap '[ -z "$sampler" ] || kill "$sampler" 2>/dev/null; vsm_end_busy; [ -n "${VSM_KEEP_RUN:-}" ] || rm -rf "$work"' EXIT
vsm_start_busy "${VSM_BUSY_LOOPS:-0}"
echo "load $(cut -d ' ' -f 1 /proc/loadavg) at the start; $(basename "$exe") playing $(basename "$song")"
python3 "$root/bench/thread-cpu.py" sample "$work/run/home" "$work/threads" &
sampler=$!
VSM_KEEP_RUN="$work/run" bash "$root/bench/own-song.sh" "$exe" "$song" told sweep=24 | grep -v '^the run is in'
status=${PIPESTATUS[0]}
wait "$sampler"
sampler=""
vsm_end_busy
echo "load $(cut -d ' ' -f 1 /proc/loadavg) at the end"
python3 "$root/bench/thread-cpu.py" report "$work/threads" "$work/run/told" "$seconds"
exit "$status"
