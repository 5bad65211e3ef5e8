#!/usr/bin/env bash
# The real game under Xvfb beside a PulseAudio daemon of its own (a private socket, a null output
# recorded through a pipe), reached through ALSA's PulseAudio plugin (ALSA's default device set to
# it) or OpenAL Soft's own PulseAudio backend, while the server misbehaves:
#
#   hung    the server runs as the game starts; it is killed (the game's device lost), started
#           again and stopped at once (SIGSTOP): it accepts connections and never answers.
#   mute    the same, with a socket in its place that accepts connections and never answers.
#   late    no server as the game starts ("no sound device"); it is started before the first level.
#   killed  the server runs as the game starts; it is killed and started again before the first
#           level (one "sound device lost", then sound back).
#
# Then two levels are begun, each a song's start (Quick play: Endless, then Time attack from the
# main menu), each played 6 s, and the game is asked to close (SIGTERM); with hung and mute the close
# is asked for 2 s after the second level's click, while its song's start looks for the device
# (the look asked for at the first level still waits too). Reports the longest time
# between two swaps from the first level's click on (VSM_FRAME_TIMES), the close's time, the lines
# the game printed about its device, and when sound was first heard after each level's click (the
# server's recording).
#
# The start and the end, each a case of its own:
#
#   start-stopped  the server is started and stopped (SIGSTOP) before the game starts: the time
#                  from the launch to the title (the game's readiness line; a screenshot of it is
#                  looked at), and the lines told; then the close (SIGTERM) and its time.
#   start-none     the same with no server at all, for the title's time without one.
#   end-stopped    the server runs; a player is named and the campaign's first level entered (its
#                  song through the server), the server is stopped and the game is closed 2 s later
#                  by <how>: close (WM_DELETE_WINDOW, as a desktop's close button) or term (SIGTERM).
#                  The close's time, the files the end wrote (the options document removed just
#                  before, so it must be written again), and a new start 2 s after the request:
#                  its title's time, or the "already running" box it showed instead (answered).
#   end-answered   the same with the server left running: the files a normal end writes.
#
# Usage: bench/sound-server.sh <executable> alsa|pulse hung|mute|late|killed|start-stopped|start-none
#        bench/sound-server.sh <executable> alsa|pulse end-stopped|end-answered close|term
# The resources are VSM_RESOURCES when set, else those beside the executable. VSM_KEEP=<folder>
# keeps the run's folder (screenshots, logs, the recording) there.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$1"
way="$2"
what="$3"
how="${4:-}"
for tool in Xvfb xdotool import convert pulseaudio python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "sound-server: $tool is not installed" >&2; exit 77; }
done
source "$root/tests/xvfb/display.sh"
source "$root/tests/xvfb/screen.sh"

top="$(mktemp -d)"
work="$top/run"
server_pid=""
fake_pid=""
reader_pid=""
end_helpers() {
  local pid
  for pid in $server_pid $fake_pid $reader_pid; do
    kill -CONT "$pid" 2>/dev/null
    kill -9 "$pid" 2>/dev/null
  done
}
vsm_own_display sound-server "$work"
trap 'end_helpers; vsm_kill_own_display; rm -rf "$top"' EXIT
mkdir -p "$work/shots" "$work/pulse"
socket="$work/pulse/native"
fail() {
  echo "sound-server: $*" >&2
  shot "$work/shots/failure.png"
  tail -n 20 "$work/game.log" >&2
  [ -n "${VSM_KEEP:-}" ] && cp -r "$work" "$VSM_KEEP"
  exit 1
}
now_us() { date +%s%6N; }

