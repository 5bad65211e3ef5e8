#!/usr/bin/env bash
# scripts/aside.sh's functions, as scripts/test calls them, around a small ninja build whose jobs
# record their own nice. ninja starts every job in a process group of its own. One case a call:
#   priority  build_aside starts the build at nice 19; end_aside, called while two jobs run and two
#             wait for them, gives every job the test's own nice: each records 19 or the test's nice
#             as it starts (19 if it runs when end_aside is called) and the test's nice as it ends,
#             a job whose waiting is done by a second thread of its process included. end_aside
#             shows the build's output and nothing else.
#   unraised  the same as a user who may not raise a priority (no CAP_SYS_NICE, RLIMIT_NICE 0):
#             every job stays at 19, and end_aside shows the build's output alone and succeeds.
#   stop      aside_stop, as scripts/test's end calls it while two jobs run, ends every process of
#             the build and returns, a job that ignores SIGTERM included.
# A job waits, once the test has begun its call, until its nice is the test's, so that the jobs
# running at the call still run when they are given their priority; up to a bound of its own sleeps,
# which a busy machine stretches for a job at 19 more than for the test that gives the priority.
#
# Usage: aside_test.sh <case>, with VSM_SOURCE_DIR the source tree.
# Exit status: 0 passed, 1 failed (the reason on standard error), 77 when the case cannot be run
# here (ninja or python3 missing, the test already at nice 19, a user who may not raise a priority).
set -euo pipefail

case_name="$1"
own="$(nice)"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
work="$(mktemp -d)"
# Every process of a build carries this in its environment, so that one that outlived the build,
# whoever its parent is by then, is found.
mark="VSM_ASIDE_TEST=$$.$RANDOM"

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

# The processes that carry the mark and have not ended, one "<pid> <name>" a line. One grep reads
# them all: on a busy machine each process started can take a tenth of a second.
marked() {
  local environ pid comm
  for environ in $(grep -lzxF -- "$mark" /proc/[0-9]*/environ 2>/dev/null); do
    pid="${environ#/proc/}"
    pid="${pid%/environ}"
    IFS= read -r comm 2>/dev/null <"/proc/$pid/comm" || continue
    echo "$pid $comm"
  done
}

clean_up() {
  local status=$? pid
  # A build that outlived a failed case is killed, within a bounded number of looks.
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -n "$(marked)" ] || break
    for pid in $(marked | cut -d' ' -f1); do kill -KILL "$pid" 2>/dev/null || true; done
    sleep 0.2
  done
  if [ "$status" != 0 ] && [ -z "$told" ]; then
    echo "aside_test $case_name: ended with status $status before its checks, in a function of" \
      "scripts/aside.sh (set -e, as in scripts/test)" >&2
  fi
  if [ "$status" != 0 ] && [ -s "$work/shown" ]; then
    echo "aside_test $case_name: end_aside showed:" >&2
    cat "$work/shown" >&2
  fi
  rm -rf "$work"
}
trap clean_up EXIT

command -v ninja >/dev/null 2>&1 || skip "ninja is not installed"
command -v python3 >/dev/null 2>&1 || skip "python3 is not installed"
[ "$own" -lt 19 ] || skip "the test runs at nice $own, where a build made aside runs anyway"

# Whether this user may give a process at nice 19 the test's own nice again.
may_raise() {
  sh -c 'renice --priority 19 -p $$ && renice --priority "$1" -p $$' _ "$own" >/dev/null 2>&1
}

# build_ninja <bound> <name>:<kind>[:after]...: writes the build of those jobs; a job marked after
# starts only once every job not so marked has ended.
build_ninja() {
  local bound="$1" job name kind first=()
  shift
  {
    echo "rule job"
    echo "  command = python3 $here/aside_job.py \$kind \$name $own $bound"
    for job in "$@"; do
      IFS=: read -r name kind _ <<<"$job"
      [[ "$job" == *:after ]] || first+=("$name.after")
    done
    for job in "$@"; do
      IFS=: read -r name kind _ <<<"$job"
      if [[ "$job" == *:after ]]; then
        echo "build $name.after: job || ${first[*]}"
      else
        echo "build $name.after: job"
      fi
      echo "  kind = $kind"
      echo "  name = $name"
    done
  } >"$work/build.ninja"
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

source "$VSM_SOURCE_DIR/scripts/aside.sh"
aside_log="$work/aside.log"

# The jobs of the priority cases: two that run when end_aside is called, two that start after.
jobs=(1:process 2:thread 3:process:after 4:thread:after)

# priority_case <bound> <end nice>: the build, end_aside while the first jobs run, and each job's
# nice as it started and ended.
priority_case() {
  local bound="$1" end="$2" job name kind before after start
  build_ninja "$bound" "${jobs[@]}"
  build_aside env "$mark" ninja -C "$work" -j 2
  wait_started 1 2
  touch "$work/calling"
  end_aside >"$work/shown" 2>&1
  for job in "${jobs[@]}"; do
    IFS=: read -r name kind _ <<<"$job"
    # A job that ran when end_aside was called started at 19; one after it, at its end nice.
    if [[ "$job" == *:after ]]; then start="$end"; else start=19; fi
    before="$(cat "$work/$name.before" 2>/dev/null)" || fail "job $name ($kind) did not run"
    after="$(cat "$work/$name.after" 2>/dev/null)" || fail "job $name ($kind) did not end"
    [ "$before" = "$start" ] ||
      fail "job $name ($kind) started at nice $before, not $start (the test runs at $own)"
    [ "$after" = "$end" ] ||
      fail "job $name ($kind) ended at nice $after, not $end (the test runs at $own)"
  done
  cmp -s "$work/shown" "$aside_log" ||
    fail "end_aside showed more than the build's output: $(diff "$aside_log" "$work/shown")"
}

case "$case_name" in
  priority)
    may_raise || skip "this user may not raise a priority from 19 to $own (RLIMIT_NICE)"
    priority_case 150 "$own"
    ;;
  unraised)
    # Run again as a user who may not raise a priority: root without CAP_SYS_NICE, any user with
    # RLIMIT_NICE 0. The jobs wait half a second for the priority they will not get.
    if [ "${VSM_ASIDE_UNRAISED:-}" != 1 ]; then
      as=(prlimit --nice=0)
      [ "$(id -u)" != 0 ] || as=(setpriv --bounding-set=-sys_nice "${as[@]}")
      "${as[@]}" true 2>/dev/null || skip "could not run as a user who may not raise a priority"
      status=0
      VSM_ASIDE_UNRAISED=1 "${as[@]}" bash "${BASH_SOURCE[0]}" unraised || status=$?
      told=1
      exit "$status"
    fi
    ! may_raise || skip "could not become a user who may not raise a priority"
    priority_case 25 19
    ;;
  stop)
    aside_grace=1
    build_ninja 750 1:process 2:ignoring
    build_aside env "$mark" ninja -C "$work" -j 2
    shell="$aside"
    wait_started 1 2
    touch "$work/calling"
    aside_stop
    left="$(marked)"
    [ -z "$left" ] || fail "these processes of the build outlived aside_stop: ${left//$'\n'/, }"
    ! aside_stat "$shell" || fail "the build's shell ($shell) outlived aside_stop"
    [ -z "$aside" ] || fail "aside_stop left aside at $aside"
    ;;
  *)
    fail "no such case"
    ;;
esac
