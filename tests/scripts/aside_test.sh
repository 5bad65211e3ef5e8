#!/usr/bin/env bash
# scripts/aside.sh's functions, as scripts/test calls them, around a small ninja build whose jobs
# record their own nice (aside_job.py). ninja starts every job in a process group of its own. One
# case a call:
#   priority    build_aside starts the build at nice 19; end_aside, called while two jobs run and
#               two wait for them, has every job completed at the test's own nice, from its start
#               to its end: the test waits on no job at 19. It shows the build's output, then one
#               line and the output of what goes on in the foreground, and nothing else.
#   unraised    the same as a user who may not raise a priority (no CAP_SYS_NICE, RLIMIT_NICE 0):
#               as root, nobody; as another user, that user.
#   stale-end   a build that ended before the script waited for it, its pid ($! after build_aside)
#   stale-fail  then given, if the kernel lets it go, to a stand-in: a process in a session of its
#               own, at nice 10, with a child, started in a pid namespace of the test's own with
#               ns_last_pid set. end_aside, or aside_stop from an EXIT trap after a failure, leaves
#               the stand-in and its child alive at their nice, whichever pid the stand-in got.
#   stop        aside_stop, as scripts/test's end calls it while two jobs run, ends every process of
#               the build and returns: a job that ignores SIGTERM in the build's own process group
#               (ninja's console pool) included, by SIGKILL once the grace has passed. (One that
#               ignores it in a group of its own is out of reach: only /proc would name it.)
#   killed      a script killed by SIGKILL after its build ended, beside processes it started that
#               still run, leaves no process of build_aside's behind.
#   stale-after end_aside, then its leader's old number given to a stand-in, then the exit trap's
#               aside_stop: the stand-in and its child are left alive at their nice.
#   vanished    the leader killed from outside mid-build, or its whole group once the build is
#               over, its number then given to a stand-in: end_aside leaves the stand-in alone,
#               says so in one line and runs the build again in the foreground.
#   held        a build step that leaves a process holding the build's output (a compiler server):
#               the build's status comes within the grace (here 1 s), and end_aside then says so
#               in one line and goes on.
#   logged      a build that records its nice (its first run's) and fails with a line on its error
#               stream: it ran at nice 19, the line reached the log, and end_aside ends with 1.
#   interrupted ^C (SIGINT to the script's group) during the foreground run, with and without
#               scripts/test's traps: told as an interruption, with status 130.
# Every wait is a bound of sleeps, and a job at 19 waits for the test's nice for up to 30 s slept:
# an end_aside that waited for it at 19 would see it complete there.
#
# Usage: aside_test.sh <case>, with VSM_SOURCE_DIR the source tree.
# Exit status: 0 passed, 1 failed (the reason on standard error), 77 when the case cannot be run
# here (ninja or python3 missing, the test already at nice 19, no account or pid namespace to run
# the case in).
set -euo pipefail

case_name="$1"
own="$(nice)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
# A copy of the scripts another user can reach, when the case is run again as one (see unraised).
reachable=""
# Every process of a build carries this in its environment, so that one that outlived the build,
# whoever its parent is by then, is found.
mark="VSM_ASIDE_TEST=$$.$RANDOM"
source "$here/marks.sh"

told=""
fail() {
  echo "aside_test $case_name: $*" >&2
  told=1
  exit 1
}
skip() {
  echo "aside_test $case_name: $*" >&2
  told=1
  exit 77
}

# The test's own output, for clean_up: an exit from within a call whose output goes to a file
# runs the trap with that output.
exec {test_out}>&1 {test_err}>&2
clean_up() {
  local status=$?
  exec >&"$test_out" 2>&"$test_err"
  # A build that outlived a failed case is killed, within a bounded number of looks.
  kill_marked
  if [ "$status" != 0 ] && [ -z "$told" ]; then
    echo "aside_test $case_name: ended with status $status before its checks, in a function of" \
      "scripts/aside.sh (a failed build, or set -e as in scripts/test)" >&2
  fi
  if [ "$status" != 0 ] && [ -s "$work/shown" ]; then
    echo "aside_test $case_name: scripts/aside.sh's functions showed:" >&2
    cat "$work/shown" >&2
  fi
  rm -rf "$work"
  [ -z "$reachable" ] || rm -rf "$reachable"
}
trap clean_up EXIT

