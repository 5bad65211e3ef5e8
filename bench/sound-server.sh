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
# Usage: bench/sound-server.sh <executable> alsa|pulse hung|mute|late|killed
# The resources are VSM_RESOURCES when set, else those beside the executable. VSM_KEEP=<folder>
# keeps the run's folder (screenshots, logs, the recording) there.
set -uo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
exe="$1"
way="$2"
what="$3"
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
[ "$what" = late ] || start_server
env XDG_DATA_HOME="$work/home" VSM_RESOURCES="${VSM_RESOURCES:-$(dirname "$exe")/resources/}" \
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
