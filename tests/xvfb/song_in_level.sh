#!/usr/bin/env bash
# Plays an endless game on a custom level whose music is a song of the player's own, as a player
# who brought one does, on a virtual X display of the game's own: the first player named, Quick play,
# Endless, the last level of the list (the custom one) and Play. While the song plays the pointer
# moves over the board for a few seconds, and the frames the game presents meanwhile are counted;
# then the game is asked to close (SIGTERM, as a window manager's close does) and the time it takes
# to end is measured.
#
# Usage: song_in_level.sh <game executable> <resources folder> <work folder> <song file> <level> [stalls]
# <level> is an endless level's document; its copy in custom-levels names the song.
# With "stalls", what the game plays is recorded in <work folder>/sound.wav, and the game's frames
# are made slow now and then from the moment the level loads its song on (stall_display.py: the
# level's first frame is held up for 1.2 s, longer than the song's queue lasts, then one frame every
# 1.5 s for 0.45 s, five stops in all); <work folder>/stalls tells when, and <work folder>/sound-at-close
# holds the recording's size in bytes when the game was asked to close.
# Writes <work folder>/result: "frames <presented while the pointer moved> seconds <of moving>
# close_ms <from the request to the end> status <the game's exit status> peak_kb <the game's
# resident memory at its highest, VmHWM, just before the request>". Exit status: 0 when the
# game was played and ended by itself; 1 when the level was not reached or the game did not end
# within 30 s of the request; 2 when it never reported its title up; 3 when Xvfb did not start; 77
# when a tool is missing. The reason is on standard error; screenshots are in <work folder>/shots.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
song="$4"
level="$5"
stalls="${6:-}"
here="$(dirname "${BASH_SOURCE[0]}")"

for tool in Xvfb xdotool import convert $([ -n "$stalls" ] && echo python3); do
  command -v "$tool" >/dev/null 2>&1 || { echo "song_in_level: $tool is not installed" >&2; exit 77; }
done

source "$here/display.sh"
source "$here/screen.sh"

fail() {
  echo "song_in_level: $*" >&2
  shot "$work/shots/failure.png"
  echo "song_in_level: the game's output:" >&2
  tail -n 20 "$work/game.log" >&2
  exit 1
}

export VSM_FRAME_TIMES="$work/frame-times"
game_sound=""
[ -n "$stalls" ] && game_sound="$work/sound.wav"
vsm_start_game_on_own_display song_in_level "$game" "$resources" "$work"
# The helper that stops the display never leaves it stopped, also when this script ends early.
staller=""
stop_stalls() {
  [ -n "$staller" ] || return 0
  kill "$staller" 2>/dev/null
  wait "$staller"
  staller=""
}
trap 'stop_stalls; vsm_kill_own_display' EXIT
mkdir -p "$work/shots"
keep_pointer_moving

# The player's own level and song, as a player puts them in the game's folder.
user="$work/home/vessamoor"
mkdir -p "$user/custom-levels" "$user/custom-art"
sed 's|Song="[^"]*"|Song="own-song.ogg"|' "$level" >"$user/custom-levels/zz-own.tsc"
cp "$song" "$user/custom-art/own-song.ogg"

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
shot "$work/shots/level-list.png"
if [ -n "$stalls" ]; then
  python3 "$here/stall_display.py" "$user/custom-art/own-song.ogg" "$game_sound" "$xvfb_pid" "$game_pid" \
    "$work/stalls" 5 450 1500 1200 &
  staller=$!
  # Its log is made once it watches the song, before the song can be opened: Python's start, which a
  # loaded machine stretches to seconds. It may also end at once, refusing the recording.
  watching() { [ -e "$work/stalls" ] || vsm_gone "$staller"; }
  vsm_wait_until 120 watching ||
    fail "stall_display.py did not start watching the song within 120 s"
  if [ ! -e "$work/stalls" ]; then
    wait "$staller"
    status=$?
    staller=""
    fail "stall_display.py ended (status $status) before it watched the song"
  fi
fi
click_until 280 310 in_game 3 30
sleep 2

# The pointer sweeps over the board, as a hand moving the held piece does: every move is a frame
# to draw. The presented frames' times are counted over the sweep, by the wall clock.
presented() { [ -f "$VSM_FRAME_TIMES" ] && wc -l <"$VSM_FRAME_TIMES" || echo 0; }
before="$(presented)"
start=$SECONDS
sweep=8
x=300
while [ $((SECONDS - start)) -lt "$sweep" ]; do
  xdotool mousemove "$x" 300 2>/dev/null
  x=$((x >= 560 ? 300 : x + 20))
  sleep 0.05
done
moved=$((SECONDS - start))
frames=$(($(presented) - before))
shot "$work/shots/playing.png"

if [ -n "$staller" ]; then
  vsm_wait_until 10 vsm_gone "$staller" || fail "the display was still being stopped after the sweep"
  wait "$staller" || fail "the display was not stopped as asked"
  staller=""
fi

peak="$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$game_pid/status")"

# The close request, timed to the game's end.
[ -n "$game_sound" ] && stat -c %s "$game_sound" >"$work/sound-at-close"
asked="$(date +%s%N)"
kill -TERM "$game_pid"
vsm_wait_until 30 game_gone || fail "the game still ran 30 s after it was asked to close"
ended="$(date +%s%N)"
wait "$game_pid"
status=$?
game_pid=""
echo "frames $frames seconds $moved close_ms $(((ended - asked) / 1000000)) status $status peak_kb ${peak:-0}" \
  >"$work/result"
exit 0
