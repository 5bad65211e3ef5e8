#!/usr/bin/env bash
# Starts the real game on a virtual X display of its own with an empty per-user folder, names the
# first player, starts the campaign (Play, the opening story skipped, the help page, the first
# level's hints) and places a few pieces on the first level's board; then it removes the options
# document and ends the game in the middle of the level as a session can:
#   hangup   a hang-up (SIGHUP): the terminal the game was started from is closed, a session ends;
#   destroy  another X client destroys the game's window (XDestroyWindow, window_request.py destroy), the
#            game's connection kept.
# The game must save as on a close request and end by itself. The caller reads what it left.
#
# Usage: end_in_level.sh <game executable> <resources folder> <work folder> hangup|destroy
# Exit status: 0 when the game ended within 30 s and the options document was written again (the
# game's own exit status is in <work folder>/status); 1 when the level could not be reached or
# the game was still running 30 s after (it is then killed); 4 when it ended without writing the
# options document; 2 when it never reported its title up; 3 when Xvfb did not start or no window
# was found; 77 when a tool is missing. The reason is on standard error; screenshots are in
# <work folder>/shots and the game's output in <work folder>/game.log.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
how="$4"
here="$(dirname "${BASH_SOURCE[0]}")"

case "$how" in
hangup | destroy) ;;
*)
  echo "end_in_level: say hangup or destroy, not '$how'" >&2
  exit 64
  ;;
esac
for tool in Xvfb xdotool import convert python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "end_in_level: $tool is not installed" >&2; exit 77; }
done

source "$here/display.sh"
source "$here/screen.sh"

fail() { vsm_screen_failed end_in_level "$*"; }

vsm_start_game_on_own_display end_in_level "$game" "$resources" "$work"
mkdir -p "$work/shots"
window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
[ -n "$window" ] || { echo "end_in_level: no game window found" >&2; exit 3; }
keep_pointer_moving

name_first_player Mira
enter_first_level

place_pieces
shot "$work/shots/level.png"

options="$work/home/vessamoor/data/options.tsc"
rm -f "$options"
case "$how" in
hangup) kill -HUP "$game_pid" ;;
destroy)
  python3 "$here/window_request.py" destroy "$window" || { echo "end_in_level: the window was not destroyed" >&2; exit 3; }
  window=""
  ;;
esac
vsm_end_with_exit_save end_in_level "$work" "the $how"
