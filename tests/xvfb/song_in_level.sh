#!/usr/bin/env bash
# Plays an endless game on a custom level whose music is a song of the player's own, as a player
# who brought one does, on a virtual X display of the game's own: the first player named, Quick play,
# Endless, the last level of the list (the custom one) and Play. While the song plays the pointer
# moves over the board for a few seconds, and the frames the game presents meanwhile are counted;
# then the game is asked to close (SIGTERM, as a window manager's close does) and the time it takes
# to end is measured.
#
# Usage: song_in_level.sh <game executable> <resources folder> <work folder> <song file> <level> [option...]
# <level> is an endless level's document; its copy in custom-levels names the song.
# <work folder>/told tells when the game opened the song and each line it printed about it
# (song_told.py). Options:
#   stalls  What the game plays is recorded in <work folder>/sound.wav, and the game's frames are made
#           slow now and then from the moment the level loads its song on (stall_display.py: the
#           level's first frame is held up for 1.2 s, longer than the song's queue lasts, then one
#           frame every 1.5 s for 0.45 s, five stops in all); <work folder>/stalls tells when, and
#           <work folder>/sound-at-close holds the recording's size in bytes when the game was asked
#           to close.
#   screen-stalls=<ms>  The same recording, with the level's first frame held up for <ms>, and then
#           the first frame of each screen change: Escape opens the pause menu over the level, whose
#           music plays on, and Escape closes it, each with the display stopped for <ms> as the key
#           is taken. Three stops in all.
#   record  What the game plays is recorded in <work folder>/sound.wav, and <work folder>/stalls
#           tells when the game opened the song and how the recording kept up with the clock, as
#           with stalls, until the close request; the display is never stopped.
#   sweep=<s>  The pointer sweeps for <s> seconds rather than 8.
#   told    The close request waits until the game has printed a line about the song, up to 60 s
#           after the sweep.
# Writes <work folder>/result: "frames <presented while the pointer moved> seconds <of moving>
# close_ms <from the request to the end> status <the game's exit status> peak_kb <the game's
# resident memory at its highest, VmHWM, just before the request> window_ms <from the request to
# its window gone from the display> lock_ms <to the user folder's lock free>". Exit status: 0 when the
# game was played and ended by itself; 1 when the level was not reached or the game did not end
# within 30 s of the request; 2 when it never reported its title up; 3 when Xvfb did not start; 77
# when a tool is missing. The reason is on standard error; screenshots are in <work folder>/shots.
set -uo pipefail

game="$1"
resources="$2"
work="$3"
song="$4"
level="$5"
shift 5
stalls=""     # the stops planned: "<stops> <stop ms> <every ms> <first stop ms>"
held_ms=""    # with screen-stalls, how long each stop holds a screen change's first frame
wait_told=""
sweep=8
recording=""
for option in "$@"; do
  case "$option" in
    stalls) stalls="5 450 1500 1200" ;;
    record)
      stalls="0 0 0 0"
      recording=1
      ;;
    sweep=*) sweep="${option#sweep=}" ;;
    screen-stalls=*)
      held_ms="${option#screen-stalls=}"
      stalls="1 $held_ms 0 $held_ms"
      ;;
    told) wait_told=1 ;;
    *) echo "song_in_level: unknown option $option" >&2; exit 64 ;;
  esac
done
here="$(dirname "${BASH_SOURCE[0]}")"

for tool in Xvfb xdotool import convert python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "song_in_level: $tool is not installed" >&2; exit 77; }
done

source "$here/display.sh"
source "$here/screen.sh"

fail() { vsm_screen_failed song_in_level "$*"; }

export VSM_FRAME_TIMES="$work/frame-times"
game_sound=""
[ -n "$stalls" ] && game_sound="$work/sound.wav"
vsm_start_game_on_own_display song_in_level "$game" "$resources" "$work"
# The helpers that watch the song are ended with the script (vsm_kill_own_display); the one that
# stops the display never leaves it stopped.
staller=""
teller=""
mkdir -p "$work/shots"
keep_pointer_moving

# The player's own level and song, as a player puts them in the game's folder.
user="$work/home/vessamoor"
mkdir -p "$user/custom-levels" "$user/custom-art"
sed 's|Song="[^"]*"|Song="own-song.ogg"|' "$level" >"$user/custom-levels/zz-own.tsc"
cp "$song" "$user/custom-art/own-song.ogg"

level_list() { is_night 400 250 && is_gold 152 400; }
in_game() { is_sky 760 40; }
# The pause menu's dark panel over the board, at two corners where the level shows meadow and wood.
paused() { in_game && is_night 260 380 && is_night 540 380; }
playing() { in_game && ! paused; }

# A moment, in microseconds since the game's process started (to the kernel's 10 ms tick), as the
# helpers tell theirs. The game's swaps are timed from a moment a little later, once its libraries
# are loaded (VSM_FRAME_TIMES): a stretch counted by them is shifted by that, not shortened.
since_game_start() {
  local up ticks
  read -r up _ </proc/uptime
  ticks="$(sed 's/.*) //' "/proc/$game_pid/stat" | cut -d ' ' -f 20)"
  awk -v up="$up" -v ticks="$ticks" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%d", (up - ticks / hz) * 1e6 }'
}

