#!/usr/bin/env python3
"""The real tool against a hostile world: a reader that never reads, a
closed standard error, an address space too small for what is asked. Every
run is bounded by a generous deadline that only catches a hang.

stop_and_limits_check.py CASE TOOL
  full-pipe     a stop while a line waits on a full pipe ends the run: 128 + N
  closed-stderr standard error closed: the figures come out whole, exit 4
  small-memory  under ulimit -v: a sweep measures what fits, threads
                without room for their stacks say it is memory, exit 3
"""
import fcntl
import glob
import os
import signal
import subprocess
import sys
import time

DEADLINE_S = 60
F_SETPIPE_SZ = 1031


def full_pipe():
    """A pipe as small as the kernel allows (4 KiB is typical), filled."""
    read_end, write_end = os.pipe()
    try:
        fcntl.fcntl(write_end, F_SETPIPE_SZ, 4096)
    except OSError:
        pass  # the default 64 KiB, filled all the same
    os.set_blocking(write_end, False)
    try:
        while True:
            os.write(write_end, b"x" * 512)
    except BlockingIOError:
        pass
    os.set_blocking(write_end, True)
    return read_end, write_end


def waits_on_output(pid):
    """True once one of its threads sleeps in a write or a poll."""
    for task in glob.glob("/proc/%d/task/*/wchan" % pid):
        try:
            with open(task) as f:
                where = f.read()
        except OSError:
            continue
        if "pipe" in where or "poll" in where:
            return True
    return False


def stopped_on_full_pipe(tool, args, sig):
    read_end, write_end = full_pipe()
    proc = subprocess.Popen([tool] + args, stdout=write_end, stderr=subprocess.PIPE)
    os.close(write_end)
    problems = []
    try:
        deadline = time.monotonic() + DEADLINE_S
        while not waits_on_output(proc.pid) and time.monotonic() < deadline and proc.poll() is None:
            time.sleep(0.05)
        proc.send_signal(sig)
        try:
            _, err = proc.communicate(timeout=DEADLINE_S)
        except subprocess.TimeoutExpired:
            return ["%s: still running %d s after %s" % (" ".join(args), DEADLINE_S, sig.name)]
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.communicate()
        os.close(read_end)
    err = err.decode("utf-8", "replace")
    if proc.returncode != 128 + sig:
        problems.append("%s: exit %s after %s, expected %d"
                        % (" ".join(args), proc.returncode, sig.name, 128 + sig))
    # The line that waited was never read, so no cycle counts; the summary
    # (a sweep's table) reaches standard error.
    want = "of all threads together" if "--sweep" in args else "no cycle completed"
    if want not in err:
        problems.append("%s: no %r on standard error:\n%s" % (" ".join(args), want, err))
    return problems


def check_full_pipe(tool):
    problems = []
    for args, sig in [(["--threads", "all", "--size", "4K"], signal.SIGTERM),
                      (["--size", "4K"], signal.SIGHUP),
                      (["--size", "1"], signal.SIGINT),  # the dialog's worker
                      (["--sweep", "4K:1G"], signal.SIGINT)]:
        problems += stopped_on_full_pipe(tool, args, sig)
    return problems


def check_closed_stderr(tool):
    problems = []
    for args in [["--size", "4K", "--cycles", "2"],
                        ["--threads", "2", "--size", "4K", "--cycles", "2"],
                        # The table is for people: standard error, beside records.
                        ["--sweep", "4K:8K", "--cycles", "1", "--format", "json"]]:
        run = subprocess.run([tool] + args, stdout=subprocess.PIPE, timeout=DEADLINE_S,
                             preexec_fn=lambda: os.close(2))
        out = run.stdout.decode("utf-8", "replace").splitlines()
        name = " ".join(args)
        if run.returncode != 4:
            problems.append("%s: exit %d with standard error closed, expected 4"
                            % (name, run.returncode))
        figures = [line for line in out if "measuring loop:" in line or '"point"' in line]
        if len(figures) != 2:
            problems.append("%s: %d figures on standard output, expected 2:\n%s"
                            % (name, len(figures), "\n".join(out)))
        if "--sweep" not in args and not any(l.startswith("Summary: ") and "2 cycles" in l
                                             for l in out):
            problems.append("%s: no summary of 2 cycles:\n%s" % (name, "\n".join(out)))
    return problems


def limited(tool, kilobytes, args):
    # A known stack size, so that the threads' share is known too.
    command = ["bash", "-c", 'ulimit -s 8192 && ulimit -v %d && exec "$0" "$@"' % kilobytes,
               tool] + args
    run = subprocess.run(command, capture_output=True, timeout=DEADLINE_S * 5)
    return run.returncode, run.stdout.decode("utf-8", "replace"), \
        run.stderr.decode("utf-8", "replace")


def check_small_memory(tool):
    problems = []
    code, out, err = limited(tool, 400000, ["--sweep", "4K:1G", "--cycles", "1"])
    points = [l for l in out.splitlines() if l.startswith("Fill Memory, 1 thread, ")]
    if code != 3:
        problems.append("sweep under 400 MB: exit %d, expected 3" % code)
    if len(points) < 10 or not any(l.endswith("MiB") or " MiB: " in l for l in points):
        problems.append("sweep under 400 MB: too few points measured:\n" + out)
    if "cannot be had; the sizes before it are measured" not in err:
        problems.append("sweep under 400 MB: the size that did not fit is not named:\n" + err)
    # 64 threads need 512 MiB of stacks.
    code, out, err = limited(tool, 150000, ["--threads", "64", "--pin", "none", "--size", "4K", "--cycles", "1"])
    if code != 3 or "no memory for their stacks" not in err:
        problems.append("64 threads under 150 MB: exit %d, expected 3 and memory named:\n%s"
                        % (code, err))
    code, out, err = limited(tool, 150000, ["--sweep", "4K:64K", "--threads", "64", "--pin", "none"])
    if code != 3 or "no memory for the stacks of its 64 threads" not in err:
        problems.append("a sweep of 64 threads under 150 MB: exit %d, expected 3 and memory "
                        "named:\n%s" % (code, err))
    return problems


def main():
    case, tool = sys.argv[1], sys.argv[2]
    problems = {"full-pipe": check_full_pipe, "closed-stderr": check_closed_stderr,
                "small-memory": check_small_memory}[case](tool)
    if problems:
        print("\n".join(problems))
        return 1
    print(case + ": as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