# Each server mixes to a pipe of its own, paced by the system clock and read into a file from its
# start: a byte of it is a moment.
servers=0
start_server() {
  servers=$((servers + 1))
  local n=$servers
  mkfifo "$work/sink-$n.fifo"
  cat >"$work/server-$n.pa" <<EOF
load-module module-pipe-sink file=$work/sink-$n.fifo sink_name=recorded format=s16le rate=44100 channels=2 use_system_clock_for_timing=yes
load-module module-native-protocol-unix socket=$socket auth-anonymous=1
set-default-sink recorded
EOF
  rm -f "$socket"
  cat "$work/sink-$n.fifo" >"$work/sink-$n.raw" &
  reader_pid="$reader_pid $!"
  now_us >"$work/sink-$n.began"
  env HOME="$work/pulse" PULSE_RUNTIME_PATH="$work/pulse/run" PULSE_STATE_PATH="$work/pulse/state" \
    pulseaudio --daemonize=no -n -F "$work/server-$n.pa" --exit-idle-time=-1 --use-pid-file=no \
    --log-target="file:$work/server-$n.log" -v >/dev/null 2>&1 &
  server_pid=$!
  vsm_wait_until 20 test -S "$socket" || fail "the server did not listen within 20 s"
}
kill_server() {
  kill -9 "$server_pid"
  wait "$server_pid" 2>/dev/null
  server_pid=""
}
# A socket that accepts connections and never answers.
fake_server() {
  rm -f "$socket"
  python3 -c '
import socket, sys, time
s = socket.socket(socket.AF_UNIX)
s.bind(sys.argv[1])
s.listen(64)
held = []
while True:
    c, _ = s.accept()
    held.append(c)
' "$socket" &
  fake_pid=$!
  vsm_wait_until 20 test -S "$socket" || fail "the fake server did not listen"
}

sound=(PULSE_SERVER="unix:$socket" ALSOFT_DRIVERS="$way")
if [ "$way" = alsa ]; then
  printf 'pcm.!default { type pulse }\nctl.!default { type pulse }\n' >"$work/asound.conf"
  sound+=(ALSA_CONFIG_PATH="$work/asound.conf")
fi
# Polls every 20 ms, for at most <seconds>, until <pid> has ended; false when it still runs.
wait_gone() {
  local end=$((SECONDS + $2))
  while kill -0 "$1" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.02
  done
}
# Starts the game (its output in <log>); sets game_pid and launched. Every signal starts at its
# default, as from a desktop, whatever started the script (vsm_start_game in display.sh).
start_game() {
  launched="$(now_us)"
  env --default-signal XDG_DATA_HOME="$work/home" VSM_RESOURCES="${VSM_RESOURCES:-$(dirname "$exe")/resources/}" \
    VSM_FRAME_TIMES="$1.frames" SDL_VIDEODRIVER=x11 "${sound[@]}" "$exe" >"$1" 2>&1 &
  game_pid=$!
}
# When the game's last frame was shown (µs, the clock of now_us): a line is written to its frame
# times as each swap ends.
last_frame_us() { python3 -c 'import os, sys; print(os.stat(sys.argv[1]).st_mtime_ns // 1000)' "$1.frames"; }
# Prints each file of the per-user folder with its time of writing (ns).
files_written() {
  python3 -c '
import os, sys
top = sys.argv[1]
for root, _, files in os.walk(top):
    for f in files:
        p = os.path.join(root, f)
        try:
            print(os.stat(p).st_mtime_ns, os.path.relpath(p, top))
        except OSError:
            pass' "$work/home/vessamoor" | sort -k2
}
told_count() { grep -c "^$1\$" "$2"; }
ms_since() { echo $((($(now_us) - $1) / 1000)); }

if [ "$what" = start-stopped ] || [ "$what" = start-none ]; then
  if [ "$what" = start-stopped ]; then
    start_server
    kill -STOP "$server_pid"
  fi
  start_game "$work/game.log"
  vsm_wait_ready "$work/game.log" "$game_pid" "$VSM_TITLE_SECONDS" 0.02 || fail "the game did not report its title up"
  title_ms="$(ms_since "$launched")"
  window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
  wait_for 60 name_prompt || fail "the title's name prompt did not show within 60 s of its readiness line"
  shot "$work/shots/title.png"
  asked="$(now_us)"
  kill -TERM "$game_pid"
  wait_gone "$game_pid" 60 || fail "the game still ran 60 s after it was asked to close"
  close_ms="$(ms_since "$asked")"
  wait "$game_pid"
  status=$?
  game_pid=""
  echo "$way/$what: title after $title_ms ms (the name prompt on the screen); \"no sound device\" told $(told_count "no sound device" "$work/game.log") time(s); close $close_ms ms, exit status $status"
  [ -n "${VSM_KEEP:-}" ] && cp -r "$work" "$VSM_KEEP"
  exit 0
fi

