#!/usr/bin/env bash
# Starts the real game on a virtual X display of its own, waits until the game reports its title
# up, removes its options document, then ends the display under it: the game must save as on a
# close request, writing the options document again, and end by itself soon after.
#
# Usage: lose_display.sh <game executable> <resources folder> <work folder>
# Exit status: 0 when the game ended within 30 s of losing its display and the options document
# was written again (the game's own exit status is in <work folder>/status); 1 when it was still
# running (it is then killed); 4 when it ended without writing the document; 2 when it never
# reported its title up, so the display's loss would have tested nothing; 3 when Xvfb did not
# start; 77 when Xvfb is missing. The reason is on standard error; how the game ended, and the last
# lines of its output, in <work folder>/report.
set -uo pipefail

game="$1"
resources="$2"
work="$3"

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"

command -v Xvfb >/dev/null 2>&1 || { echo "lose_display: Xvfb is not installed" >&2; exit 77; }

vsm_start_game_on_own_display lose_display "$game" "$resources" "$work"
options="$work/home/vessamoor/data/options.tsc"

# Written at start; only the exit save can bring it back now.
rm -f "$options"
vsm_stop "$xvfb_pid"
xvfb_pid=""
vsm_end_with_exit_save lose_display "$work" "its display went away"
