#!/usr/bin/env bash
# Starts the real game with an empty per-user folder on a virtual X display of its own of 640x480,
# smaller than the game, with no window manager. The game's window must fit the screen, the
# picture scaled to it and the pointer mapped through the same scale: the script names the first
# player and clicks through the main menu into the options, where it switches full screen off and
# on again, each time by the picture's landmarks at four fifths of their place on an 800x600
# screen. The window's geometry after start and after each switch is written to
# <work folder>/geometry-<when> (xdotool's --shell form), the screenshots to <work folder>/shots.
#
# Usage: small_screen.sh <game executable> <resources folder> <work folder>
# Exit status: 0 when every step was seen; 1 when one was not (the reason on standard error);
# 2 when the game never reported its title up; 3 when Xvfb did not start or no window was found;
# 77 when a tool is missing. The game's output is in <work folder>/game.log.
set -uo pipefail

game="$1"
resources="$2"
work="$3"

for tool in Xvfb xdotool import convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "small_screen: $tool is not installed" >&2; exit 77; }
done

source "$(dirname "${BASH_SOURCE[0]}")/display.sh"
source "$(dirname "${BASH_SOURCE[0]}")/screen.sh"

rm -rf "$work"
mkdir -p "$work/home" "$work/shots"
log="$work/game.log"
xvfb_pid=""
game_pid=""
trap 'vsm_kill_own_display' EXIT
trap 'exit 1' TERM INT HUP

fail() { vsm_screen_failed small_screen "$*"; }

vsm_start_display "$work" 640x480 "$work/xvfb.log" || { echo "small_screen: Xvfb did not start" >&2; exit 3; }
vsm_start game_pid XDG_DATA_HOME="$work/home" VSM_RESOURCES="$resources" SDL_VIDEODRIVER=x11 ALSOFT_DRIVERS=null \
  "$game" >"$log" 2>&1
vsm_wait_ready "$log" "$game_pid" "$VSM_TITLE_SECONDS"
case $? in
1) fail "the game ended before its title was up" ;;
2)
  vsm_game_failed small_screen "$work" "the game did not report its title up within $VSM_TITLE_SECONDS s"
  exit 2
  ;;
esac
game_window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
[ -n "$game_window" ] || { echo "small_screen: no game window found" >&2; exit 3; }
# Screenshots of the whole screen: what lies off it is what a player cannot see.
window=""
keep_pointer_moving

geometry() { xdotool getwindowgeometry --shell "$game_window" >"$work/geometry-$1"; }
# The landmarks, at four fifths of their place on an 800x600 screen.
small_name_prompt() { is_gold 190 280; }
small_menu_scroll() { is_parchment 320 200; }
# The brown of the "Change player" button at the bottom left.
change_player() { local r g b; read -r r g b < <(pixel 40 430) && [ "$r" -ge 90 ] && [ $((r - b)) -ge 50 ]; }
# The options window's parchment beside its full-screen box.
options_window() { is_parchment 250 330 && is_parchment 320 395; }

geometry start
wait_for 60 small_name_prompt || fail "the name prompt did not show within 60 s where the scaled picture has it"
sleep 1
shot "$work/shots/name-prompt.png"
xdotool type --delay 80 Mira
sleep 0.5
click_until 320 314 small_menu_scroll 4 20
sleep 1
# The button fades in with the menu, which a loaded machine shows a while after the scroll.
wait_for 60 change_player || fail "the Change player button was not on the screen within 60 s"
shot "$work/shots/main-menu.png"

click_until 320 324 options_window 4 20
sleep 0.5
shot "$work/shots/options.png"
for when in window full; do
  click 381 310
  sleep 1
  wait_for 60 options_window || fail "the options window was not back within 60 s of switching to $when"
  geometry "$when"
  shot "$work/shots/options-$when.png"
done
exit 0
