# aside.sh: work held in a process group of the script's own: a build made aside at the lowest
# priority while other work runs, and a command the script waits for (a whole test pass). Sourced
# by scripts/test, and by the test of these functions (tests/scripts). The caller names the file
# the build's output goes to in aside_log; aside holds the pid of the group's leader while the
# script holds the group.
#
# The next build is made while a test pass runs, at the lowest priority: the tests wait on
# displays and on the game's own clock and leave part of the cores idle, which the build takes and
# nothing more. Once the script waits for it, a build still running is stopped and the same command
# is run again in the foreground at the script's own priority: ninja ends its jobs on SIGTERM,
# removes what they half wrote and redoes nothing that was finished. Giving the running build the
# script's priority instead would need CAP_SYS_NICE or an RLIMIT_NICE most users lack, and beside
# other work a build at 19 gets a hundredth of a core.
#
# Nothing here signals a process by a number it once had: once reaped, a pid goes to any new
# process. The work runs in a process group of its own (in the script's session, so that its
# priority counts against the tests) led by a subshell, the leader, beside which runs a watcher:
# the one process that sends the group a signal, and only as "its own group" (kill 0), which
# reaches that group and nothing else however long ago it started. The script asks the watcher
# through the leader's pipe: "stop" (SIGTERM), "kill" (SIGKILL). At the script's end, however it
# comes (SIGKILL included), the pipe closes and the watcher ends the group itself: SIGTERM, and
# SIGKILL once the leader has not ended within aside_grace seconds. bash keeps a coprocess's pipes
# out of every other process the script starts, so nothing else holds them open.

aside=""
aside_command=()
aside_from=""
aside_to=""
aside_status=""
aside_stopped=""
aside_vanished=""
aside_held=""
aside_logged=""
# How many seconds the build is given to end on SIGTERM before its group is killed, and a process
# of the build that holds its output after the build is over, before the script goes on.
aside_grace=10

# build_aside <command>... starts it at nice 19 with its output, standard error included, in
# aside_log. Returns 0; the command's failure is end_aside's to tell.
build_aside() {
  aside_command=("$@")
  aside_start 19 "$aside_log" "$@"
}

# run_held <command>... runs it in a held group at the script's priority, its output the
# script's, and returns its status once it and every process it left in its group have ended (the
# leftovers are sent SIGTERM). A signal the script takes while it waits runs the script's trap at
# once (a read is cut short by it, a command in the foreground is not).
run_held() {
  aside_command=("$@")
  aside_start "" "" "$@"
  aside_end "" wait
  [ -n "$aside_status" ] || return 1
  return "$aside_status"
}

# aside_start <nice or ""> <log or ""> <command>...: the group's leader started as a coprocess
# under set -m, so that it leads a process group of its own.
aside_start() {
  aside_logged="$2"
  exec {aside_out}>&1 {aside_err}>&2
  set -m
  coproc aside_leader { aside_lead "$@"; }
  set +m
  exec {aside_out}>&- {aside_err}>&-
  aside="$aside_leader_PID"
  # bash closes these once it has reaped the leader: after the script let it go, or as soon as
  # it ended otherwise (killed from outside). aside_end looks at aside_leader_PID first.
  aside_from="${aside_leader[0]}"
  aside_to="${aside_leader[1]}"
}

# aside_watch <leader>: the watcher (see above), the one reader of the script's pipe. TERM is
# ignored: it is sent to the group. On "done" it ends, and the leader with it.
aside_watch() {
  local leader="$1" line i
  trap '' TERM
  while read -r line; do
    case "$line" in
      stop)
        kill -TERM 0
        # A stopped process takes the signal once it goes on.
        kill -CONT 0
        ;;
      kill) kill -KILL 0 ;;
      done) return 0 ;;
    esac
  done
  # The script is gone and never let the group go.
  kill -TERM 0
  kill -CONT 0
  # Only a look, in /proc: an ended leader may wait there uncollected (its parent, the script, is
  # gone), and once collected its number may be anyone's, and then the grace runs out in full.
  for ((i = 0; i < aside_grace * 10; i++)); do
    IFS= read -r line 2>/dev/null <"/proc/$leader/stat" || break
    [[ "${line##*) }" != [ZX]* ]] || break
    sleep 0.1
  done
  kill -KILL 0
}

