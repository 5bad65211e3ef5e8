#!/usr/bin/env bash
# Starts the real game with an empty per-user folder on a virtual X display of its own, its output
# a pipe whose reader has ended, as `vessamoor 2>&1 | true` (or a launcher whose log reader has
# gone) starts it: every line it prints then meets a pipe with no reader. The game must show its
# title and play on: the first player is named and the main menu reached. Then it is asked to end:
#   close  a close request sent to its window, as a desktop's close button does
#          (window_request.py close);
#   term   SIGTERM, as a session that ends sends it.
# The game must save as it ends and end by itself with status 0. The caller reads what it left.
#
# Usage: closed_output.sh <game executable> <resources folder> <work folder> close|term
# Exit status: 0 when the game ended within 30 s of the request and the options document,
# removed once the main menu was up, was written again (the game's own exit status is in
# <work folder>/status); 1 when a step was not seen or the game was still running 30 s after (it
# is then killed); 4 when it ended without writing the options document; 3 when Xvfb did not
# start or no window was found; 77 when a tool is missing. The reason is on standard error, with
# the game's exit status when it ended (also in <work folder>/report); screenshots are in
# <work folder>/shots.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
how="$4"
here="$(dirname "${BASH_SOURCE[0]}")"

case "$how" in
close | term) ;;
*)
  echo "closed_output: say close or term, not '$how'" >&2
  exit 64
  ;;
esac
for tool in Xvfb xdotool import convert python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "closed_output: $tool is not installed" >&2; exit 77; }
done

source "$here/display.sh"
source "$here/screen.sh"

fail() { vsm_screen_failed closed_output "$*"; }

vsm_own_display closed_output "$work"
mkdir -p "$work/shots"
game_output=gone
vsm_start_game "$game" "$resources" "$work"
# No readiness line can be read: the title is waited for on the screen. The game prints that line
# as the title's first frame is shown, before the name prompt fades in.
reach_main_menu_unread closed_output

# Written at start and as the player was named; only the exit save can bring it back now.
rm -f "$work/home/vessamoor/data/options.tsc"
case "$how" in
close)
  python3 "$here/window_request.py" close "$window" || fail "the close request failed"
  vsm_end_with_exit_save closed_output "$work" "the close request"
  ;;
term)
  kill -TERM "$game_pid"
  vsm_end_with_exit_save closed_output "$work" "SIGTERM"
  ;;
esac
