#!/usr/bin/env bash
# The idle cost of the real backend under Xvfb, screen by screen: starts the game on a fresh
# virtual display with an empty per-user folder, answers the first start's name prompt (xdotool)
# and leaves each of these screens alone for the measured seconds, in this order:
#   menu   the title screen's main menu held: the pointer over Play moves one pixel and back
#          every second, so the attract pages never start; the menu's sparks and Play's glow;
#   title  the title screen's main menu: its ambient sparks and, after 5.5 s without pointer
#          movement, its attract pages (credits, hiscores);
#   level  the campaign's first level at rest: Play, the opening story skipped, the help page,
#          the level's hints answered, then nothing clicked (the pointer beside the board);
#   board  the same level with the pointer resting over the board, the held piece under it;
#   pause  the pause menu over that level (its Menu button);
#   map    the campaign map at rest, as it shows after the first level is won (the level is won
#          with the game's cheat key G, which works where a file cheats.txt is in the game's
#          working folder: the game runs in the script's work folder, where the script puts one).
# For each screen it reports the CPU the game uses as a share of one core (user + system time of
# the game's process, all its threads) and the frames it presents a second (VSM_FRAME_TIMES: the
# game writes the time of every presented frame; the lines whose time falls in the measured
# stretch are counted), both over the measured stretch's own wall time.
# Before the game, the bare window (bench/bare_window: the same backend clearing and presenting
# at 60 frames a second, nothing drawn) is measured on the same display for the same seconds,
# so each figure comes with the floor of the same run on the same loaded machine. The load
# average is printed at the start and at the end.
#
# Usage: bench/idle-present.sh [executable] [seconds] [screen size]; LP_NUM_THREADS passes through.
#   VSM_IDLE_SCENES="menu title level board pause map" (the default) picks the screens measured; the route
#     through the others is walked all the same, without measuring them.
#   VSM_SHOT_DIR=<folder> keeps a screenshot of each screen, taken right after its stretch
#     (<scene>.png), and failure.png when the route got stuck.
#   VSM_RESOURCES defaults to the resources folder beside the executable.
# The default screen is 800x600, so the full-screen window maps 1:1. (Xvfb runs no window manager:
# on a larger screen the full-screen window keeps its 800x600 size while SDL scales the picture
# for the whole screen, so only part of it shows; measure on 800x600. The route's clicks and the
# checks of what the screen shows assume 800x600.)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="${1:-$root/build/vessamoor}"
exe="$(cd "$(dirname "$exe")" && pwd)/$(basename "$exe")" # the game runs in the work folder
seconds="${2:-10}"
size="${3:-800x600}"
scenes=" ${VSM_IDLE_SCENES:-menu title level board pause map} "
shot_dir="${VSM_SHOT_DIR:-}"
for scene in $scenes; do
  case "$scene" in
  menu | title | level | board | pause | map) ;;
  *)
    echo "idle-present: unknown scene '$scene' (menu, title, level, board, pause, map)" >&2
    exit 64
    ;;
  esac
done
wants() { [[ "$scenes" == *" $1 "* ]]; }
for tool in Xvfb xdotool import convert python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "idle-present: $tool is not installed" >&2; exit 77; }
done
[ -z "$shot_dir" ] || mkdir -p "$shot_dir"

work="$(mktemp -d)"
source "$root/tests/xvfb/display.sh"
source "$root/tests/xvfb/screen.sh"
xvfb_pid=""
game_pid=""
window=""
jiggler_pid=""
trap '[ -n "$jiggler_pid" ] && kill "$jiggler_pid" 2>/dev/null; [ -n "$game_pid" ] && vsm_stop "$game_pid"; [ -n "$xvfb_pid" ] && vsm_stop "$xvfb_pid"; rm -rf "$work"' EXIT
loads() { cut -d ' ' -f 1-3 /proc/loadavg; }
load_start="$(loads)"
vsm_start_display "$work" "$size" || { echo "idle-present: Xvfb did not start" >&2; exit 1; }
ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
hz="$(getconf CLK_TCK)"

# frame_clock <frames file> <pid> <seconds>: prints where the process's frame clock starts, on
# the wall clock (seconds since the epoch), so that its frame times can be set against the
# measured stretches. The file is written in blocks of 60 frames, each block flushed right after
# its last frame: watched for the given seconds, each block seen gives the start as the moment it
# showed up less its last time, which is late by however long it took to be seen; the earliest
# is kept. Without a block, the process's start time is taken instead (late by the program's
# loading, tens of milliseconds).
frame_clock() {
  python3 - "$@" <<'EOF'
import os, sys, time
path, pid, span = sys.argv[1], sys.argv[2], float(sys.argv[3])
best, size, end = None, 0, time.time() + span
while time.time() < end:
    try:
        now_size = os.stat(path).st_size
    except OSError:
        now_size = 0
    if now_size > size:
        seen = time.time()
        with open(path, "rb") as f:
            f.seek(max(0, now_size - 64))
            tail = f.read(now_size - max(0, now_size - 64))
        lines = tail.split(b"\n")
        if tail.endswith(b"\n") and len(lines) >= 2 and lines[-2].strip().isdigit():
            start = seen - int(lines[-2]) / 1e6
            best = start if best is None else min(best, start)
        size = now_size
    time.sleep(0.001)
if best is None:
    with open(f"/proc/{pid}/stat") as f:
        started = int(f.read().rsplit(")", 1)[1].split()[19]) / os.sysconf("SC_CLK_TCK")
    with open("/proc/uptime") as f:
        up = float(f.read().split()[0])
    best = time.time() - (up - started)
print(f"{best:.6f}")
EOF
}