command -v ninja >/dev/null 2>&1 || skip "ninja is not installed"
command -v python3 >/dev/null 2>&1 || skip "python3 is not installed"
# The interpreter itself: a wrapper in front of it (a version manager's) takes seconds to start at
# nice 19 on a busy machine.
python="$(python3 -c 'import sys; print(sys.executable)')"
[ "$own" -lt 19 ] || skip "the test runs at nice $own, where a build made aside runs anyway"

# again <reason to skip> <prefix>...: this case run once more under the prefix, its status this
# one's; skipped with the reason when the prefix cannot run a command here.
again() {
  local why="$1" status=0
  shift
  "$@" true >/dev/null 2>&1 || skip "$why ($*)"
  VSM_ASIDE_AGAIN=1 "$@" bash "${self:-${BASH_SOURCE[0]}}" "$case_name" || status=$?
  told=1
  exit "$status"
}

# build_ninja <bound> <name>:<kind>[:after|:console]...: writes the build of those jobs; a job
# marked after starts only once every job not so marked has ended, one marked console runs in
# ninja's console pool, in ninja's own process group.
build_ninja() {
  local bound="$1" job name kind how first=()
  shift
  {
    # The job is the process ninja started and waits for, as a compiler is: a shell between them
    # would end on SIGTERM at once and leave the job to end after ninja.
    echo "rule job"
    echo "  command = exec $python $here/aside_job.py \$kind \$name $own $bound"
    for job in "$@"; do
      IFS=: read -r name kind how <<<"$job"
      [ "$how" = after ] || first+=("$name.after")
    done
    for job in "$@"; do
      IFS=: read -r name kind how <<<"$job"
      if [ "$how" = after ]; then
        echo "build $name.after: job || ${first[*]}"
      else
        echo "build $name.after: job"
      fi
      echo "  kind = $kind"
      echo "  name = $name"
      [ "$how" != console ] || echo "  pool = console"
    done
  } >"$work/build.ninja"
}

# quick_build writes a build of one step, which makes the file built.
quick_build() {
  printf 'rule touch\n  command = touch $out\nbuild built: touch\n' >"$work/build.ninja"
}

# Waits until the named jobs have started, up to three minutes slept: they start at nice 19.
wait_started() {
  local name i
  for name in "$@"; do
    for ((i = 0; i < 1800; i++)); do
      [ ! -e "$work/$name.started" ] || continue 2
      sleep 0.1
    done
    fail "job $name did not start within three minutes (the build's output: $(cat "$aside_log"))"
  done
}

# nice_of <pid>: the process's nice; fails when it has ended (a zombie has ended).
nice_of() {
  local line fields
  IFS= read -r line 2>/dev/null <"/proc/$1/stat" || return 1
  # The name in parentheses may hold spaces and parentheses of its own.
  read -r -a fields <<<"${line##*) }"
  [[ "${fields[0]}" != [ZX] ]] || return 1
  echo "${fields[16]}"
}

source "$VSM_SOURCE_DIR/scripts/aside.sh"
aside_log="$work/aside.log"

# The jobs of the priority cases: two that run when end_aside is called, two that start after.
jobs=(1:process 2:thread 3:process:after 4:thread:after)

# The build is a function, as scripts/test's are: the shell that runs it ends on SIGTERM at once,
# while ninja below it still waits for its jobs to end.
ninja_build() {
  env "$mark" ninja -C "$work" -j 2
}