if [ "$what" = end-stopped ] || [ "$what" = end-answered ]; then
  case "$how" in close | term) ;; *) fail "say close or term, not '$how'" ;; esac
  start_server
  start_game "$work/game.log"
  vsm_wait_ready "$work/game.log" "$game_pid" "$VSM_TITLE_SECONDS" || fail "the game did not report its title up"
  window="$(xdotool search --name '^Vessamoor$' 2>/dev/null | head -n 1)"
  [ -n "$window" ] || fail "no game window found"
  keep_pointer_moving
  name_first_player Bench
  enter_first_level
  sleep 3
  shot "$work/shots/level.png"
  [ "$what" = end-stopped ] && kill -STOP "$server_pid"
  sleep 2
  rm -f "$work/home/vessamoor/data/options.tsc"
  files_written >"$work/files-before"
  first_pid="$game_pid"
  first_window="$window"
  # The close request's moment is when the display has it: the helper that sends it takes a while
  # to start on a loaded machine.
  if [ "$how" = close ]; then
    python3 "$root/tests/xvfb/window_request.py" close "$window" || fail "the close request failed"
    asked="$(now_us)"
  else
    asked="$(now_us)"
    kill -TERM "$game_pid"
  fi
  # The moment the game ends, noted beside whatever the script does meanwhile.
  (
    while kill -0 "$first_pid" 2>/dev/null; do sleep 0.02; done
    now_us >"$work/first-gone"
  ) &
  # A player starts the game again 2 s after closing it, as one whose window is gone (or not) does.
  while [ "$(now_us)" -lt $((asked + 2000000)) ]; do sleep 0.02; done
  start_game "$work/game-2.log"
  second_pid="$game_pid"
  second=""
  end=$((SECONDS + 120))
  while [ -z "$second" ] && [ "$SECONDS" -lt "$end" ]; do
    if grep -qsxF "$VSM_READY_LINE" "$work/game-2.log"; then
      second="title after $(ms_since "$launched") ms"
    elif ! kill -0 "$second_pid" 2>/dev/null; then
      second="ended without its title"
    else
      # The "already running" box comes before the game's window: any other window of that name.
      for w in $(vsm_windows_named Vessamoor); do
        if [ "$w" != "$first_window" ]; then
          sleep 1
          import -window "$w" "$work/shots/second-box.png" 2>/dev/null
          vsm_answer_box "$w"
        fi
      done
    fi
    sleep 0.02
  done
  [ -n "$second" ] || second="neither its title nor an end within 120 s"
  gone_ms="over 60 s"
  vsm_wait_until 60 test -s "$work/first-gone" && gone_ms="$((($(cat "$work/first-gone") - asked) / 1000))"
  wait "$first_pid"
  status=$?
  files_written >"$work/files-after"
  window=""
  kill -0 "$second_pid" 2>/dev/null && shot "$work/shots/second.png"
  kill -TERM "$second_pid" 2>/dev/null
  wait_gone "$second_pid" 60 || kill -9 "$second_pid"
  game_pid=""
  echo "$way/$what by $how: exit $gone_ms ms after the request (its last frame $((($(last_frame_us "$work/game.log") - asked) / 1000)) ms after it), status $status; the next start: $second"
  python3 - "$work/files-before" "$work/files-after" <<'PY'
import sys
before = dict(l.split(" ", 1)[::-1] for l in open(sys.argv[1]).read().split("\n") if l)
after = dict(l.split(" ", 1)[::-1] for l in open(sys.argv[2]).read().split("\n") if l)
written = [f for f, t in sorted(after.items()) if before.get(f) != t]
print("  written by the end: " + (", ".join(written) if written else "nothing"))
PY
  for f in game.log game-2.log; do
    grep -E "sound device|already running" "$work/$f" | sed "s/^/  $f: /"
  done
  [ -n "${VSM_KEEP:-}" ] && cp -r "$work" "$VSM_KEEP"
  exit 0
fi

[ "$what" = late ] || start_server
env --default-signal XDG_DATA_HOME="$work/home" VSM_RESOURCES="${VSM_RESOURCES:-$(dirname "$exe")/resources/}" \
  VSM_FRAME_TIMES="$work/frame-times" SDL_VIDEODRIVER=x11 "${sound[@]}" "$exe" >"$work/game.log" 2>&1 &
game_pid=$!
vsm_wait_ready "$work/game.log" "$game_pid" "$VSM_TITLE_SECONDS" || fail "the game did not report its title up"
keep_pointer_moving
name_first_player Bench
sleep 2

