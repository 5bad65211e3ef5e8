# Shared by the scripts that run the real game on a virtual X display (tests/xvfb and bench):
# a display of its own, starting a process with a desktop's signals and stopping it whatever it does
# with SIGTERM, and waiting for the game's readiness line. Source it; it sets no options of its own.

# What the game prints once, when its title's first frame is on the screen (TITLE_READY_LINE).
VSM_READY_LINE="vessamoor: title ready"

# How long the game may take to show its title: about 5 s here, many times that under the
# sanitizers on a machine loaded by other builds and tests.
VSM_TITLE_SECONDS=300

# Every wait below is bounded by the clock (bash's SECONDS), never by a count of turns: on a
# loaded machine one turn (a screenshot, an X request) can take seconds.

# vsm_wait_until <seconds> <command> [args...]: runs the command every tenth of a second until it
# succeeds, then returns 0; returns 1 when the seconds have passed first.
vsm_wait_until() {
  local end=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.1
  done
}

# vsm_gone <pid>: the process has ended.
vsm_gone() { ! kill -0 "$1" 2>/dev/null; }

# vsm_windows_named <name>: the display's top-level windows whose name is <name>, one a line. Each
# is asked its name: a message box's name is UTF-8, which xdotool's name search does not read.
vsm_windows_named() {
  local w
  for w in $(xdotool search --maxdepth 1 --classname '' 2>/dev/null); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && echo "$w"
  done
  return 0
}

# vsm_answer_box <window>: answers a message box as a player at the keyboard does, by Return sent
# to the box's own window, which takes it for its default button; no point on the screen is
# guessed, so the box's size and font do not matter. A box not ready for keys yet takes no
# harm: the caller sends it again while the box is there.
vsm_answer_box() {
  xdotool key --window "$1" Return 2>/dev/null
}

# vsm_start_display <work folder> [WxH] [log file]: starts Xvfb on a free display number (Xvfb
# picks it and writes it to a pipe, so no lock-file scan), sets xvfb_pid and exports DISPLAY.
# The screen is 800x600 unless told: exactly the game's size, so full screen maps the picture
# 1:1 and pointer coordinates are the game's own. Returns 1 when Xvfb did not start in 30 s.
# The server never resets, as a desktop's never does: by default it resets whenever its last
# client leaves, and the scripts' xdotool and import clients come and go while the game opens its
# display; a reset then closes the game's connection before it is set up, and the game finds no
# display (a few starts in a thousand on a loaded machine).
vsm_start_display() {
  local work="$1" size="${2:-800x600}" log="${3:-/dev/null}"
  exec 3>"$work/display"
  vsm_keep=3 vsm_start xvfb_pid Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp -noreset >"$log" 2>&1
  exec 3>&-
  vsm_wait_until 30 test -s "$work/display" || return 1
  export DISPLAY=":$(head -n 1 "$work/display")"
}

# vsm_start <variable> <command> [args...]: starts the command in the background as a desktop starts
# programs, and puts its pid in the variable: every signal at its default and none blocked, and no
# descriptor open but 0, 1 and 2 (and those named in vsm_keep, a list of numbers).
# What started the script is handed on to what it starts (under nohup SIGHUP comes ignored, in a
# shell's background job SIGINT and SIGQUIT, and a shell or launcher that blocks SIGTERM leaves it
# blocked), and a process that never hears the SIGTERM the script sends it would hold up the
# script's verdict. coreutils' env --default-signal unblocks each signal it resets. So are the
# descriptors a test runner or CI service leaves open: each takes a number the game would have
# had, and a game started with a low limit on open files would find fewer free than it does from
# a desktop. Its input is the caller's, as its outputs are: bash gives a command started in the
# background with job control off /dev/null for input, unless the command redirects its own, so a
# here-document or a descriptor the caller closed would never reach it.
vsm_start() {
  local variable="$1"
  shift
  (
    vsm_only_standard_descriptors ${vsm_keep:-}
    exec env --default-signal "$@"
  ) <&0 &
  printf -v "$variable" %s "$!"
}

# vsm_only_standard_descriptors [number...]: closes every descriptor of this shell above 2 but those
# named. For a subshell that then becomes another program.
vsm_only_standard_descriptors() {
  local path fd keep=" $* "
  for path in /proc/"$BASHPID"/fd/*; do
    fd="${path##*/}"
    [ "$fd" -gt 2 ] 2>/dev/null || continue
    case "$keep" in *" $fd "*) continue ;; esac
    eval "exec $fd>&-" 2>/dev/null
  done
}

