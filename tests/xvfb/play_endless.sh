#!/usr/bin/env bash
# Plays the real game as a newcomer would, on a virtual X display: the first start with an empty
# per-user folder, the first player's name, the title menu, an endless game with a few pieces
# placed, the pause menu, back to the title and out through Exit. Screenshots of each stop are
# left in the work folder for the caller to inspect.
#
# Usage: play_endless.sh <game executable> <resources folder> <work folder> [player name]
# The per-user files end up under <work folder>/home. Exit status: 0 when the game was played
# through and ended by itself with status 0; 77 when Xvfb, xdotool or ImageMagick is missing;
# anything else is a failure, with the reason on standard error.
#
# Every step is a click followed by a wait for what the screen should show next, read from a few
# pixels of a screenshot, with the click repeated when the screen did not follow (a loaded
# machine may drop a click into a fade). Between clicks the pointer keeps moving a little, so
# the title's attract mode never takes over the menu.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
player="${4:-Rowan}"

for tool in Xvfb xdotool import convert; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "play_endless: $tool is not installed" >&2
    exit 77
  fi
done

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"
source "$(dirname "${BASH_SOURCE[0]}")/screen.sh"

rm -rf "$work"
mkdir -p "$work/home" "$work/shots"
log="$work/game.log"

xvfb_pid=""
game_pid=""
# The game, the display and the pointer's mover, each stopped (vsm_stop).
cleanup() {
  # shellcheck disable=SC2046 # one pid a word
  vsm_stop $(jobs -p)
}
trap cleanup EXIT
trap 'exit 1' TERM INT HUP

fail() {
  # A message box in place of the game's window shows here by its size.
  for w in $(xdotool search --maxdepth 1 --classname '' 2>/dev/null); do
    echo "play_endless: top-level window $w: $(xdotool getwindowname "$w" 2>/dev/null)," \
      "$(xdotool getwindowgeometry "$w" 2>/dev/null | tr '\n' ' ')" >&2
  done
  vsm_screen_failed play_endless "$*"
}

vsm_start_display "$work" 800x600 "$work/xvfb.log" || { echo "play_endless: Xvfb did not start" >&2; exit 1; }

vsm_start game_pid XDG_DATA_HOME="$work/home" XDG_CONFIG_HOME="$work/home/config" HOME="$work/home" \
  VSM_RESOURCES="$resources" SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null "$game" >"$log" 2>&1

vsm_wait_ready "$log" "$game_pid" "$VSM_TITLE_SECONDS"
case $? in
1) fail "the game ended before its title was up" ;;
2) fail "the game did not report its title up within $VSM_TITLE_SECONDS s" ;;
esac
window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
[ -n "$window" ] || fail "no game window, though the title is up"
keep_pointer_moving

# The endless game's board and its pause window.
level_list() { is_night 400 250 && is_gold 152 400; }
in_game() { is_sky 760 40; }
paused() { in_game && is_gold 238 300; }

# The title is up; it fades in and asks for the first player's name.
name_first_player "$player"
sleep 1.5
shot "$work/shots/main-menu.png"

# Quick play, then endless: the two labels share one spot.
click_until 400 349 quick_menu 4 20
click_until 400 349 level_list 4 20
sleep 1
shot "$work/shots/level-list.png"
click_until 280 310 in_game 3 30
sleep 2.5

# A few pieces on the board's free middle; a spot where the piece does not fit takes nothing.
for spot in "360 160" "460 260" "560 360" "400 420" "600 180" "360 330" "520 200"; do
  click $spot
  sleep 1
done
shot "$work/shots/endless.png"

# The pause menu, the title, Exit and yes: each click waits for the screen it leads to, so a
# click that a loaded machine dropped into a fade is made again, and none lands on the screen
# before the one it was meant for.
click_until 105 209 paused 4 20
sleep 1
shot "$work/shots/pause-menu.png"
click_until 400 360 main_menu 4 20
sleep 1
click_until 400 460 exit_question 4 20
sleep 0.5
shot "$work/shots/exit-question.png"
click_until 360 400 game_gone 3 20

vsm_keep_exit_status "$work"
[ "$(cat "$work/status")" = 0 ] || fail "the game ended by Exit with a status other than 0"
exit 0