told() { grep -q "^$1\$" "$work/game.log"; }
case "$what" in
  hung | mute | killed)
    kill_server
    vsm_wait_until 30 told "sound device lost" || fail "the loss was not told within 30 s"
    case "$what" in
      hung) start_server; kill -STOP "$server_pid" ;;
      mute) fake_server ;;
      killed) start_server ;;
    esac
    ;;
  late) start_server ;;
  *) fail "say hung, mute, late or killed, not $what" ;;
esac
sleep 1

is_wood() { local r g b; read -r r g b < <(pixel "$1" "$2") && [ "$r" -lt 120 ] && [ "$g" -lt "$r" ] && [ $((r - b)) -ge 40 ]; }
level_list() { is_night 400 250 && is_gold 152 400; }
on_board() { is_wood 105 209 && is_gold 100 517; }
paused() { is_gold 238 300 && ! is_night 400 250; }
sub_menu() { menu_scroll && ! is_gold 100 537; }
level_or_question() { level_list || sub_menu; }
# Each screen is given 70 s after its click: the game before the thread stops for 30 s at every
# song's start while the server does not answer (the main menu's too), and a click repeated meanwhile
# would be taken late, on the screen after.
level() {
  local n="$1" label="$2"
  click_until 400 349 sub_menu 2 70
  sleep 1
  click_until 400 "$label" level_or_question 2 70
  sleep 1
  # A game of that kind saved is asked about first: a new game.
  level_list || click_until 400 332 level_list 2 70
  sleep 1
  now_us >"$work/level-$n"
  if [ "$n" = 2 ] && { [ "$what" = hung ] || [ "$what" = mute ]; }; then
    # The close is asked for 2 s after the click, while the level's song looks for the device.
    click 280 310
    sleep 2
    shot "$work/shots/level-$n.png"
    return
  fi
  click_until 280 310 on_board 2 70
  sleep 6
  shot "$work/shots/level-$n.png"
}
level 1 349
xdotool key Escape
wait_for 70 paused || { xdotool key Escape; wait_for 70 paused || fail "no pause menu"; }
sleep 0.5
click_until 400 360 main_menu 2 70
sleep 1
level 2 303

asked="$(now_us)"
kill -TERM "$game_pid"
vsm_wait_until 60 game_gone || fail "the game still ran 60 s after it was asked to close"
ended="$(now_us)"
wait "$game_pid"
status=$?
game_pid=""
sleep 0.5
end_helpers

first="$(cat "$work/level-1")"
WAY="$way/$what" python3 - "$work" "$first" "$asked" "$ended" "$status" <<'EOF' | tee "$work/report"
import glob, os, struct, sys
work, first, asked, ended, status = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5]
swaps = [int(l) for l in open(os.path.join(work, "frame-times")) if l.strip()]
# The swaps count from the game's own start: its last one is taken as the close request's moment.
shift = asked - swaps[-1] if swaps else 0
from_click = [s for s in swaps if s + shift >= first]
gaps = [b - a for a, b in zip(from_click, from_click[1:])]
print("%s: longest frame from the first level's click on %.0f ms (%d frames); close %.0f ms, exit status %s" % (
    os.environ["WAY"], max(gaps) / 1000 if gaps else -1, len(from_click), (ended - asked) / 1000, status))
for line in open(os.path.join(work, "game.log")):
    if "sound device" in line:
        print("  told: " + line.strip())
loud = []
for raw in sorted(glob.glob(os.path.join(work, "sink-*.raw"))):
    began = int(open(raw[:-4] + ".began").read())
    data = open(raw, "rb").read()
    window = 44100 // 20 * 4
    for at in range(0, len(data) - window, window):
        samples = struct.unpack("<%dh" % (window // 2), data[at:at + window])
        if max(abs(v) for v in samples[::2]) > 1000:
            loud.append(began + at // 4 * 1000000 // 44100)
loud.sort()
for n in (1, 2):
    mark = int(open(os.path.join(work, "level-%d" % n)).read())
    after = [t for t in loud if t >= mark]
    print("  level %d: first sound %s after its click" % (
        n, "%.1f s" % ((after[0] - mark) / 1e6) if after else "never"))
EOF
[ -n "${VSM_KEEP:-}" ] && cp -r "$work" "$VSM_KEEP"
exit 0
