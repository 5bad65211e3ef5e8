#!/usr/bin/env bash
# Asks the real game to close (SIGTERM, as a desktop's logout does) while one of its message boxes
# is up, on a virtual X display of its own, and times its end. Where the box is:
#   start    at start, the profiles folder read-only: "Nothing can be saved in the folder …"; the game
#            plays on once it is answered. As root the game runs as nobody, whom the mode stops.
#   level    in play: an endless game on a custom level whose background is too large, refused in
#            its box as the level loads.
#   refused  at start, no data folder where VSM_RESOURCES points: the box that ends the game.
# With kill=<s>, SIGKILL follows the SIGTERM <s> seconds later if the game still runs, as a logout
# gives a program a few seconds.
#
# Usage: close_box.sh <game executable> <resources folder> <work folder> start|level|refused [kill=<s>]
# Writes <work folder>/result: "close_ms <from the SIGTERM to the game's end> box_left <windows of the
# box still up when the game had ended>" and keeps the game's exit status in <work folder>/status.
# In play, the options document is removed just before the SIGTERM: the exit save writes it again.
# Exit status: 0 when the box showed and the game ended (its status is the caller's to judge); 1 when
# the box was not seen, or the game was still running 30 s after the SIGTERM (it is then killed); 3
# when Xvfb did not start; 77 when a tool is missing. The reason is on standard error; the box's
# screenshot is <work folder>/box.png.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
where="$4"
kill_after=""
case "${5:-}" in
"") ;;
kill=*) kill_after="${5#kill=}" ;;
*) echo "close_box: unknown option $5" >&2; exit 64 ;;
esac
here="$(dirname "${BASH_SOURCE[0]}")"

for tool in Xvfb xdotool import convert setpriv; do
  command -v "$tool" >/dev/null 2>&1 || { echo "close_box: $tool is not installed" >&2; exit 77; }
done

source "$here/display.sh"
source "$here/screen.sh"

fail() { vsm_screen_failed close_box "$*"; }

vsm_own_display close_box "$work"
mkdir -p "$work/shots"
user="$work/home/vessamoor"

case "$where" in
start)
  mkdir -p "$user/profiles"
  if [ "$(id -u)" = 0 ]; then
    # Root writes into a read-only folder all the same: the game is a player who cannot. The
    # wrapper execs it, so that its pid is the game's.
    chmod -R a+rwX "$work/home"
    printf '#!/bin/sh\nexec setpriv --reuid=65534 --regid=65534 --clear-groups -- "$@"\n' >"$work/as-player"
    chmod +x "$work/as-player"
    # A build nobody cannot reach (a clone in a folder only root may enter, as mktemp -d makes):
    # the player starts a copy of the game and its resources in the work folder.
    if ! "$work/as-player" test -x "$game" -a -r "$resources/manifest.txt"; then
      cp "$game" "$work/game" && cp -rL "$resources" "$work/resources" ||
        fail "the game could not be copied where nobody can reach it"
      game="$work/game"
      resources="$work/resources/"
    fi
    game_wrapped=("$work/as-player" "$game")
  fi
  chmod a-w "$user/profiles"
  ;;
level)
  mkdir -p "$user/custom-levels" "$user/custom-art"
  sed 's|BackgroundImage="[^"]*"|BackgroundImage="too-wide.png"|' \
    "$(dirname "$here")/../content/davar_levels_lp/level_endless_01.tsc" >"$user/custom-levels/zz-own.tsc"
  # One pixel wider than a picture of the player's own may be.
  convert -size 2049x16 xc:'#336699' "$user/custom-art/too-wide.png"
  ;;
refused)
  resources="$work/no-data"
  ;;
*)
  echo "close_box: say start, level or refused, not '$where'" >&2
  exit 64
  ;;
esac

if [ -n "${game_wrapped:-}" ]; then
  vsm_start game_pid XDG_DATA_HOME="$work/home" VSM_RESOURCES="$resources" SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null \
    "${game_wrapped[@]}" >"$work/game.log" 2>&1
else
  vsm_start_game "$game" "$resources" "$work"
fi

# The box is a window of the game's name that is not the game's own 800x600 one.
box_windows() {
  local w WIDTH HEIGHT
  for w in $(vsm_windows_named Vessamoor); do
    eval "$(xdotool getwindowgeometry --shell "$w" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
    [ "${WIDTH:-0}x${HEIGHT:-0}" = 800x600 ] || echo "$w"
  done
}
box_up() {
  [ -n "$(box_windows)" ] && vsm_box_drawn "$work" && mv "$work/look.png" "$work/box.png"
}

if [ "$where" = level ]; then
  keep_pointer_moving
  vsm_wait_ready "$work/game.log" "$game_pid" "$VSM_TITLE_SECONDS" || fail "the game did not report its title up"
  level_list() { is_night 400 250 && is_gold 152 400; }
  in_game() { is_sky 760 40; }
  name_first_player Mira
  # Quick play, then Endless: the two labels share one spot.
  click_until 400 349 quick_menu 4 20
  click_until 400 349 level_list 4 20
  sleep 1
  # The list starts at its first level; the one before it is its last, the custom level.
  click 460 510
  sleep 1.5
  click 280 310
fi
vsm_wait_until "$VSM_TITLE_SECONDS" box_up || fail "no message box showed"
# Up for a moment, as a box a player has not answered yet.
sleep 1
# In play, the options were written as the first player was named: written again, they show the
# exit save.
[ "$where" != level ] || rm -f "$user/data/options.tsc"

asked="$(date +%s%N)"
kill -TERM "$game_pid"
killed=""
until game_gone; do
  elapsed=$(($(date +%s%N) - asked))
  if [ -n "$kill_after" ] && [ -z "$killed" ] && [ "$elapsed" -ge $((kill_after * 1000000000)) ]; then
    kill -KILL "$game_pid"
    killed=1
  fi
  [ "$elapsed" -lt 30000000000 ] ||
    fail "the game still ran 30 s after SIGTERM, $(box_windows | wc -l) window(s) of its box up; its processes:
$(ps -o pid,ppid,stat,wchan:32,etime,args -p "$game_pid" --ppid "$game_pid" 2>&1)"
  sleep 0.01
done
ended="$(date +%s%N)"
vsm_keep_exit_status "$work"
echo "close_ms $(((ended - asked) / 1000000)) box_left $(box_windows | wc -l)" >"$work/result"
exit 0
