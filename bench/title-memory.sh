#!/usr/bin/env bash
# Peak resident memory (VmHWM) of the real executable idling at its title, beside its floor: the
# bare window (bench/bare_window, the same backend clearing and presenting an empty 800x600
# window), all on the off-screen video driver (OpenGL through llvmpipe, no display needed) and in
# one sitting. Two starts of the game: a first start, which waits at the name prompt, and a start
# with a player, which idles at the main menu (its sparks, then the attract pages). The game is
# closed after the given frames (VSM_QUIT_AFTER_FRAMES; the loading screen's frames count).
# Usage: bench/title-memory.sh [build folder] [frames] [runs]; needs /usr/bin/time.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:-$root/build}"
frames="${2:-1500}"
runs="${3:-3}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
export SDL_VIDEODRIVER=offscreen ALSOFT_DRIVERS=null VSM_RESOURCES="${VSM_RESOURCES:-$build/resources/}"
peak() { /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null 2>&1 || true; awk '{ printf "%.1f", $1 / 1024 }' "$work/peak"; }
player() { # a per-user folder whose options select the player "idle"
  mkdir -p "$1/vessamoor/data" "$1/vessamoor/profiles"
  printf 'Settings{\n\tscreenMode=0\n\tmusicVol=5\n\tsoundVol=7\n\tstartingLevel=1\n\tlastProfile="idle"\n}\n' \
    >"$1/vessamoor/data/options.tsc"
  printf 'Profile{\n\tPortalName="vessamoor"\n\tlevel=1\n\tdifficulty=2\n}\n' >"$1/vessamoor/profiles/idle.dat"
}
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-4s %12s %16s %16s\n' run "bare window" "title, prompt" "title, player"
for run in $(seq "$runs"); do
  bare="$(peak "$build/bench/bare_window" "$((frames / 60))")"
  rm -rf "$work/first" "$work/player"
  first="$(XDG_DATA_HOME="$work/first" VSM_QUIT_AFTER_FRAMES="$frames" peak "$build/vessamoor")"
  player "$work/player"
  menu="$(XDG_DATA_HOME="$work/player" VSM_QUIT_AFTER_FRAMES="$frames" peak "$build/vessamoor")"
  printf '%-4s %9s MB %13s MB %13s MB\n' "$run" "$bare" "$first" "$menu"
done
