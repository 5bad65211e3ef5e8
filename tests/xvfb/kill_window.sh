#!/usr/bin/env bash
# Starts the real game on a virtual X display of its own, waits until the game reports its title
# up, removes its options document, then has another X client destroy the game's window
# (xdotool windowkill, which also drops the game's connection): the game must save as on a close
# request, writing the options document again, and end by itself. With x_write_gap named, it is
# preloaded into the game alone, and once the title is up it widens the moment between the X
# library's wait for its connection and its write to a tenth of a second, so that the window is
# destroyed where the dropped connection meets a write: a write to a socket whose other end is gone.
#
# Usage: kill_window.sh <game executable> <resources folder> <work folder> [x_write_gap library]
# Exit status: 0 when the game ended within 30 s and the options document was written again (the
# game's own exit status is in <work folder>/status); 1 when it was still running (it is then
# killed); 4 when it ended without writing the document; 2 when it never reported its title up; 3
# when Xvfb did not start or no window was found; 77 when Xvfb or xdotool is missing. The reason is
# on standard error; how the game ended, and the last lines of its output, in <work folder>/report.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
game_preload="${4:-}"

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null 2>&1 || { echo "kill_window: $tool is not installed" >&2; exit 77; }
done

[ -z "$game_preload" ] || export VSM_X_WRITE_GAP_US=100000 VSM_X_WRITE_GAP_ARMED="$work/gap-armed"
vsm_start_game_on_own_display kill_window "$game" "$resources" "$work"
options="$work/home/vessamoor/data/options.tsc"
window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
[ -n "$window" ] || { echo "kill_window: no game window found" >&2; exit 3; }

# Written at start; only the exit save can bring it back now.
rm -f "$options"
if [ -n "$game_preload" ]; then
  touch "$work/gap-armed"
  # The game's next frames go by in the widened moments.
  sleep 1
fi
xdotool windowkill "$window"
vsm_end_with_exit_save kill_window "$work" "its window was destroyed"