priority_case() {
  local job name kind before after runs size rest
  build_ninja 1500 "${jobs[@]}"
  build_aside ninja_build
  wait_started 1 2
  touch "$work/calling"
  end_aside >"$work/shown" 2>&1
  for job in "${jobs[@]}"; do
    IFS=: read -r name kind _ <<<"$job"
    before="$(cat "$work/$name.before" 2>/dev/null)" || fail "job $name ($kind) did not run"
    after="$(cat "$work/$name.after" 2>/dev/null)" || fail "job $name ($kind) did not complete"
    [ "$before" = "$own" ] && [ "$after" = "$own" ] ||
      fail "job $name ($kind) completed at nice $after from a start at $before, not at the" \
        "test's $own throughout: end_aside waited for it at the lowest priority"
    runs="$(tr '\n' ' ' <"$work/$name.log")"
    [[ " $runs" != *" started started "* ]] ||
      fail "job $name ($kind) was run again before its stopped run had ended (its runs: $runs)"
  done
  size="$(stat -c %s "$aside_log")"
  head -c "$size" "$work/shown" | cmp -s - "$aside_log" ||
    fail "end_aside did not begin with the build's whole output, which went on after it was" \
      "shown: $(cat "$aside_log")"
  rest="$(tail -c "+$((size + 1))" "$work/shown")"
  [[ "$rest" == "== "* ]] || fail "end_aside did not say in a line of its own that it went on"
  rest="$(sed 1d <<<"$rest" | grep -v -E '^(ninja: |\[[0-9]+/[0-9]+\] )' || true)"
  [ -z "$rest" ] || fail "end_aside showed more than the builds' output and its line: $rest"
}

# stale_case <end|fail>: the build, a stand-in given its pid if the kernel lets it go, and end_aside
# or a failure under an EXIT trap that calls aside_stop, as in scripts/test.
stale_case() {
  local held standin child pid niced="$((own + 10 > 19 ? 19 : own + 10))" status=0 now
  quick_build
  set +e
  (
    set -euo pipefail
    trap aside_stop EXIT
    build_aside ninja -C "$work"
    held=$!
    echo "$held" >"$work/held"
    wait_for "$work/built"
    # The process that ran ninja ends right after it: given time to end and to be collected, its
    # number is free, unless something holds it.
    for ((i = 0; i < 30; i++)); do
      kill -0 "$held" 2>/dev/null || break
      sleep 0.1
    done
    # Started from a subshell of its own, the stand-in is no child of this script's.
    (
      echo "$((held - 1))" >/proc/sys/kernel/ns_last_pid
      setsid nice -n 10 sh -c 'sleep 300 & echo "$$ $!" >"$1.tmp" && mv "$1.tmp" "$1"; wait' _ \
        "$work/standin" </dev/null >/dev/null 2>&1 &
    )
    wait_for "$work/standin"
    if [ "$1" = end ]; then end_aside; else false; fi
  ) >"$work/shown" 2>&1
  status=$?
  set -e
  held="$(cat "$work/held")"
  [ -s "$work/standin" ] || fail "the case ended with status $status before the stand-in started"
  read -r standin child <"$work/standin"
  if [ "$standin" = "$held" ]; then
    echo "the stand-in was given the build's pid, $held"
  else
    echo "the stand-in was given pid $standin: the build's, $held, was still held"
  fi
  if [ "$1" = end ]; then
    [ "$status" = 0 ] || fail "end_aside ended the script with status $status"
  else
    [ "$status" = 1 ] || fail "the script's end after its failure gave status $status, not 1"
  fi
  for pid in "$standin" "$child"; do
    now="$(nice_of "$pid")" ||
      fail "the stand-in's process $pid ended (the build had pid $held; its end: $1)"
    [ "$now" = "$niced" ] ||
      fail "the stand-in's process $pid went from nice $niced to $now (the build had pid $held;" \
        "its end: $1)"
  done
}

