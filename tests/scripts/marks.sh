# marks.sh: the processes a test of tests/scripts started, found by a mark in their environment,
# whoever their parent is by then. Sourced by those tests; the sourcing script sets mark
# ("NAME=value", exported to what it starts).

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
