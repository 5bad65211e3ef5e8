# aside_job.py: a job of aside_test.sh's build, which records its own nice.
# aside_job.py <kind> <name> <want> <bound> records its nice as it starts (<name>.before), tells
# that it runs (<name>.started, holding its pid), waits until the test has begun its call (a file
# named calling, up to two minutes slept), then until its nice is <want> or <bound> sleeps of 20 ms
# have passed, and records its nice as it ends (<name>.after, the job's output), each file whole
# once it appears. Each run adds "started", then "completed" or "stopped" to <name>.log.
# On SIGTERM a job takes 25 sleeps of 20 ms to end, as a compiler finishing a write would, and
# leaves no output, so that ninja runs it again; so a run begun beside one still ending shows in
# the log. A process's job waits on the process's one thread; a thread's job, on a second thread
# of it; an ignoring job is a process's that ignores SIGTERM. In Python, so that its waiting starts
# no process: at nice 19 on a busy machine each process started takes seconds.
import os
import signal
import sys
import threading
import time

kind, name, want, bound = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4])


def mine():
    return os.getpriority(os.PRIO_PROCESS, threading.get_native_id())


def record(suffix, value):
    with open(name + ".tmp", "w") as f:
        print(value, file=f)
    os.rename(name + ".tmp", name + suffix)


def log(line):
    with open(name + ".log", "a") as f:
        print(line, file=f)


def stopped(signum, frame):
    for _ in range(25):
        time.sleep(0.02)
    log("stopped")
    os._exit(128 + signum)


def job():
    log("started")
    record(".before", mine())
    record(".started", os.getpid())
    for _ in range(6000):
        if os.path.exists("calling"):
            break
        time.sleep(0.02)
    for _ in range(bound):
        if mine() == want:
            break
        time.sleep(0.02)
    record(".after", mine())
    log("completed")


if kind == "ignoring":
    signal.signal(signal.SIGTERM, signal.SIG_IGN)
else:
    signal.signal(signal.SIGTERM, stopped)
if kind == "thread":
    thread = threading.Thread(target=job)
    thread.start()
    thread.join()
else:
    job()
