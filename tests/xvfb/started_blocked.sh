#!/usr/bin/env bash
# Starts the real game with an empty per-user folder on a virtual X display of its own with SIGTERM,
# SIGINT and SIGHUP blocked, as a launcher that waits for its own signals through signalfd or
# sigwait, and forgets to unblock them before it starts the game, starts it; the mask the game was
# handed is written down as it starts. The first player is named, and then, in the place named:
#   title  the title's main menu is up;
#   level  the campaign is started (the opening story, the help page, the first level's hints) and
#          a few pieces placed on the first level's board.
# The options document is then removed and the game sent the signal named (TERM, INT or HUP), as a
# session that ends, a terminal's Ctrl-C or a hang-up sends it: the game must save as on a close
# request and end by itself. The caller reads what it left.
#
# Usage: started_blocked.sh <game executable> <resources folder> <work folder> TERM|INT|HUP title|level
# Exit status: 0 when the game ended within 30 s of the signal and the options document was written
# again (the game's own exit status is in <work folder>/status); 1 when a step was not seen or the
# game was still running 30 s after the signal (it is then killed); 4 when it ended without writing
# the options document; 5 when the game was not started with the three signals blocked; 2 when it
# never reported its title up; 3 when Xvfb did not start or no window was found; 77 when a tool is
# missing. The reason is on standard error (also in <work folder>/report, with the game's exit
# status when it ended); screenshots are in <work folder>/shots, the game's output in
# <work folder>/game.log.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
signal="$4"
where="$5"
here="$(dirname "${BASH_SOURCE[0]}")"

case "$signal $where" in
"TERM title" | "INT title" | "HUP title" | "TERM level" | "INT level" | "HUP level") ;;
*)
  echo "started_blocked: say TERM, INT or HUP, then title or level, not '$signal $where'" >&2
  exit 64
  ;;
esac
for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "started_blocked: $tool is not installed" >&2; exit 77; }
done

source "$here/display.sh"
source "$here/screen.sh"

fail() { vsm_screen_failed started_blocked "$*"; }

vsm_own_display started_blocked "$work"
mkdir -p "$work/shots"
# The game is started through a shell that writes down the mask it was handed, then becomes the
# game with that mask: bash, which hands on the mask it was started with (dash empties it).
printf '#!/usr/bin/env bash\ngrep "^SigBlk:" "/proc/$$/status" >"%s" || exit 126\nexec "%s"\n' \
  "$work/start-mask" "$game" >"$work/blocked-start"
chmod +x "$work/blocked-start"
game_blocked_signals=TERM,INT,HUP
vsm_start_game "$work/blocked-start" "$resources" "$work"
if ! vsm_wait_ready "$work/game.log" "$game_pid" "$VSM_TITLE_SECONDS"; then
  vsm_game_failed started_blocked "$work" "the game did not report its title up"
  exit 2
fi
# SIGHUP, SIGINT and SIGTERM are the mask's bits 0, 1 and 14.
mask="$(sed -n 's/^SigBlk:[[:space:]]*//p' "$work/start-mask" 2>/dev/null)"
if [ -z "$mask" ] || [ $((0x$mask & 0x4003)) != $((0x4003)) ]; then
  vsm_game_failed started_blocked "$work" "the game was started with the mask '${mask}', not with SIGTERM, SIGINT and SIGHUP blocked"
  exit 5
fi
window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
[ -n "$window" ] || { echo "started_blocked: no game window found" >&2; exit 3; }
keep_pointer_moving

name_first_player Mira
case "$where" in
title)
  wait_for 60 main_menu || fail "the main menu did not show within 60 s"
  shot "$work/shots/title.png"
  ;;
level)
  enter_first_level
  place_pieces
  shot "$work/shots/level.png"
  ;;
esac

# Written at start and as the player was named; only the exit save can bring it back now.
rm -f "$work/home/vessamoor/data/options.tsc"
kill -s "$signal" "$game_pid"
vsm_end_with_exit_save started_blocked "$work" "SIG$signal"
