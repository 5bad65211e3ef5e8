# marks.sh: what the tests of tests/scripts share: the processes a test started, found by a mark in
# their environment whoever their parent is by then, and a bounded wait for a file. Sourced by those
# tests; the sourcing script sets mark ("NAME=value", exported to what it starts) and defines fail.

# marked: the processes that carry the mark and have not ended, one "<pid> <name>" a line. One grep
# reads them all: on a busy machine each process started can take a tenth of a second.
marked() {
  local environ pid comm
  for environ in $(grep -lzxF -- "$mark" /proc/[0-9]*/environ 2>/dev/null); do
    pid="${environ#/proc/}"
    pid="${pid%/environ}"
    IFS= read -r comm 2>/dev/null <"/proc/$pid/comm" || continue
    echo "$pid $comm"
  done
}

# kill_marked: every process that carries the mark, one that outlived a failed case, killed within
# a bounded number of looks.
kill_marked() {
  local pid
  for _ in 1 2 3 4 5 6 7 8 9 10; do
    [ -n "$(marked)" ] || break
    for pid in $(marked | cut -d' ' -f1); do kill -KILL "$pid" 2>/dev/null || true; done
    sleep 0.2
  done
}

# wait_for <file>: until the file exists, up to a minute slept; fails the test past that.
wait_for() {
  local i
  for ((i = 0; i < 600; i++)); do
    [ ! -e "$1" ] || return 0
    sleep 0.1
  done
  fail "$1 did not appear within a minute"
}