# measure <scene>: the process's CPU ticks and the wall clock over the measured seconds, noted in
# <work>/stretches for the report.
measure() {
  local a b t0 t1
  t0="$EPOCHREALTIME"
  a="$(ticks "$game_pid")"
  sleep "$seconds"
  b="$(ticks "$game_pid")"
  t1="$EPOCHREALTIME"
  echo "$1 $a $b $t0 $t1" >>"$work/stretches"
  [ -z "$shot_dir" ] || shot "$shot_dir/$1.png" || true
}

# report <frames file> <frame clock's start>: one line per measured stretch; the process that
# wrote the frames has ended (its last block is written when it ends).
report() {
  [ -s "$work/stretches" ] || return 0
  awk -v hz="$hz" -v origin="$2" '
    FNR == NR { n++; name[n] = $1; cpu[n] = ($3 - $2) / hz; t0[n] = $4 - origin; t1[n] = $5 - origin; next }
    { t = $1 / 1e6; for (i = 1; i <= n; i++) if (t >= t0[i] && t < t1[i]) frames[i]++ }
    END { for (i = 1; i <= n; i++) { s = t1[i] - t0[i]
      label = name[i]; gsub("_", " ", label)
      printf "%s: %.1f %% of one core, %.1f frames/s (over %.1f s)\n", label, 100 * cpu[i] / s, frames[i] / s, s } }
  ' "$work/stretches" "$1"
  rm -f "$work/stretches"
}

echo "load average at start: $load_start"
bare="$(dirname "$exe")/bench/bare_window"
if [ -x "$bare" ]; then
  (cd "$work" && SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null VSM_FRAME_TIMES="$work/bare-frames" \
    exec "$bare" >/dev/null 2>&1) &
  game_pid=$!
  origin="$(frame_clock "$work/bare-frames" "$game_pid" 2)"
  measure bare_window
  vsm_stop "$game_pid"
  wait "$game_pid" 2>/dev/null || true
  game_pid=""
  report "$work/bare-frames" "$origin"
fi

# The game runs in the work folder, where the cheat file is looked for.
wants map && : >"$work/cheats.txt"
mkdir -p "$work/home"
(cd "$work" && XDG_DATA_HOME="$work/home" SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null \
  VSM_FRAME_TIMES="$work/frames" VSM_RESOURCES="${VSM_RESOURCES:-$(dirname "$exe")/resources/}" \
  exec "$exe" >"$work/game.log" 2>&1) &
game_pid=$!
frame_clock "$work/frames" "$game_pid" 8 >"$work/origin" &
clock_pid=$!

# The figures so far, and the reason the route stopped.
finish() {
  wait "$clock_pid" 2>/dev/null || true
  if [ -n "$game_pid" ]; then
    vsm_stop "$game_pid"
    wait "$game_pid" 2>/dev/null || true
    game_pid=""
  fi
  report "$work/frames" "$(cat "$work/origin")"
  echo "load average at end: $(loads)"
}
fail() {
  echo "idle-present: $*" >&2
  [ -z "$shot_dir" ] || shot "$shot_dir/failure.png"
  finish
  exit 1
}

vsm_wait_ready "$work/game.log" "$game_pid" "$VSM_TITLE_SECONDS" || fail "the title never came up"
window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
wait "$clock_pid" 2>/dev/null || true

# The title: the name prompt answered with the keyboard, the pointer left where the display put
# it, the menu's fade-in let pass.
wait_for 60 name_prompt || fail "the name prompt never showed"
sleep 1
xdotool mousemove 400 300
xdotool type --delay 80 "idle"
xdotool key Return
wait_for 10 menu_scroll || fail "the main menu did not follow the name prompt"
xdotool mousemove 400 300
[ -s "$work/home/vessamoor/profiles/idle.dat" ] || echo "warning: the name prompt was not answered"
sleep 3 # the menu's fade-in is not idle
if wants menu; then
  # A pixel to the right and back every second holds the attract pages off.
  (while :; do
    xdotool mousemove_relative -- 1 0
    sleep 1
    xdotool mousemove_relative -- -1 0
    sleep 1
  done) &
  jiggler_pid=$!
  measure menu
  kill "$jiggler_pid" 2>/dev/null || true
  wait "$jiggler_pid" 2>/dev/null || true
  jiggler_pid=""
  xdotool mousemove 400 300
  sleep 3 # as before the title: the quiet time starts at the last move
fi
wants title && measure title
wants level || wants board || wants pause || wants map || { finish; exit 0; }

# The pause window's golden frame; the map is parchment to its foot under no sky (the first
# level's screens are read as tests/xvfb/screen.sh reads them).
paused() { in_level && is_gold 238 300; }
playing() { in_level && ! is_gold 238 300; }
on_map() { is_parchment 200 560 && is_parchment 700 560 && ! is_sky 760 40; }

# A page of the attract cycle stays until it ends or a press sends it away: pressed beside
# the menu's items until the menu shows.
click_until 720 560 main_menu 6 10
enter_first_level
xdotool mousemove 720 560 # beside the board: no piece follows the pointer
sleep 2
wants level && measure level
if wants board; then
  xdotool mousemove 450 300 # over the board's middle, where the held piece follows it
  sleep 2
  measure board
  xdotool mousemove 720 560
  sleep 1
fi

if wants pause; then
  click_until 105 209 paused 4 4
  xdotool mousemove 720 560
  sleep 2 # the pause window's fade-in
  measure pause
  click_until 400 240 playing 4 4 # Resume
fi

if wants map; then
  xdotool mousemove 720 560
  for _ in 1 2 3 4; do
    xdotool key g
    wait_for 10 on_map && break
  done
  on_map || fail "the cheat key did not win the first level"
  xdotool mousemove 720 560
  sleep 2 # the map's fade-in
  measure map
fi
finish
