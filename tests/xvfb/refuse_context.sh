#!/usr/bin/env bash
# Starts the real game on a virtual X display of its own whose X server cannot give it a GL
# context: the game asks for indirect rendering (LIBGL_ALWAYS_INDIRECT=1), which the server
# refuses (indirect GLX is off by default), as it refuses a game whose address-space limit kept
# the GL driver from loading. The game must end in its own message, without an exit save. Its
# message box (a small window of the game's name, the game's own window never having been made) is
# photographed once it shows its text, and answered by Return sent to the box's window; where no
# box can be shown, the message is on standard error.
#
# Usage: refuse_context.sh <game executable> <resources folder> <work folder> [seconds]
# Exit status: 0 when the game ended within <seconds> (unless told, the time it has to show its
# title), bounded by the clock however long each look at the screen takes: its exit status is
# in <work folder>/status, its output in <work folder>/out.log and err.log, and
# <work folder>/box.png is the screen with the message box when one was answered; 1 when it was
# still running (it is then killed); 5 when it reported its title up (the server made the context
# after all); 3 when Xvfb did not start; 77 when Xvfb, xdotool or ImageMagick is missing. The
# reason is on standard error.
set -uo pipefail

game="$1"
resources="$2"
work="$3"

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"
seconds="${4:-$VSM_TITLE_SECONDS}"

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "refuse_context: $tool is not installed" >&2; exit 77; }
done

vsm_own_display refuse_context "$work"
vsm_start game_pid LIBGL_ALWAYS_INDIRECT=1 XDG_DATA_HOME="$work/home" VSM_RESOURCES="$resources" \
  SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null "$game" >"$work/out.log" 2>"$work/err.log"

end=$((SECONDS + seconds))
while [ "$SECONDS" -lt "$end" ]; do
  if vsm_gone "$game_pid"; then
    vsm_keep_exit_status "$work" "$work/out.log" "$work/err.log"
    exit 0
  fi
  if grep -qsxF "$VSM_READY_LINE" "$work/out.log"; then
    echo "refuse_context: the game came up: this X server made the GL context" >&2
    exit 5
  fi
  # The box closes as it takes the key, and the game then ends.
  vsm_box_turn "$work"
  sleep 0.2
done
vsm_game_failed refuse_context "$work" "the game was still running $seconds s after it started: $(vsm_box_report "$work" "$game_pid")" \
  "$work/out.log" "$work/err.log"
exit 1