# start_helper <variable> <log> <command...>: starts a helper that makes its log once it watches the
# song, before the song can be opened: Python's start, which a loaded machine stretches to seconds.
# It may also end at once, refusing what it was given. Its pid goes in the variable at once, so that
# the script ends it whatever happens.
start_helper() {
  local variable="$1" log="$2" pid
  shift 2
  vsm_start "$variable" "$@"
  pid="${!variable}"
  watching() { [ -e "$log" ] || vsm_gone "$pid"; }
  vsm_wait_until 120 watching || fail "$(basename "$2") did not start watching the song within 120 s"
  if [ ! -e "$log" ]; then
    wait "$pid"
    local status=$?
    printf -v "$variable" %s ""
    fail "$(basename "$2") ended (status $status) before it watched the song"
  fi
}

name_first_player Mira
# Quick play, then Endless: the two labels share one spot.
click_until 400 349 quick_menu 4 20
click_until 400 349 level_list 4 20
sleep 1
# The list starts at its first level; the one before it is its last, the custom level.
click 460 510
sleep 1.5
shot "$work/shots/level-list.png"
start_helper teller "$work/told" python3 "$here/song_told.py" "$user/custom-art/own-song.ogg" \
  "$work/game.log" "$game_pid" "$work/told"
if [ -n "$stalls" ]; then
  # shellcheck disable=SC2086 # the planned stops are four words
  start_helper staller "$work/stalls" python3 "$here/stall_display.py" "$user/custom-art/own-song.ogg" \
    "$game_sound" "$xvfb_pid" "$game_pid" "$VSM_FRAME_TIMES" "$work/stalls" $stalls ${held_ms:+Escape}
fi
click_until 280 310 in_game 3 30
sleep 2

if [ -n "$held_ms" ]; then
  # Each Escape is sent by the helper, which stops the display as the game takes it: the pause
  # menu's first frame, then the level's first frame after it, are held.
  kill -USR1 "$staller"
  wait_for 60 paused || fail "Escape did not open the pause menu within 60 s"
  shot "$work/shots/paused.png"
  sleep 1
  kill -USR1 "$staller"
  wait_for 60 playing || fail "Escape did not close the pause menu within 60 s"
fi

# The pointer sweeps over the board, as a hand moving the held piece does: every move is a frame
# to draw. The frames presented over the sweep are counted once the game has ended, from their
# times.
sweep_from="$(since_game_start)"
start=$SECONDS
x=300
while [ $((SECONDS - start)) -lt "$sweep" ]; do
  xdotool mousemove "$x" 300 2>/dev/null
  x=$((x >= 560 ? 300 : x + 20))
  sleep 0.05
done
moved=$((SECONDS - start))
sweep_to="$(since_game_start)"
shot "$work/shots/playing.png"

if [ -n "$staller" ] && [ -z "$recording" ]; then
  # Every stop is made within a few seconds of the level's start; the last ones may still be under
  # way on a loaded machine.
  read -r stops _ <<<"$stalls"
  [ -n "$held_ms" ] && stops=3
  all_stops() { [ "$(grep -c '^stall ' "$work/stalls")" -ge "$stops" ]; }
  vsm_wait_until 10 all_stops || fail "the display was still being stopped after the sweep"
  vsm_stop "$staller" || fail "the display was not stopped as asked"
  staller=""
fi
if [ -n "$wait_told" ]; then
  told() { grep -q '^told ' "$work/told"; }
  vsm_wait_until 60 told || fail "the game printed no line about the song within 60 s after the sweep"
fi

peak="$(sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB/\1/p' "/proc/$game_pid/status")"
if [ -n "$staller" ]; then
  # A recording without stops: looked at until the close request.
  vsm_stop "$staller" || fail "the recording was not watched as asked"
  staller=""
fi

# The close request, timed to the game's end.
[ -n "$game_sound" ] && stat -c %s "$game_sound" >"$work/sound-at-close"
# What a player and a new start see of the end: the window gone from the screen, the user folder's
# lock free, then the process gone; each looked at every 10 ms from the request on.
window_gone() { [ -z "$(xdotool search --pid "$game_pid" 2>/dev/null)" ]; }
lock_free() { flock -n "$user/.lock" true 2>/dev/null; }
window_at=""
lock_at=""
asked="$(date +%s%N)"
kill -TERM "$game_pid"
until game_gone; do
  [ -n "$window_at" ] || ! window_gone || window_at="$(date +%s%N)"
  [ -n "$lock_at" ] || ! lock_free || lock_at="$(date +%s%N)"
  [ $(($(date +%s%N) - asked)) -lt 30000000000 ] || fail "the game still ran 30 s after it was asked to close"
  sleep 0.01
done
ended="$(date +%s%N)"
window_at="${window_at:-$ended}"
lock_at="${lock_at:-$ended}"
vsm_keep_exit_status "$work"
status="$(cat "$work/status")"
# The teller ends once it has read the game's last words.
vsm_wait_until 10 vsm_gone "$teller" || fail "song_told.py still ran 10 s after the game ended"
wait "$teller"
teller=""
frames="$(awk -v from="$sweep_from" -v to="$sweep_to" '$1 >= from && $1 < to { n++ } END { print n + 0 }' \
  "$VSM_FRAME_TIMES")"
echo "frames $frames seconds $moved close_ms $(((ended - asked) / 1000000)) status $status peak_kb ${peak:-0}" \
  "window_ms $(((window_at - asked) / 1000000)) lock_ms $(((lock_at - asked) / 1000000))" >"$work/result"
exit 0
