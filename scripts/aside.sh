# aside.sh: a build made aside at the lowest priority while other work runs. Sourced by
# scripts/test. The caller names the file the build's output goes to in aside_log; aside holds the
# build's process while one runs.

aside=""

# The next build is made while a test pass runs, at the lowest priority: the tests wait on
# displays and on the game's own clock and leave part of the cores idle, which the build takes
# and nothing more; once that pass has ended it goes on at the script's own priority.
# build_aside <command>... starts it with its output kept apart (a group of its own, so that the
# end of the script ends it; the same session, so that its priority holds against the tests);
# end_aside waits for it and shows its output, and fails when it failed.
build_aside() {
  set -m
  { renice -n 19 -p "$BASHPID" >/dev/null && "$@"; } </dev/null >"$aside_log" 2>&1 &
  aside=$!
  set +m
}
end_aside() {
  local status=0
  # The pass it gave way to has ended, and the script waits for it now: it goes on at the script's
  # own priority. Left at 19 beside other work on a busy machine, it would get a hundredth of a core
  # and the script would wait for it for hours. A priority the user may not raise stays as it is.
  renice -n "$(nice)" -g "$aside" >/dev/null 2>&1 || true
  wait "$aside" || status=$?
  aside=""
  cat "$aside_log"
  [ "$status" = 0 ] || { echo "== the build above failed (status $status)"; exit 1; }
}
