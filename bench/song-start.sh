#!/usr/bin/env bash
# Level starts of the real game under Xvfb, as a player makes them, with what the game plays
# recorded (OpenAL Soft's wave writer) and its sources timed from outside (song_start_trace.c,
# preloaded): for each start, the time from the moment the level's song is set playing to the next
# look at its queue (the next refill, by the voice's thread), whether the queue had run dry by then,
# the longest between two looks in the song's first 2 s, and the breaks in the recorded song. The levels' song is white noise (a copy of the resources with
# sfx/game-song-1.ogg, the song of the endless, time-attack and first campaign boards, made noise),
# so that a break in it is silence.
#
#   quick     Quick play, endless and time attack in turn, each begun fresh, resumed, and begun anew
#             from the resume question in turn.
#   campaign  The campaign's first level: begun through the opening story and the help page, then
#             resumed from the title.
# Each level plays for 6 s and is left through the pause menu for the title.
#
# Usage: bench/song-start.sh quick|campaign [executable] [starts]
# The resources are VSM_RESOURCES when set, else those beside the executable.
# VSM_BUSY_LOOPS=<n> runs n busy loops of the shell beside the game from its title on, ended with
# it. VSM_KEEP=<folder> keeps the recording, the trace and the screenshots there.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mode="${1:?say quick or campaign}"
exe="${2:-$root/build/vessamoor}"
starts="${3:-10}"
case "$mode" in
quick | campaign) ;;
*)
  echo "song-start: say quick or campaign, not '$mode'" >&2
  exit 64
  ;;
esac
for tool in Xvfb xdotool import convert sox cc /usr/bin/python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "song-start: $tool is not installed" >&2; exit 77; }
done

source "$root/tests/xvfb/display.sh"
source "$root/tests/xvfb/screen.sh"

work="$(mktemp -d)"
game_pid=""
xvfb_pid=""
source "$root/bench/busy-loops.sh"
trap 'vsm_end_busy; vsm_kill_own_display; rm -rf "$work"' EXIT
fail() {
  echo "song-start: $*" >&2
  shot "$work/shots/failure.png"
  tail -n 20 "$work/run/game.log" >&2
  [ -n "${VSM_KEEP:-}" ] && mkdir -p "$VSM_KEEP" && cp -r "$work/shots" "$VSM_KEEP/"
  exit 1
}

resources="$work/resources"
mkdir -p "$work/shots"
cp -r "${VSM_RESOURCES:-$(dirname "$exe")/resources}" "$resources"
sox -n -r 44100 -c 2 "$resources/sfx/game-song-1.ogg" synth 30 whitenoise vol 0.5 ||
  fail "the noise song was not made"
cc -shared -fPIC -O2 -o "$work/trace.so" "$root/bench/song_start_trace.c" -ldl -lpthread ||
  fail "the trace library was not built"
printf '#!/bin/sh\nLD_PRELOAD=%s VSM_SONG_TRACE=%s exec %s\n' "$work/trace.so" "$work/trace" "$exe" \
  >"$work/game"
chmod +x "$work/game"

game_sound="$work/sound.wav"
# The work folder must survive vsm_own_display's emptying: the game's own goes below it.
vsm_start_game_on_own_display song-start "$work/game" "$resources" "$work/run"
mkdir -p "$work/run/shots"
window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
keep_pointer_moving
trap 'vsm_end_busy; vsm_kill_own_display; rm -rf "$work"' EXIT
vsm_start_busy "${VSM_BUSY_LOOPS:-0}"

# The level list, a quick-play board (the wooden Menu plank and the Score label beside it, whatever
# the board's sky), the pause window over a level, and the title's scrolls past the main menu (the
# quick-play menu, the question whether to resume); in_level is the campaign's (screen.sh).
level_list() { is_night 400 250 && is_gold 152 400; }
is_wood() { local r g b; read -r r g b < <(pixel "$1" "$2") && [ "$r" -lt 120 ] && [ "$g" -lt "$r" ] && [ $((r - b)) -ge 40 ]; }
on_board() { is_wood 105 209 && is_gold 100 517; }
paused() { is_gold 238 300 && ! is_night 400 250; }
sub_menu() { menu_scroll && ! is_gold 100 537; }
now_us() { date +%s%6N; }

# Plays the level for 6 s, then leaves it for the title through the pause menu; notes the level's
# start (the moment its last click was given) and its end in the marks.
play_and_leave() {
  local n="$1" clicked="$2"
  if [ "$mode" = campaign ]; then
    wait_for 60 in_level || fail "start $n: the level did not show"
    dismiss_hints
  else
    wait_for 60 on_board || fail "start $n: the board did not show"
  fi
  sleep 6
  shot "$work/shots/level-$n.png"
  local left
  left="$(now_us)"
  echo "level $n $clicked $left" >>"$work/marks"
  xdotool key Escape
  wait_for 20 paused || { xdotool key Escape; wait_for 20 paused || fail "start $n: no pause menu"; }
  sleep 0.5
  click_until 400 360 main_menu 4 10
  sleep 1
}

# Clicks x y until the check holds, as click_until does, noting the moment of the first click.
start_click() {
  clicked="$(now_us)"
  click_until "$1" "$2" "$3" 4 15
}

name_first_player Bench
sleep 1
echo "load average at the first start: $(cut -d' ' -f1-3 /proc/loadavg)"
clicked=""
if [ "$mode" = quick ]; then
  saved_endless=0 saved_time=0
  for n in $(seq "$starts"); do
    if [ $((n % 2)) = 1 ]; then label=349 saved=$saved_endless; else label=303 saved=$saved_time; fi
    # Quick play, then the mode: Endless shares Quick play's spot, Time attack is above it.
    click_until 400 349 sub_menu 4 10
    sleep 1
    round=$(((n - 1) / 2 % 3))
    if [ "$saved" = 0 ]; then
      click_until 400 "$label" level_list 4 10
      sleep 1
      start_click 280 310 on_board
    elif [ "$round" = 1 ]; then
      click_until 400 "$label" sub_menu 4 10
      sleep 1
      start_click 400 288 on_board
    else
      click_until 400 "$label" sub_menu 4 10
      sleep 1
      click_until 400 332 level_list 4 10
      sleep 1
      start_click 280 310 on_board
    fi
    play_and_leave "$n" "$clicked"
    if [ $((n % 2)) = 1 ]; then saved_endless=1; else saved_time=1; fi
  done
else
  for n in $(seq "$starts"); do
    if [ "$n" = 1 ]; then
      # Play, the opening story skipped, and the help page's Play (screen.sh's enter_first_level).
      click_until 400 308 story 6 5
      click_until 350 580 help_page 4 5
      start_click 400 580 in_level
    else
      click_until 400 308 sub_menu 4 10
      sleep 1
      start_click 400 288 in_level
    fi
    play_and_leave "$n" "$clicked"
  done
fi
echo "load average at the last: $(cut -d' ' -f1-3 /proc/loadavg)"
vsm_end_busy
sleep 1
[ -n "${VSM_KEEP:-}" ] && mkdir -p "$VSM_KEEP" && cp -r "$work/shots" "$work/trace" "$work/marks" "$game_sound" "$VSM_KEEP/"
/usr/bin/python3 "$root/bench/song-start-report.py" "$work/trace" "$work/marks" "$game_sound"