# aside_others <leader> <watcher>: true while a process other than these two and the watcher's
# own sleeps is in the leader's group, found in /proc, where a process shows its parent and group.
aside_others() {
  local stat line fields
  for stat in /proc/[0-9]*/stat; do
    IFS= read -r line 2>/dev/null <"$stat" || continue
    # The name in parentheses may hold spaces and parentheses of its own.
    read -r -a fields <<<"${line##*) }"
    [ "${fields[2]}" = "$1" ] && [ "${fields[1]}" != "$2" ] || continue
    [ "${stat#/proc/}" = "$1/stat" ] || [ "${stat#/proc/}" = "$2/stat" ] || return 0
  done
  return 1
}

# aside_lead <nice or ""> <log or ""> <command>... is the leader: it runs the command, at that nice
# with its output in the log when given, ends what the command left in the group (SIGTERM; the
# script's SIGKILL when anything is left aside_grace seconds later), and writes "<status> <held>
# <left>" (held 1 when a process of the build still held the log aside_grace seconds after it was
# over, left 1 when a process of the group outlived the SIGTERM by as long).
# It ends with the watcher: on the script's "done", or at the script's end.
aside_lead() {
  local at="$1" name="$2" status=143 term="" log watcher held=0 left=0 i me
  shift 2
  set +e
  # Caught, not ignored, while the command runs: the leader must live on to tell the status, and an
  # ignored SIGTERM is handed on ignored to every program the command starts, so that one that sets
  # no handler of its own (a shell, a compiler; ninja sets one) would outlive a stop. The command's
  # processes take the watcher's SIGTERM, as the leader does.
  trap 'term=1' TERM
  # Expanded here: a command started with & expands its words in its own process.
  me="$BASHPID"
  aside_watch "$me" <&0 >/dev/null 2>&1 {aside_out}>&- {aside_err}>&- &
  watcher=$!
  exec </dev/null
  if [ -n "$name" ]; then
    # cmake ends on SIGTERM at once while its ninja still ends the jobs and removes what they half
    # wrote; a rerun begun then would race it. The build is over once no process of it holds its
    # log open: a lock taken on the log's open file is released then, and not before.
    exec {log}>"$name"
    flock "$log"
  else
    exec {log}>&"$aside_out"
  fi
  # The leader stays at the script's priority, so that the script never waits on a process at 19
  # for the status and the answer. The shell's word on a command ended by a signal is left out.
  if [ -z "$term" ]; then
    if [ -n "$name" ]; then
      {
        (renice --priority "$at" -p "$BASHPID" >/dev/null && "$@") >&"$log" 2>&1 \
          {log}>&- {aside_out}>&- {aside_err}>&-
      } 2>/dev/null
    else
      "$@" >&"$log" 2>&"$aside_err" {log}>&- {aside_out}>&- {aside_err}>&-
    fi
    status=$?
  fi
  trap '' TERM
  exec {log}>&-
  if aside_others "$BASHPID" "$watcher"; then
    kill -TERM 0 2>/dev/null
    for ((i = 0; i < aside_grace * 10; i++)); do
      aside_others "$BASHPID" "$watcher" || break
      sleep 0.1
    done
    ! aside_others "$BASHPID" "$watcher" || left=1
  fi
  [ -z "$name" ] || flock -w "$aside_grace" "$name" true || held=1
  # Refused only when the script is gone (with SIGPIPE ignored, as some starters leave it): the
  # watcher then ends the group once the leader has ended.
  { echo "$status $held $left"; } 2>/dev/null || return 0
  wait "$watcher"
}

# aside_say <line>: the line to the leader's pipe; false when nothing reads it any longer.
aside_say() {
  local said=0
  # Caught, so that a pipe with no reader fails the write rather than ending the script; a
  # program started later gets SIGPIPE's default back at its exec.
  trap : PIPE
  { echo "$1" >&"$aside_to"; } 2>/dev/null || said=1
  trap - PIPE
  return "$said"
}

