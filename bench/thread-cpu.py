#!/usr/bin/env python3
"""The CPU time of each thread of one run of the game, sampled as it plays, and what the game's
threads took after it stopped a song as too costly.

Usage: thread-cpu.py sample <home folder> <log>
         Finds the game whose environment holds XDG_DATA_HOME=<home folder> (one run of
         tests/xvfb/song_in_level.sh), writes "pid <its id>" to <log>, then every 50 ms a line
         "<when> <id> <run ns> <nice> <policy> <name>" for each of its threads, <when> in microseconds
         since the game's process started (as song_told.py tells its moments), <run ns> the
         thread's CPU time (schedstat). Ends once the game has ended, at most 600 s after it began.
       thread-cpu.py report <log> <told> <seconds>
         From the first line of <told> (song_told.py) that says a song was stopped, the CPU time each
         thread took over the <seconds> after it: the whole process's, the main thread's, and each
         thread that took 10 ms or more, with the priority it had then (nice, and policy: 0 SCHED_OTHER).
Exit status 0; 1 when the game was not found within 120 s, or nothing was stopped; 64 on a wrong
command line."""
import os
import sys
import time

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "xvfb"))
from stall_display import game_started  # noqa: E402

LOOK_S = 0.05
LIFE_S = 600


def find_game(home):
    wanted = ("XDG_DATA_HOME=" + home).encode()
    until = time.monotonic() + 120
    while time.monotonic() < until:
        for entry in os.listdir("/proc"):
            if not entry.isdigit():
                continue
            try:
                with open("/proc/%s/environ" % entry, "rb") as f:
                    if wanted in f.read().split(b"\0"):
                        return int(entry)
            except OSError:
                pass
        time.sleep(0.05)
    return 0


def thread_line(pid, tid):
    task = "/proc/%d/task/%s/" % (pid, tid)
    with open(task + "schedstat") as f:
        run = int(f.read().split()[0])
    with open(task + "stat") as f:
        fields = f.read().rsplit(")", 1)[1].split()
    with open(task + "comm") as f:
        name = f.read().strip().replace(" ", "_")
    # Fields from the third on: nice is the 19th, the policy the 41st.
    return "%s %d %s %s %s" % (tid, run, fields[16], fields[38], name)


def sample(home, log):
    pid = find_game(home)
    if not pid:
        print("thread-cpu: no game of %s found" % home, file=sys.stderr)
        return 1
    start = game_started(pid)
    began = time.monotonic()
    with open(log, "w") as out:
        out.write("pid %d\n" % pid)
        while os.path.exists("/proc/%d" % pid) and time.monotonic() < began + LIFE_S:
            when = (time.monotonic() - start) * 1e6
            try:
                tids = os.listdir("/proc/%d/task" % pid)
            except OSError:
                break
            for tid in tids:
                try:
                    out.write("%d %s\n" % (when, thread_line(pid, tid)))
                except (OSError, IndexError, ValueError):
                    pass  # the thread ended meanwhile
            out.flush()
            time.sleep(LOOK_S)
    return 0


def report(log, told, seconds):
    stop = None
    with open(told) as f:
        for line in f:
            parts = line.split(" ", 2)
            if parts[0] == "told" and "sound stopped" in parts[2]:
                stop = int(parts[1])
                break
    if stop is None:
        print("thread-cpu: no song was stopped")
        return 1
    to = stop + seconds * 1e6
    first, last, named = {}, {}, {}
    main = None
    with open(log) as f:
        for line in f:
            if line.startswith("pid "):
                main = int(line.split()[1])
                continue
            when, tid, run, nice, policy, name = line.split()
            when, run = int(when), int(run)
            if when < stop or when > to:
                continue
            first.setdefault(tid, run)
            last[tid] = run
            named[tid] = (name, nice, policy)
    took = {tid: (last[tid] - first[tid]) / 1e9 for tid in last}
    whole = sum(took.values())
    print("stopped %.2f s after the game started; over the %g s after it: the process took %.2f s of CPU, "
          "its main thread %.2f s" % (stop / 1e6, seconds, whole, took.get(str(main), 0)))
    for tid in sorted(took, key=took.get, reverse=True):
        if took[tid] >= 0.01:
            name, nice, policy = named[tid]
            print("  thread %s (%s, nice %s, policy %s): %.2f s" % (tid, name, nice, policy, took[tid]))
    return 0


def main(argv):
    if len(argv) == 4 and argv[1] == "sample":
        return sample(argv[2], argv[3])
    if len(argv) == 5 and argv[1] == "report":
        return report(argv[2], argv[3], float(argv[4]))
    print(__doc__, file=sys.stderr)
    return 64


if __name__ == "__main__":
    sys.exit(main(sys.argv))
