#!/usr/bin/env bash
# Starts the real game with an empty per-user folder on a virtual X display of its own of the size
# given, with no window manager, waits until its title is up, writes the game window's geometry
# (xdotool's --shell form) to <work folder>/geometry, and ends the game by a close request sent
# to its window, as a desktop's close button does.
#
# Usage: window_at_title.sh <game executable> <resources folder> <work folder> <WxH>
# Exit status: 0 when the geometry was written and the game ended within 30 s of the close
# request (its own exit status is in <work folder>/status); 1 when it was still running then (it
# is then killed); 2 when it never reported its title up; 3 when Xvfb did not start or no window
# was found; 77 when a tool is missing. The game's output is in <work folder>/game.log.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
size="$4"
here="$(dirname "${BASH_SOURCE[0]}")"

for tool in Xvfb xdotool python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "window_at_title: $tool is not installed" >&2; exit 77; }
done
source "$here/display.sh"

vsm_start_game_on_own_display window_at_title "$game" "$resources" "$work" "$size"
window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
[ -n "$window" ] || { echo "window_at_title: no game window found" >&2; exit 3; }
xdotool getwindowgeometry --shell "$window" >"$work/geometry" || exit 3
python3 "$here/window_request.py" close "$window" || { echo "window_at_title: the close request failed" >&2; exit 3; }
if vsm_wait_until 30 vsm_gone "$game_pid"; then
  vsm_keep_exit_status "$work"
  exit 0
fi
vsm_game_failed window_at_title "$work" "the game was still running 30 s after the close request"
exit 1