# vsm_stop <pid>...: ends processes the script started and waits for them: each is sent SIGTERM
# (and SIGCONT, should it be stopped), and whichever still runs 3 s later SIGKILL. The game takes
# SIGTERM as a close request, which a screen may not act on at once (and a game that lost its
# display may never finish), and a process started with it blocked or ignored never hears it: the
# wait is bounded all the same. Returns the exit status of the last one named (0 when none is).
vsm_stop() {
  local pid status=0 end=$((SECONDS + 3))
  for pid in "$@"; do
    kill -TERM "$pid" 2>/dev/null && kill -CONT "$pid" 2>/dev/null
  done
  for pid in "$@"; do
    vsm_wait_until $((end > SECONDS ? end - SECONDS : 0)) vsm_gone "$pid" || kill -KILL "$pid" 2>/dev/null
  done
  for pid in "$@"; do
    wait "$pid" 2>/dev/null
    status=$?
  done
  return "$status"
}

# vsm_wait_ready <game log> <pid> <seconds> [poll]: waits until the game has printed its readiness
# line, looking every <poll> seconds (0.1 unless told; a benchmark that times the start looks more
# often). Returns 1 when the game ended first, 2 when the seconds ran out.
vsm_wait_ready() {
  local log="$1" pid="$2" end=$((SECONDS + $3)) poll="${4:-0.1}"
  until grep -qsxF "$VSM_READY_LINE" "$log"; do
    kill -0 "$pid" 2>/dev/null || return 1
    [ "$SECONDS" -lt "$end" ] || return 2
    sleep "$poll"
  done
}

# vsm_own_display <script name> <work folder> [WxH]: for the scripts that run the game on a display
# of its own. Makes <work>/home the per-user folder (the work folder emptied first), starts a
# display (800x600 unless told), and kills it and the game ($game_pid) when the script ends.
# Exits the script with 3 when Xvfb did not start.
vsm_own_display() {
  local name="$1" work="$2" size="${3:-800x600}"
  rm -rf "$work"
  mkdir -p "$work/home"
  xvfb_pid=""
  game_pid=""
  trap 'vsm_kill_own_display' EXIT
  trap 'exit 1' TERM INT HUP
  vsm_start_display "$work" "$size" "$work/xvfb.log" || { echo "$name: Xvfb did not start" >&2; exit 3; }
}

