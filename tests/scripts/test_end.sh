#!/usr/bin/env bash
# scripts/test itself, ended while its test pass runs, in a stand-in tree: the real scripts/test
# and scripts/aside.sh beside a deps.sh that installs nothing and a project whose test pass is one
# test (a scratch folder in TMPDIR, a process that takes SIGTERM and one deaf to it, as the GL tours
# were) and whose sanitizers' build is one slow step, made aside meanwhile. One case a row:
#   term, hup   the signal to the script's pid alone (a runner's timeout sends SIGTERM);
#   int         SIGINT to the script's process group, as ^C in its terminal sends it;
#   kill        SIGKILL to the script's pid alone.
# Every process the run started (each carries a mark in its environment) has ended within 15 s
# slept: the deaf one needs the SIGKILL sent 10 s after the SIGTERM.
#   prompt      SIGKILL to the script's pid alone, with no process deaf to SIGTERM: all has ended
#               within 5 s slept (the groups' watchers end them once their leaders have ended).
# After a catchable signal the script ends with 128 and the signal's number, and the test's scratch
# folder is gone with it.
#   twice       a second scripts/test in the same tree, while the first runs its tests, is refused
#               with status 1 and one line, and leaves the first running.
#
# Usage: test_end.sh <case>, with VSM_SOURCE_DIR the source tree.
# Exit status: 0 passed, 1 failed (the reason on standard error), 77 when it cannot be run here.
set -euo pipefail

case_name="$1"
work="$(mktemp -d)"
mark="VSM_TEST_END=$$.$RANDOM"
source "$(dirname "${BASH_SOURCE[0]}")/marks.sh"
script_pid=""

fail() {
  echo "test_end $case_name: $*" >&2
  if [ -s "$work/out" ]; then
    echo "test_end $case_name: scripts/test printed:" >&2
    sed 's/^/  | /' "$work/out" >&2
  fi
  exit 1
}

clean_up() {
  kill_marked
  rm -rf "$work"
}
trap clean_up EXIT

command -v cmake >/dev/null 2>&1 && command -v ninja >/dev/null 2>&1 && command -v ctest >/dev/null 2>&1 ||
  { echo "test_end $case_name: cmake, ctest or ninja is missing" >&2; exit 77; }

# The stand-in tree.
tree="$work/tree"
mkdir -p "$tree/scripts"
cp "$VSM_SOURCE_DIR/scripts/test" "$VSM_SOURCE_DIR/scripts/aside.sh" "$tree/scripts/"
cat >"$tree/scripts/deps.sh" <<'EOF'
VSM_BUILD_PACKAGES=()
VSM_TEST_PACKAGES=()
vsm_install_missing() { :; }
EOF
cat >"$tree/pass.sh" <<'EOF'
#!/usr/bin/env bash
# The stand-in test pass: a scratch folder, a process that takes SIGTERM, one deaf to it (but in
# the case prompt).
scratch="$(mktemp -d)"
echo "$scratch" >"$SPY/scratch"
[ ! -e "$SPY/deaf" ] || sh -c "trap '' TERM; sleep 120" &
sleep 120 &
touch "$SPY/passing"
wait
EOF
cat >"$tree/slow.sh" <<'EOF'
#!/usr/bin/env bash
touch "$SPY/building"
exec sleep 120
EOF
chmod +x "$tree/pass.sh" "$tree/slow.sh"
cat >"$tree/CMakeLists.txt" <<'EOF'
cmake_minimum_required(VERSION 3.16)
project(standin NONE)
enable_testing()
if(VSM_SANITIZE OR VSM_TSAN)
  add_custom_target(slow ALL COMMAND ${CMAKE_SOURCE_DIR}/slow.sh)
else()
  add_test(NAME standin.Pass COMMAND ${CMAKE_SOURCE_DIR}/pass.sh)
endif()
EOF
export SPY="$work"

# Started in a session of its own, as a terminal's job has a group of its own.
start() {
  # A job of a shell without job control is started with SIGINT ignored; a terminal's is not. Its
  # scratch folders go in the test's own, as a SIGKILL leaves them behind.
  setsid env --default-signal=INT "$mark" TMPDIR="$work" VSM_FORMAT_CHECK=0 bash "$tree/scripts/test" >"$work/out$1" 2>&1 </dev/null &
  script_pid=$!
}

[ "$case_name" = prompt ] || touch "$work/deaf"
start ""
wait_for "$work/passing"
wait_for "$work/building"

status=0
case "$case_name" in
  term | hup | int | kill | prompt)
    signal="${case_name^^}"
    bound=150
    [ "$signal" != PROMPT ] || { signal=KILL; bound=50; }
    if [ "$signal" = INT ]; then
      kill -INT -- "-$script_pid"
    else
      kill "-$signal" "$script_pid"
    fi
    for ((i = 0; i < bound; i++)); do
      left="$(marked)"
      [ -n "$left" ] || break
      sleep 0.1
    done
    [ -z "$left" ] || fail "these processes outlived scripts/test ended by SIG$signal by $((bound / 10)) s slept:" \
      "${left//$'\n'/, }"
    wait "$script_pid" || status=$?
    want="$((128 + $(kill -l "$signal")))"
    [ "$status" = "$want" ] || fail "scripts/test ended by SIG$signal gave status $status, not $want"
    scratch="$(cat "$work/scratch")"
    if [ "$signal" != KILL ] && [ -e "$scratch" ]; then
      fail "the test's scratch folder $scratch outlived scripts/test ended by SIG$signal"
    fi
    ;;
  twice)
    start 2
    second="$script_pid"
    for ((i = 0; i < 100; i++)); do
      kill -0 "$second" 2>/dev/null || break
      sleep 0.1
    done
    wait "$second" || status=$?
    [ "$status" = 1 ] || fail "a second scripts/test in the same tree ended with status $status, not 1:" \
      "$(cat "$work/out2")"
    grep -q "already runs" "$work/out2" || fail "a second scripts/test did not say why: $(cat "$work/out2")"
    [ "$(wc -l <"$work/out2")" = 1 ] || fail "a second scripts/test said more than one line: $(cat "$work/out2")"
    [ -n "$(marked | grep -w sleep)" ] || fail "the first scripts/test's test pass ended with the second"
    ;;
  *)
    fail "no such case"
    ;;
esac
