# aside.sh: a build made aside at the lowest priority while other work runs. Sourced by
# scripts/test, and by the test of these functions (tests/scripts). The caller names the file the
# build's output goes to in aside_log; aside holds the pid of the build's leader while the script
# holds the build.
#
# The next build is made while a test pass runs, at the lowest priority: the tests wait on
# displays and on the game's own clock and leave part of the cores idle, which the build takes and
# nothing more. Once the script waits for it, a build still running is stopped and the same command
# is run again in the foreground at the script's own priority: ninja ends its jobs on SIGTERM,
# removes what they half wrote and redoes nothing that was finished. Giving the running build the
# script's priority instead would need CAP_SYS_NICE or an RLIMIT_NICE most users lack, and beside
# other work a build at 19 gets a hundredth of a core.
#
# The script signals only a build it still holds, never a pid it once had: once reaped, a pid goes
# to any new process. The build runs in a process group of its own (in the script's session, so
# that its priority counts against the tests) led by a subshell that does not end before the
# script has said it is done with it, and the kernel gives no new process a number that is still
# a process's pid or process group. So "kill -- -<leader>" reaches the build's own group and
# nothing else, whatever ran since it started.

aside=""
aside_command=()
aside_from=""
aside_to=""
aside_status=""
aside_stopped=""
# How many seconds aside_stop gives the build to end on SIGTERM before it kills the build's group.
aside_grace=10

# build_aside <command>... starts it at nice 19 with its output in aside_log. Returns 0; the
# command's failure is end_aside's to tell.
build_aside() {
  aside_command=("$@")
  set -m
  coproc aside_leader { aside_lead "$@"; }
  set +m
  aside="$aside_leader_PID"
  # bash closes these once it has reaped the leader, which happens only after the script let it go.
  aside_from="${aside_leader[0]}"
  aside_to="${aside_leader[1]}"
}

# aside_lead <command>... is the leader: it runs the command at nice 19, writes its status once no
# process of the build is left, and ends on the script's answer, or at the script's end (bash
# keeps a coprocess's pipes out of every other process the script starts).
aside_lead() {
  local log status=143 term=""
  set +e
  # Caught, not ignored, while the build runs: an ignored signal would be ignored by ninja too.
  trap 'term=1' TERM
  # cmake ends on SIGTERM at once while its ninja still ends the jobs and removes what they half
  # wrote; a rerun begun then would race it. The build is over once no process of it holds its log
  # open: a lock taken on the log's open file is released then, and not before.
  exec {log}>"$aside_log"
  flock "$log"
  # The leader stays at the script's priority, so that the script never waits on a process at 19
  # for the status and the answer. The shell's word on a build ended by SIGTERM is left out.
  if [ -z "$term" ]; then
    {
      (renice --priority 19 -p "$BASHPID" >/dev/null && "$@") </dev/null >&"$log" 2>&1 {log}>&-
    } 2>/dev/null
    status=$?
  fi
  trap '' TERM
  exec {log}>&-
  flock "$aside_log" true
  echo "$status"
  read -r _
}

# end_aside waits for the build: one still running is stopped and run again in the foreground,
# where its output goes straight to the script's. Shows the build's output and ends the script
# with status 1 when it failed.
end_aside() {
  aside_end ""
  cat "$aside_log"
  if [ -n "$aside_stopped" ] && [ "$aside_status" != 0 ]; then
    echo "== the build above was stopped; it goes on here at the script's priority"
    aside_status=0
    "${aside_command[@]}" </dev/null || aside_status=$?
  fi
  [ "$aside_status" = 0 ] || { echo "== the build above failed (status $aside_status)"; exit 1; }
}

# aside_stop ends the build, if the script still holds one, as the script's end does: SIGTERM, and
# SIGKILL to the build's group when it has not ended aside_grace seconds later. Returns 0.
aside_stop() {
  aside_end "$aside_grace"
}

# aside_end <grace> lets the build go. One whose status has not come yet is sent SIGTERM (ninja
# passes it to each job's process group) and, given a grace in seconds, SIGKILL once it has passed.
# Sets aside_status (empty when there was none) and aside_stopped (1 when it was signalled).
# Returns 0.
aside_end() {
  local limit=() read=0
  aside_status=""
  aside_stopped=""
  [ -n "$aside" ] || return 0
  [ -z "$1" ] || limit=(-t "$1")
  # Nothing to read and no end of the pipe: the leader lives, so its group is still the build's.
  if ! read -r -t 0 -u "$aside_from" 2>/dev/null; then
    kill -TERM -- "-$aside" 2>/dev/null || true
    # A stopped process takes the signal once it goes on.
    kill -CONT -- "-$aside" 2>/dev/null || true
    aside_stopped=1
  fi
  read -r "${limit[@]}" -u "$aside_from" aside_status 2>/dev/null || read=$?
  if [ "$read" = 0 ]; then
    # The leader ends on this line: after it, its pid may be anyone's.
    echo >&"$aside_to"
  elif [ "$read" -gt 128 ]; then
    # The grace has passed, and the leader still waits for the line above.
    kill -KILL -- "-$aside" 2>/dev/null || true
  fi
  wait "$aside" 2>/dev/null || true
  aside=""
}
