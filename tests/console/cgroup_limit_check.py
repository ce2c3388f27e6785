#!/usr/bin/env python3
"""The real tool inside a cgroup v1 memory limit below what the machine has:
what does not fit in the cgroup is refused with exit 3 and a line naming the
cgroup, what fits runs, a sweep stops where the room ends, and the kernel's
out-of-memory killer never ends a run. Needs root and a v1 memory hierarchy;
skipped (exit 77) where either is missing. The cgroup is removed at the end.

cgroup_limit_check.py TOOL
"""
import os
import re
import subprocess
import sys

SKIP = 77
HIERARCHY = "/sys/fs/cgroup/memory"
LIMIT = 256 << 20
DEADLINE_S = 120
PROGRAM = r"quillory(-cli)?"

CASES = [
    # (arguments, exit, a pattern standard error must match)
    (["--threads", "2", "--test", "copy", "--size", "200M", "--cycles", "1"], 3,
     r"^%s: 2 threads with two buffers of 200M each need more than the [0-9.]+ MiB this run may "
     r"take: the cgroup allows [0-9.]+ MiB more, and 90 %% of it is used as the limit; what "
     r"fits: --size [0-9]+K with 2 threads\n$" % PROGRAM),
    # The dialog's own sizes are refused the same way.
    (["--size", "1000", "--cycles", "1"], 3,
     r"^%s: 1 thread with two buffers of 1000M each needs more than [^\n]* the cgroup allows "
     r"[^\n]*; what fits: --size [0-9]+K with 1 thread\n$" % PROGRAM),
    (["--threads", "2", "--test", "copy", "--size", "32M", "--cycles", "1"], 0, r""),
    (["--sweep", "64M:1G", "--test", "copy", "--cycles", "1"], 3,
     r"^%s: Copy Memory, 1 thread: two buffers of [0-9.]+[KMG] for one thread do not fit in the "
     r"memory the system can give or the address space; the sizes before it are measured\n"
     % PROGRAM),
    (["--sweep", "64M:1G", "--test", "latency", "--cycles", "1"], 3, r"the sizes before it"),
]


def skip(why):
    print("skipped: " + why)
    sys.exit(SKIP)


def oom_kills(cgroup):
    with open(os.path.join(cgroup, "memory.oom_control")) as f:
        for line in f:
            if line.startswith("oom_kill "):
                return int(line.split()[1])
    return 0


def main():
    tool = sys.argv[1]
    if os.geteuid() != 0:
        skip("a memory cgroup can be made by root only")
    if not os.path.exists(os.path.join(HIERARCHY, "memory.limit_in_bytes")):
        skip("no cgroup v1 memory hierarchy at " + HIERARCHY)
    cgroup = os.path.join(HIERARCHY, "quillory-limit-check-%d" % os.getpid())
    try:
        os.mkdir(cgroup)
    except OSError as e:
        skip("cannot make a memory cgroup: %s" % e)
    problems = []
    try:
        with open(os.path.join(cgroup, "memory.limit_in_bytes"), "w") as f:
            f.write(str(LIMIT))
        procs = os.path.join(cgroup, "cgroup.procs")

        def enter():
            with open(procs, "w") as f:
                f.write(str(os.getpid()))

        for args, code, pattern in CASES:
            name = " ".join(args)
            try:
                run = subprocess.run([tool] + args, preexec_fn=enter, capture_output=True,
                                     timeout=DEADLINE_S)
            except subprocess.TimeoutExpired:
                problems.append("%s: still running after %d s" % (name, DEADLINE_S))
                continue
            err = run.stderr.decode("utf-8", "replace")
            # Busy machines add a note on their figures; it says nothing of memory.
            err = re.sub(r"Note: [^\n]*these figures are not this machine's best\.\n", "", err)
            if run.returncode != code:
                problems.append("%s: exit %d, expected %d; standard error:\n%s"
                                % (name, run.returncode, code, err))
            elif pattern and not re.search(pattern, err):
                problems.append("%s: standard error does not match %r:\n%s" % (name, pattern, err))
        kills = oom_kills(cgroup)
        if kills:
            problems.append("the out-of-memory killer ended %d run(s) in the cgroup" % kills)
    finally:
        os.rmdir(cgroup)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
