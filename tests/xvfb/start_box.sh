#!/usr/bin/env bash
# Starts the real game on a virtual X display of its own, with no window manager, its resources
# folder named by VSM_RESOURCES where there is none: the game must say so in its message box and
# end. The box (a window of the game's name, the game's own window never having been made) is
# photographed once it shows its text and its geometry written down, then it is answered by Return
# sent to its window.
#
# Usage: start_box.sh <game executable> <resources folder named> <work folder> <WxH>
# Exit status: 0 when the game ended within the time it has to show its title, bounded by the
# clock: its exit status is in <work folder>/status, its output in <work folder>/out.log and
# err.log, and when a box was answered, <work folder>/box.png is the screen with it and
# <work folder>/geometry its geometry (xdotool's --shell form); 1 when it was still running (it
# is then killed); 3 when Xvfb did not start; 77 when Xvfb, xdotool or ImageMagick is missing.
# The reason is on standard error.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
size="$4"

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "start_box: $tool is not installed" >&2; exit 77; }
done

vsm_own_display start_box "$work" "$size"
vsm_start game_pid XDG_DATA_HOME="$work/home" VSM_RESOURCES="$resources" SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null \
  "$game" >"$work/out.log" 2>"$work/err.log"

end=$((SECONDS + VSM_TITLE_SECONDS))
while [ "$SECONDS" -lt "$end" ]; do
  if vsm_gone "$game_pid"; then
    vsm_keep_exit_status "$work" "$work/out.log" "$work/err.log"
    exit 0
  fi
  vsm_box_turn "$work" "$work/geometry"
  sleep 0.2
done
vsm_game_failed start_box "$work" "the game was still running $VSM_TITLE_SECONDS s after it started: $(vsm_box_report "$work" "$game_pid")" \
  "$work/out.log" "$work/err.log"
exit 1