# standin_at <number>: a stand-in given the number, if the kernel lets it go (see stale_case),
# started from a subshell of its own so that it is no child of the script's.
standin_at() {
  (
    echo "$(($1 - 1))" >/proc/sys/kernel/ns_last_pid
    setsid nice -n 10 sh -c 'sleep 300 & echo "$$ $!" >"$1.tmp" && mv "$1.tmp" "$1"; wait' _ \
      "$work/standin" </dev/null >/dev/null 2>&1 &
  )
  wait_for "$work/standin"
}

# standin_alive <held> <how>: the stand-in and its child are alive at nice 10 past the test's.
standin_alive() {
  local standin child pid now niced="$((own + 10 > 19 ? 19 : own + 10))"
  read -r standin child <"$work/standin"
  if [ "$standin" = "$1" ]; then
    echo "the stand-in was given the leader's pid, $1"
  else
    echo "the stand-in was given pid $standin: the leader's, $1, was still held"
  fi
  for pid in "$standin" "$child"; do
    now="$(nice_of "$pid")" || fail "the stand-in's process $pid ended (the leader had pid $1; $2)"
    [ "$now" = "$niced" ] ||
      fail "the stand-in's process $pid went from nice $niced to $now (the leader had pid $1; $2)"
  done
}

# gone <pid>: true once the process has ended and been collected, within ten seconds slept.
gone() {
  local i
  for ((i = 0; i < 100; i++)); do
    [ -e "/proc/$1" ] || return 0
    sleep 0.1
  done
  return 1
}

# in_namespace: runs this case again in a pid namespace of its own, where it may choose pids.
in_namespace() {
  if [ "${VSM_ASIDE_AGAIN:-}" != 1 ]; then
    ns=(unshare --pid --fork --mount-proc)
    [ "$(id -u)" = 0 ] || ns=(unshare --user --map-root-user "${ns[@]}")
    again "could not make a pid namespace" "${ns[@]}"
  fi
  { echo 300 >/proc/sys/kernel/ns_last_pid; } 2>/dev/null ||
    skip "cannot choose the next pid in this pid namespace (ns_last_pid)"
}

# slow_build <seconds>: one step that marks each run of it (run.<n>), sleeps and makes its output.
slow_build() {
  {
    echo "rule slow"
    echo "  command = n=\$\$(ls $work | grep -c '^run\\.'); touch $work/run.\$\$((n + 1)); sleep $1; touch \$out"
    echo "build built: slow"
  } >"$work/build.ninja"
}