# vsm_start_game <game> <resources> <work folder>: starts the game on the display ($DISPLAY), with
# <work>/home as its per-user folder, and sets game_pid. Its output goes to <work>/game.log, or,
# when the sourcing script sets game_output=gone, to a pipe whose reader has ended, as for a game
# started as `vessamoor 2>&1 | true`. Its sound goes nowhere, unless the sourcing script names a
# file in game_sound: then what the game plays is written there as it would be heard (OpenAL
# Soft's wave writer, in real time from its own mixer thread: 16-bit stereo at 44.1 kHz). A library
# the sourcing script names in game_preload is preloaded into the game alone (LD_PRELOAD). The game
# gets every signal at its default and none blocked, as a desktop starts it, whatever started the
# script (vsm_start): the game rightly keeps a signal it was started with ignored, so a signal the
# script sends would go unheard. Signals the sourcing script names in game_blocked_signals (as env's
# --block-signal takes them: TERM,INT,HUP) are then blocked, as a launcher that forgot the mask it
# waited for signals in starts the game.
vsm_start_game() {
  local game="$1" resources="$2" work="$3"
  local extra=(ALSOFT_DRIVERS=null)
  if [ -n "${game_sound:-}" ]; then
    printf '[general]\ndrivers = wave\nsample-type = int16\nchannels = stereo\nfrequency = 44100\n[wave]\nfile = %s\n' \
      "$game_sound" >"$work/alsoft.conf"
    extra=(ALSOFT_DRIVERS=wave "ALSOFT_CONF=$work/alsoft.conf")
  fi
  # A sanitized game wants its runtime first among the libraries it starts with.
  [ -z "${game_preload:-}" ] ||
    extra+=("LD_PRELOAD=$game_preload" "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
  local blocking=()
  [ -z "${game_blocked_signals:-}" ] || blocking=(env "--block-signal=$game_blocked_signals")
  if [ "${game_output:-}" = gone ]; then
    vsm_start game_pid XDG_DATA_HOME="$work/home" VSM_RESOURCES="$resources" SDL_VIDEODRIVER=x11 "${extra[@]}" \
      "${blocking[@]}" "$game" > >(true) 2>&1
  else
    vsm_start game_pid XDG_DATA_HOME="$work/home" VSM_RESOURCES="$resources" SDL_VIDEODRIVER=x11 "${extra[@]}" \
      "${blocking[@]}" "$game" >"$work/game.log" 2>&1
  fi
}

# vsm_start_game_on_own_display <script name> <game> <resources> <work folder> [WxH]: for the
# scripts that take the game's display or window away. A display of its own (vsm_own_display),
# the game started on it (vsm_start_game, output in <work>/game.log), and the wait for its title:
# sets xvfb_pid and game_pid. Exits the script with 3 when Xvfb did not start and 2 when the game
# never reported its title up.
vsm_start_game_on_own_display() {
  local name="$1" game="$2" resources="$3" work="$4" size="${5:-800x600}"
  vsm_own_display "$name" "$work" "$size"
  vsm_start_game "$game" "$resources" "$work"
  if ! vsm_wait_ready "$work/game.log" "$game_pid" "$VSM_TITLE_SECONDS"; then
    vsm_game_failed "$name" "$work" "the game did not report its title up"
    exit 2
  fi
}

# What the loops that answer the game's message box saw, for vsm_box_report: when a window of the
# game's name first showed (bash's SECONDS), the colours in the last screenshot taken while one
# showed, and the Returns sent to it, the last at answered_at; and every window of the game's name
# vsm_box_turn looked at (box_windows, each once): a box may show and be answered in one turn,
# unseen by a look taken before it.
box_shown_at=""
box_windows=""
box_colours=0
box_answers=0
answered_at=-10

# vsm_box_drawn <work folder>: a message box has drawn its text: a screenshot of the display
# (left in <work>/look.png) holds more than its two colours (the empty screen's and the box's ground).
vsm_box_drawn() {
  box_colours=0
  import -window root "$1/look.png" 2>/dev/null || return 1
  box_colours="$(convert "$1/look.png" -format '%k' info: 2>/dev/null)"
  [ "${box_colours:-0}" -ge 3 ]
}

# vsm_answer_box_in_turn <window>: answers the box (vsm_answer_box) at most every two seconds, timed
# by answered_at: a box not ready for keys yet takes none, and one that took the key closes.
vsm_answer_box_in_turn() {
  [ $((SECONDS - answered_at)) -ge 2 ] || return 0
  vsm_answer_box "$1"
  answered_at=$SECONDS
  box_answers=$((box_answers + 1))
}

# vsm_box_turn <work folder> [geometry file]: one look at the display for the message box the game
# shows in place of its window (a top-level window of its name). The first screenshot that shows
# the box's text is kept as <work>/box.png, and the box's geometry written to the file when one is
# named (xdotool's --shell form); from then on the box is answered (vsm_answer_box_in_turn). It is
# never answered before: it could take the key and close unseen.
vsm_box_turn() {
  local w
  for w in $(vsm_windows_named Vessamoor); do
    [ -n "$box_shown_at" ] || box_shown_at=$SECONDS
    case " $box_windows " in *" $w "*) ;; *) box_windows="$box_windows $w" ;; esac
    if [ ! -e "$1/box.png" ]; then
      vsm_box_drawn "$1" || continue
      [ -z "${2:-}" ] || xdotool getwindowgeometry --shell "$w" >"$2" 2>/dev/null
      mv "$1/look.png" "$1/box.png"
    fi
    vsm_answer_box_in_turn "$w"
  done
}

