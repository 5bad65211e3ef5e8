#!/usr/bin/env bash
# Starts the real game on a virtual X display of its own whose X server cannot give it a GL
# context: the game asks for indirect rendering (LIBGL_ALWAYS_INDIRECT=1), which the server
# refuses (indirect GLX is off by default), as it refuses a game whose address-space limit kept
# the GL driver from loading. The game must end in its own message through its exit save. A
# message box, where the display can show one, is answered with Return; elsewhere the message is
# on standard error.
#
# Usage: refuse_context.sh <game executable> <resources folder> <work folder>
# Exit status: 0 when the game ended within 60 s: its exit status is in <work folder>/status, its
# output in <work folder>/out.log and err.log, and <work folder>/box exists when a message box
# was answered; 1 when it was still running (it is then killed); 5 when it reported its title up
# (the server made the context after all); 3 when Xvfb did not start; 77 when Xvfb or xdotool is
# missing. The reason is on standard error.
set -uo pipefail

game="$1"
resources="$2"
work="$3"

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

for tool in Xvfb xdotool; do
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
  box="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
  if [ -n "$box" ]; then
    touch "$work/box"
    xdotool windowfocus "$box" key Return 2>/dev/null
  fi
  sleep 0.1
done
echo "refuse_context: the game was still running 60 s after it started" >&2
exit 1