case "$case_name" in
  stale-after)
    in_namespace
    quick_build
    set +e
    (
      set -euo pipefail
      trap aside_stop EXIT
      build_aside ninja -C "$work"
      echo "$!" >"$work/held"
      wait_for "$work/built"
      end_aside
      gone "$(cat "$work/held")" || fail "the leader outlived end_aside by ten seconds slept"
      standin_at "$(cat "$work/held")"
    ) >"$work/shown" 2>&1
    status=$?
    set -e
    [ "$status" = 0 ] || fail "the script ended with status $status"
    standin_alive "$(cat "$work/held")" "end_aside, then the exit trap"
    ;;
  vanished)
    in_namespace
    # Its leader alone killed while the build runs; the whole group killed once the build is over,
    # so that its number is free for the stand-in.
    for killed in leader group; do
      rm -f "$work"/run.* "$work/built" "$work/standin" "$work/shown"
      if [ "$killed" = leader ]; then slow_build 2; else slow_build 0; fi
      set +e
      (
        set -euo pipefail
        trap aside_stop EXIT
        build_aside ninja -C "$work"
        held=$!
        echo "$held" >"$work/held"
        if [ "$killed" = leader ]; then
          wait_for "$work/run.1"
          # As a user's kill or the OOM killer would; bash collects it.
          kill -KILL "$held"
        else
          wait_for "$work/built"
          for ((i = 0; i < 50; i++)); do
            [ "$(ls "$work" | grep -c '^run\.')" = 1 ] || break
            sleep 0.1
          done
          kill -KILL -- "-$held"
        fi
        gone "$held" || fail "the killed leader was not collected within ten seconds slept"
        standin_at "$held"
        rm -f "$work/built"
        end_aside
      ) >"$work/shown" 2>&1
      status=$?
      set -e
      [ "$status" = 0 ] || fail "end_aside ended the script with status $status (the $killed killed)"
      standin_alive "$(cat "$work/held")" "the $killed killed, then end_aside"
      grep -q "^== the build's leader was ended from outside" "$work/shown" ||
        fail "end_aside did not say that the build's leader was ended from outside (the $killed killed)"
      [ -e "$work/built" ] || fail "the build was not run again in the foreground (the $killed killed)"
    done
    ;;
  held)
    aside_grace=1
    # A server in a session of its own, out of reach of the group's signals, started with the
    # build's output, as a configure step's compiler server would be. The step ends only once the
    # server is in its session: until then the group's SIGTERM to what the build left reaches it.
    serving_build() {
      (env "$mark" setsid bash -c 'touch "$1"; exec sleep 60' _ "$work/serving" &)
      wait_for "$work/serving"
    }
    # In a subshell of its own, which the test waits for by a bound of sleeps. end_aside is called
    # once the build has told its status, as after a build that ended long before: called while the
    # step is still ending, it would stop the build and run it again in the foreground.
    (
      build_aside serving_build
      for ((i = 0; i < 100; i++)); do
        ! read -r -t 0 -u "$aside_from" 2>/dev/null || break
        sleep 0.1
      done
      end_aside
    ) >"$work/shown" 2>&1 &
    ending=$!
    for ((i = 0; i < 100; i++)); do
      kill -0 "$ending" 2>/dev/null || break
      sleep 0.1
    done
    ! kill -0 "$ending" 2>/dev/null ||
      fail "the build's status and end_aside took more than ten seconds slept, a process holding" \
        "the build's output"
    wait "$ending" || fail "end_aside ended with status $?"
    grep -q "^== a process of the build still held its output" "$work/shown" ||
      fail "end_aside did not say that a process of the build held its output"
    ;;
  logged)
    # Straight from the build, as a configure step's errors come: ninja would pass a step's on
    # through its standard output.
    erring_build() {
      echo the-build-said-this >&2
      nice >>"$work/nice"
      touch "$work/niced"
      return 3
    }
    set +e
    (
      build_aside erring_build
      wait_for "$work/niced"
      end_aside
    ) >"$work/shown" 2>&1
    status=$?
    set -e
    # Its first run: a run in the foreground may follow.
    [ "$(head -n 1 "$work/nice")" = 19 ] ||
      fail "the build made aside ran at nice $(head -n 1 "$work/nice"), not 19"
    grep -q the-build-said-this "$aside_log" || fail "the build's error stream did not reach its log"
    [ "$status" = 1 ] || fail "end_aside after a failed build gave status $status, not 1"
    ;;
  interrupted)
    for traps in "" aside_traps; do
      rm -f "$work"/run.* "$work/built" "$work/shown"
      slow_build 30
      {
        echo "set -euo pipefail"
        echo "source '$VSM_SOURCE_DIR/scripts/aside.sh'"
        echo "aside_log='$work/aside.log'"
        echo "trap aside_stop EXIT"
        [ -z "$traps" ] || echo "aside_traps :"
        echo "build_aside env $mark ninja -C '$work'"
        echo "while [ ! -e '$work/run.1' ]; do sleep 0.1; done"
        echo "end_aside"
      } >"$work/driver.sh"
      # A job of a shell without job control is started with SIGINT ignored; a terminal's is not.
      setsid env --default-signal=INT bash "$work/driver.sh" >"$work/shown" 2>&1 </dev/null &
      driver=$!
      wait_for "$work/run.2"
      kill -INT -- "-$driver"
      status=0
      wait "$driver" || status=$?
      [ "$status" = 130 ] && grep -q "^== the build above was interrupted (SIGINT)" "$work/shown" ||
        fail "^C during the foreground run${traps:+ under $traps} gave status $status and:" \
          "$(grep '^==' "$work/shown" || echo nothing)"
    done
    ;;
  priority)
    priority_case
    ;;
  unraised)
    if [ "${VSM_ASIDE_AGAIN:-}" != 1 ]; then
      as=(prlimit --nice=0)
      if [ "$(id -u)" = 0 ]; then
        as+=(setpriv --reuid=65534 --regid=65534 --clear-groups)
        # nobody must reach the scripts: the tree may lie under a folder only its owner may enter
        # (a clone in a mktemp -d folder, say).
        reachable="$(mktemp -d "${TMPDIR:-/tmp}/vsm-aside.XXXXXX")"
        mkdir "$reachable/scripts" "$reachable/tests" "$reachable/tests/scripts"
        cp "$VSM_SOURCE_DIR/scripts/aside.sh" "$reachable/scripts/"
        cp "$here/aside_test.sh" "$here/aside_job.py" "$here/marks.sh" "$reachable/tests/scripts/"
        chmod -R a+rX "$reachable"
        self="$reachable/tests/scripts/aside_test.sh"
        export VSM_SOURCE_DIR="$reachable"
        cd "$reachable"
        "${as[@]}" test -r "$self" ||
          skip "nobody cannot reach $reachable (set TMPDIR to a folder others may enter)"
      fi
      again "could not run as a user who may not raise a priority" "${as[@]}"
    fi
    ! sh -c 'renice --priority 19 -p $$ && renice --priority "$1" -p $$' _ "$own" >/dev/null 2>&1 ||
      skip "could not become a user who may not raise a priority"
    priority_case
    ;;
  stale-end | stale-fail)
    if [ "${VSM_ASIDE_AGAIN:-}" != 1 ]; then
      ns=(unshare --pid --fork --mount-proc)
      [ "$(id -u)" = 0 ] || ns=(unshare --user --map-root-user "${ns[@]}")
      again "could not make a pid namespace" "${ns[@]}"
    fi
    { echo 300 >/proc/sys/kernel/ns_last_pid; } 2>/dev/null ||
      skip "cannot choose the next pid in this pid namespace (ns_last_pid)"
    stale_case "${case_name#stale-}"
    ;;
  stop)
    aside_grace=1
    build_ninja 3000 1:process 2:ignoring:console
    build_aside env "$mark" ninja -C "$work" -j 2
    wait_started 1 2
    touch "$work/calling"
    aside_stop
    # A job in a group of its own ends on the SIGTERM ninja passed on, maybe after ninja itself.
    for ((i = 0; i < 100; i++)); do
      left="$(marked)"
      [ -n "$left" ] || break
      sleep 0.1
    done
    [ -z "$left" ] || fail "these processes of the build outlived aside_stop by ten seconds" \
      "slept: ${left//$'\n'/, }"
    [ -z "$(jobs -pr)" ] || fail "aside_stop left a process of build_aside's running"
    # Not by its output, which ninja removes as half written.
    ! grep -qx completed "$work/2.log" ||
      fail "the job that ignores SIGTERM ran to its end: aside_stop waited for it"
    ;;
  killed)
    quick_build
    # The shell's own word on the SIGKILL is left out; what the script says goes to shown.
    set +e
    {
      (
        set -euo pipefail
        exec >"$work/shown" 2>&1
        build_aside ninja -C "$work"
        echo "$!" >"$work/started"
        wait_for "$work/built"
        # A program and a subshell of the script's, which outlive it.
        env "$mark" sleep 120 &
        (
          env "$mark" sleep 120
          :
        ) &
        kill -KILL "$BASHPID"
      )
    } 2>/dev/null
    set -e
    started="$(cat "$work/started")"
    for ((i = 0; i < 100; i++)); do
      nice_of "$started" >/dev/null || break
      sleep 0.1
    done
    ! nice_of "$started" >/dev/null ||
      fail "process $started, started by build_aside, outlived the script killed by SIGKILL by" \
        "ten seconds slept"
    ;;
  *)
    fail "no such case"
    ;;
esac