# end_aside waits for the build: one still running is stopped and run again in the foreground,
# where its output goes straight to the script's, as is one whose leader was killed from outside.
# Shows the build's output and ends the script with status 1 when it failed, or with the signal's
# status when the run in the foreground was ended by one.
end_aside() {
  aside_end ""
  cat "$aside_log"
  [ "$aside_held" != 1 ] ||
    echo "== a process of the build still held its output $aside_grace s after the build; going on"
  if [ -n "$aside_vanished" ]; then
    echo "== the build's leader was ended from outside; the build goes on here at the script's priority"
    aside_status=1
  elif [ -n "$aside_stopped" ] && [ "$aside_status" != 0 ]; then
    echo "== the build above was stopped; it goes on here at the script's priority"
  fi
  if [ "$aside_status" != 0 ] && { [ -n "$aside_stopped" ] || [ -n "$aside_vanished" ]; }; then
    aside_rerun
  fi
  [ "$aside_status" = 0 ] || { echo "== the build above failed (status $aside_status)"; exit 1; }
}

# aside_rerun runs the build in the foreground, setting aside_status. A close signal the script
# takes meanwhile (^C reaches ninja too, which ends with its own status 2) ends the script with
# 128 and its number once the build has ended, told as an interruption; the script's own traps
# come back after it.
aside_rerun() {
  local saved taken=""
  saved="$(trap -p HUP INT TERM)"
  trap 'taken=HUP' HUP
  trap 'taken=INT' INT
  trap 'taken=TERM' TERM
  aside_status=0
  "${aside_command[@]}" </dev/null || aside_status=$?
  trap - HUP INT TERM
  eval "$saved"
  if [ -n "$taken" ]; then
    echo "== the build above was interrupted (SIG$taken)"
    exit "$((128 + $(kill -l "$taken")))"
  fi
}

# aside_stop ends the group, if the script still holds one, as the script's end does: SIGTERM, and
# SIGKILL to the group when it has not ended aside_grace seconds later. Returns 0.
aside_stop() {
  aside_end "$aside_grace"
}

# aside_traps <words>: the script's end runs aside_stop and then the words, however it comes; a
# close signal (SIGHUP, SIGINT, SIGTERM) ends the script at once with 128 and the signal's number,
# in a read it waits in (run_held) or as soon as the command in the foreground has ended.
aside_traps() {
  # shellcheck disable=SC2064 # the words are the caller's, taken as they are now
  trap "aside_stop; $1" EXIT
  trap 'exit 129' HUP
  trap 'exit 130' INT
  trap 'exit 143' TERM
}

# aside_end <grace> [wait] lets the group go. Without "wait", one whose status has not come yet is
# asked to stop (SIGTERM) and, given a grace in seconds, killed once it has passed. Sets
# aside_status (empty when none came), aside_stopped (1 when it was asked to stop), aside_held
# (1 when a process of it still held its log) and aside_vanished (1 when its leader was ended from
# outside: bash reaped it, or it ended before telling its status). Returns 0.
aside_end() {
  local limit=() read=0 line="" left=""
  aside_status=""
  aside_stopped=""
  aside_held=""
  aside_vanished=""
  [ -n "$aside" ] || return 0
  [ -z "$1" ] || limit=(-t "$1")
  if [ -z "${aside_leader_PID:-}" ]; then
    aside_vanished=1
  else
    # Nothing to read yet: the command still runs.
    if [ "${2:-}" != wait ] && ! read -r -t 0 -u "$aside_from" 2>/dev/null; then
      aside_say stop && aside_stopped=1
    fi
    read -r "${limit[@]}" -u "$aside_from" line 2>/dev/null || read=$?
    if [ "$read" = 0 ]; then
      read -r aside_status aside_held left <<<"$line"
      # The leader ends on "done"; what outlived its SIGTERM ends with it.
      if [ "$left" = 1 ]; then aside_say kill || true; else aside_say done || true; fi
    elif [ "$read" -gt 128 ] && [ -n "${aside_leader_PID:-}" ]; then
      # The grace has passed, and the command still runs.
      aside_say kill || true
    else
      aside_vanished=1
      # Ended before it told the status, and bash has not yet closed its pipe: the watcher, if it
      # lives, ends the group now.
      aside_say stop || true
    fi
  fi
  # A group whose leader was ended from outside is ended by its watcher once bash has closed the
  # pipe; a build goes on here only once its processes have let its log go.
  if [ -n "$aside_vanished" ] && [ -n "$aside_logged" ]; then
    flock -w "$aside_grace" "$aside_logged" true 2>/dev/null || aside_held=1
  fi
  wait "$aside" 2>/dev/null || true
  aside=""
}
