# aside.sh: a build made aside at the lowest priority while other work runs. Sourced by
# scripts/test, and by the test of these functions (tests/scripts). The caller names the file the
# build's output goes to in aside_log; aside holds the build's process while one runs.
#
# The next build is made while a test pass runs, at the lowest priority: the tests wait on
# displays and on the game's own clock and leave part of the cores idle, which the build takes
# and nothing more; once that pass has ended it goes on at the script's own priority. ninja starts
# every job in a process group of its own, so "the build" is every process below the one
# build_aside starts, whatever its group; they are found by their parents in /proc (no procps).

aside=""
aside_found=()
aside_parent=""
aside_group=""
# How many seconds aside_stop gives the build to end on SIGTERM before it kills what is left.
aside_grace=10

# build_aside <command>... starts it with its output kept apart (a group of its own, so that the
# end of the script ends it; the same session, so that its priority holds against the tests).
# Returns 0; the command's failure is end_aside's to tell.
build_aside() {
  set -m
  { renice --priority 19 -p "$BASHPID" >/dev/null && "$@"; } </dev/null >"$aside_log" 2>&1 &
  aside=$!
  set +m
}

# end_aside waits for the build, shows its output, and ends the script with status 1 when it failed.
end_aside() {
  local status=0
  # The pass it gave way to has ended, and the script waits for it now: it goes on at the script's
  # own priority, the jobs already running included. Left at 19 beside other work on a busy
  # machine, it would get a hundredth of a core and the script would wait for it for hours.
  aside_renice "$(nice)" "$aside"
  wait "$aside" || status=$?
  aside=""
  cat "$aside_log"
  [ "$status" = 0 ] || { echo "== the build above failed (status $status)"; exit 1; }
}

# aside_stop ends the build, if one runs, with every process of it: SIGTERM (ninja ends its jobs
# and removes what they left half written), then SIGKILL to what is left after aside_grace seconds.
# Returns 0 once all have ended, or after aside_grace seconds more.
aside_stop() {
  [ -n "$aside" ] || return 0
  local pids=() groups=()
  aside_tree "$aside"
  pids=("${aside_found[@]% *}")
  groups=("${aside_found[@]#* }")
  if [ ${#pids[@]} -gt 0 ]; then
    kill -TERM -- "${groups[@]/#/-}" 2>/dev/null || true
    # A stopped process takes the signal once it goes on.
    kill -CONT -- "${groups[@]/#/-}" 2>/dev/null || true
  fi
  if ! aside_ended "${pids[@]}"; then
    # What is left is looked for again from each process that is: one whose parent ended has
    # another parent now, and a job ninja started meanwhile has a group of its own.
    aside_tree "${pids[@]}"
    pids+=("${aside_found[@]% *}")
    groups+=("${aside_found[@]#* }")
    kill -KILL -- "${groups[@]/#/-}" "${pids[@]}" 2>/dev/null || true
    aside_ended "${pids[@]}" || true
  fi
  # Its end collected, unless it would not end: the script's own end then leaves it to init.
  if aside_ended "$aside"; then
    wait "$aside" 2>/dev/null || true
  fi
  aside=""
}

# aside_renice <nice> <pid> gives <nice> to every thread of <pid> and of every process below it
# (on Linux a thread's priority is its own). A process is given it before its children are looked
# for, so that a child forked after the look inherits it. A priority the user may not raise, or a
# process that ended meanwhile, is left as it is, quietly. Returns 0.
aside_renice() {
  local nice="$1" level=() ids given=" " pass task tid entry
  ! aside_stat "$2" || level=("$2 $aside_group")
  while [ ${#level[@]} -gt 0 ]; do
    # A thread started before its creator was given the priority is caught by the next pass; one
    # started after inherits it.
    for ((pass = 0; pass < 8; pass++)); do
      ids=()
      for entry in "${level[@]}"; do
        for task in "/proc/${entry% *}/task/"[0-9]*; do
          tid="${task##*/}"
          [ -e "$task" ] && [[ "$given" != *" $tid "* ]] || continue
          ids+=("$tid")
          given+="$tid "
        done
      done
      [ ${#ids[@]} -gt 0 ] || break
      renice --priority "$nice" -p "${ids[@]}" >/dev/null 2>&1 || true
    done
    aside_children "${level[@]% *}"
    level=("${aside_found[@]}")
  done
  return 0
}

# aside_tree <pid>... sets aside_found to "<pid> <group>" for each given process and each process
# below them, parents first; a process that has ended, or one of the script's own group, is left
# out. Returns 0.
aside_tree() {
  local level=() all=() pid own
  aside_stat "$$" && own="$aside_group"
  for pid in "$@"; do
    ! aside_stat "$pid" || level+=("$pid $aside_group")
  done
  while [ ${#level[@]} -gt 0 ]; do
    all+=("${level[@]}")
    aside_children "${level[@]% *}"
    level=("${aside_found[@]}")
  done
  aside_found=()
  for pid in "${all[@]}"; do
    [ "${pid#* }" = "$own" ] || aside_found+=("$pid")
  done
  return 0
}

# aside_children <pid>... sets aside_found to "<pid> <group>" for each living process whose parent
# is one of them, read from every process's stat in /proc. Returns 0.
aside_children() {
  local -A parents=()
  local pid stat
  aside_found=()
  for pid in "$@"; do
    parents[$pid]=1
  done
  for stat in /proc/[0-9]*/stat; do
    pid="${stat#/proc/}"
    pid="${pid%/stat}"
    aside_stat "$pid" && [ -n "${parents[$aside_parent]:-}" ] || continue
    aside_found+=("$pid $aside_group")
  done
  return 0
}

# aside_stat <pid> sets aside_parent and aside_group to the process's; returns 1, setting nothing,
# once it has ended (a zombie has ended).
aside_stat() {
  local line fields
  IFS= read -r line 2>/dev/null <"/proc/$1/stat" || return 1
  # The name in parentheses may hold spaces and parentheses of its own.
  read -r -a fields <<<"${line##*) }"
  [[ "${fields[0]}" != [ZX] ]] || return 1
  aside_parent="${fields[1]}"
  aside_group="${fields[2]}"
}

# aside_ended <pid>... returns 0 once every one of them has ended (or is a zombie), waiting for up
# to aside_grace seconds; 1 if one still runs then.
aside_ended() {
  local pid i
  for ((i = 0; i < aside_grace * 10; i++)); do
    for pid in "$@"; do
      if aside_stat "$pid"; then
        sleep 0.1
        continue 2
      fi
    done
    return 0
  done
  return 1
}