# vsm_box_report <work folder> <game pid>: why the game's box went unanswered, from what vsm_box_turn
# saw, then the game's processes (the video library shows its box from a child process): their
# state and where they wait, and their threads' stacks where gdb can attach.
vsm_box_report() {
  local work="$1" pid="$2" p
  if [ -z "$box_shown_at" ]; then
    echo "no window of the game's name ever showed"
  elif [ "$box_answers" = 0 ]; then
    echo "its box showed $((SECONDS - box_shown_at)) s before but no screenshot showed its ground, text and" \
      "button: the last ($work/look.png) held $box_colours colours, not 3 or more (a box not drawn yet," \
      "or one larger than the screen, its button off it)"
  else
    echo "its box was sent Return $box_answers times, the last $((SECONDS - answered_at)) s before, and stayed"
  fi
  echo "the game's processes:"
  ps -o pid,ppid,stat,wchan:32,etime,args -p "$pid" --ppid "$pid" 2>&1
  command -v gdb >/dev/null 2>&1 || return 0
  for p in "$pid" $(ps -o pid= --ppid "$pid" 2>/dev/null); do
    echo "the stacks of process $p:"
    timeout --kill-after=5 60 gdb -p "$p" -batch -ex 'thread apply all bt' 2>/dev/null | grep -E '^(Thread|#)'
  done
}

# vsm_status_named <status>: an exit status as the shell tells it, the signal that ended the
# process named: "1", "141 (killed by SIGPIPE)".
vsm_status_named() {
  local signal
  if [ "$1" -gt 128 ] && signal="$(kill -l "$(($1 - 128))" 2>/dev/null)"; then
    echo "$1 (killed by SIG$signal)"
  else
    echo "$1"
  fi
}

# vsm_game_report <work folder> [log...]: how the game ended and the last lines it wrote: its exit
# status named (<work>/status, from vsm_keep_exit_status), or that it was still running, then the
# last 20 lines of each log that exists (<work>/game.log unless told).
vsm_game_report() {
  local work="$1" log
  shift
  [ "$#" -gt 0 ] || set -- "$work/game.log"
  if [ -s "$work/status" ]; then
    echo "the game's exit status: $(vsm_status_named "$(cat "$work/status")")"
  elif [ -n "${game_pid:-}" ] && ! vsm_gone "$game_pid"; then
    echo "the game was still running"
  else
    echo "the game's exit status was not kept"
  fi
  for log in "$@"; do
    [ -e "$log" ] || continue
    echo "the last lines of its output ($(basename "$log")):"
    tail -n 20 "$log"
  done
}

# vsm_keep_exit_status <work folder> [log...]: for when the game ($game_pid) has ended: its exit
# status goes to <work>/status, and how it ended to <work>/report (vsm_game_report, from the logs
# named); it is no longer the script's to kill. The test reads the report into its own failure
# message: the work folder goes when the test ends.
vsm_keep_exit_status() {
  local work="$1"
  shift
  wait "$game_pid"
  echo "$?" >"$work/status"
  game_pid=""
  vsm_game_report "$work" "$@" >"$work/report"
}

# vsm_game_failed <script name> <work folder> <reason> [log...]: a failure's message, on standard
# error and in <work>/report: the reason, then how the game ended and the last lines it wrote
# (vsm_game_report). The exit status of a game that has ended is kept first.
vsm_game_failed() {
  local name="$1" work="$2" reason="$3"
  shift 3
  if [ -n "${game_pid:-}" ] && vsm_gone "$game_pid"; then
    vsm_keep_exit_status "$work" "$@"
  fi
  {
    echo "$name: $reason"
    vsm_game_report "$work" "$@"
  } | tee "$work/report" >&2
}

# vsm_end_with_exit_save <script name> <work folder> <what ended it>: for when the game, its
# options document (<work>/home/vessamoor/data/options.tsc) removed, was just asked to end or had
# its window or display taken: waits up to 30 s for it to end, keeps its exit status
# (vsm_keep_exit_status), and ends the script: 0 when the options document was written again, 4
# when the game ended without it, 1 when the game was still running (it is then killed).
vsm_end_with_exit_save() {
  local name="$1" work="$2" what="$3"
  if vsm_wait_until 30 vsm_gone "$game_pid"; then
    vsm_keep_exit_status "$work"
    [ -s "$work/home/vessamoor/data/options.tsc" ] && exit 0
    vsm_game_failed "$name" "$work" "the game ended without its exit save after $what"
    exit 4
  fi
  vsm_game_failed "$name" "$work" "the game was still running 30 s after $what"
  exit 1
}

# vsm_kill_own_display: the game ($game_pid) killed, then every process the script still has, the
# display among them, stopped (vsm_stop).
vsm_kill_own_display() {
  [ -z "${game_pid:-}" ] || kill -KILL "$game_pid" 2>/dev/null
  # shellcheck disable=SC2046 # one pid a word
  vsm_stop $(jobs -p)
}
