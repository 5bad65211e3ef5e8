#!/usr/bin/env bash
# Starts the real game on a virtual X display of its own whose X server cannot give it a GL
# context: the game asks for indirect rendering (LIBGL_ALWAYS_INDIRECT=1), which the server
# refuses (indirect GLX is off by default), as it refuses a game whose address-space limit kept
# the GL driver from loading. The game must end in its own message through its exit save. Its
# message box (a small window of the game's name, the game's own window never having been made) is
# photographed and answered by a click on its button, at the middle of its bottom; where no box
# can be shown, the message is on standard error.
#
# Usage: refuse_context.sh <game executable> <resources folder> <work folder>
# Exit status: 0 when the game ended within 60 s: its exit status is in <work folder>/status, its
# output in <work folder>/out.log and err.log, and <work folder>/box.png is the screen with the
# message box when one was answered; 1 when it was still running (it is then killed); 5 when it
# reported its title up
# (the server made the context after all); 3 when Xvfb did not start; 77 when Xvfb or xdotool is
# missing. The reason is on standard error.
set -uo pipefail

game="$1"
resources="$2"
work="$3"

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "refuse_context: $tool is not installed" >&2; exit 77; }
done

rm -rf "$work"
mkdir -p "$work/home"
xvfb_pid=""
game_pid=""
trap 'vsm_kill_own_display' EXIT
trap 'exit 1' TERM INT HUP
vsm_start_display "$work" 800x600 "$work/xvfb.log" || { echo "refuse_context: Xvfb did not start" >&2; exit 3; }
LIBGL_ALWAYS_INDIRECT=1 XDG_DATA_HOME="$work/home" VSM_RESOURCES="$resources" \
  SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null "$game" >"$work/out.log" 2>"$work/err.log" &
game_pid=$!
for _ in $(seq 600); do
  if ! kill -0 "$game_pid" 2>/dev/null; then
    wait "$game_pid"
    echo "$?" >"$work/status"
    game_pid=""
    exit 0
  fi
  if grep -qsxF "$VSM_READY_LINE" "$work/out.log"; then
    echo "refuse_context: the game came up: this X server made the GL context" >&2
    exit 5
  fi
  # The box's name is UTF-8, which xdotool's name search does not read: each top-level window
  # is asked its name.
  for w in $(xdotool search --maxdepth 1 --classname '' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = Vessamoor ] || continue
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null)" || continue
    [ "${WIDTH:-800}" -lt 800 ] || continue
    sleep 0.5
    import -window root "$work/box.png" 2>/dev/null
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 40))
    sleep 0.2
    xdotool click 1
    sleep 1
  done
  sleep 0.1
done
echo "refuse_context: the game was still running 60 s after it started" >&2
exit 1
