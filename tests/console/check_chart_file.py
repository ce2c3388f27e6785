#!/usr/bin/env python3
"""Where a real sweep's chart goes: never through a link another user put in a
shared directory, never a 0-byte file in place of the old chart, a path that
cannot take it refused before anything is measured, a FIFO written, and a stop
while the FIFO waits for its reader ending the run as a stop does.
Usage: check_chart_file.py TOOL WORK_DIR CASE"""
import os
import pwd
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import threading
import time

SWEEP = ["--sweep", "4K:16K", "--test", "fill", "--cycles", "1"]
LONG_SWEEP = ["--sweep", "4K:1G", "--test", "fill,latency"]
OLD = b"<svg>the chart of an earlier run</svg>\n"
RUN_SECONDS = 120  # generous: catches a hang only
AT_ONCE_SECONDS = 10  # far below a sweep's time; the run must not measure


def leftovers(directory):
    return [n for n in os.listdir(directory) if n.endswith(".tmp")]


def fresh(work, name):
    path = os.path.join(work, name)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def planted_link(tool, work):
    """As root: a link owned by nobody in a sticky, world-writable directory,
    pointing at a file of ours, is neither followed nor replaced."""
    if os.geteuid() != 0:
        print("planted_link: needs root; skipped")
        return
    nobody = pwd.getpwnam("nobody")
    shared = fresh(work, "shared")
    os.chmod(shared, 0o1777)
    victim = os.path.join(work, "victim.conf")
    with open(victim, "wb") as f:
        f.write(b"root's own file\n")
    link = os.path.join(shared, "chart.svg")
    os.symlink(victim, link)
    os.chown(link, nobody.pw_uid, nobody.pw_gid, follow_symlinks=False)
    run = subprocess.run([tool] + SWEEP + ["--plot", link], capture_output=True, text=True,
                         timeout=AT_ONCE_SECONDS)
    assert run.returncode == 4, (run.returncode, run.stderr)
    assert run.stdout == "", run.stdout  # refused before measuring
    # Our own refusal, not the kernel's (fs.protected_symlinks may be off).
    assert "not followed" in run.stderr, run.stderr
    with open(victim, "rb") as f:
        assert f.read() == b"root's own file\n"
    assert os.path.islink(link) and os.readlink(link) == victim
    assert leftovers(shared) == [], leftovers(shared)


def killed_keeps_old(tool, work):
    """SIGKILL mid-sweep: the earlier chart is whole, and no 0-byte file."""
    where = fresh(work, "killed")
    chart = os.path.join(where, "keep.svg")
    with open(chart, "wb") as f:
        f.write(OLD)
    proc = subprocess.Popen([tool] + LONG_SWEEP + ["--plot", chart], stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL)
    try:
        assert proc.stdout.readline(), "no first point"
        proc.kill()
        proc.wait(timeout=RUN_SECONDS)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    with open(chart, "rb") as f:
        assert f.read() == OLD
    # What the killed run left is named for what it is.
    for name in leftovers(where):
        assert name.startswith(".keep.svg.") and name.endswith(".tmp"), name
    # A whole run then puts its chart in place and leaves nothing behind.
    run = subprocess.run([tool] + SWEEP + ["--plot", chart], capture_output=True, text=True,
                         timeout=RUN_SECONDS)
    assert run.returncode == 0, (run.returncode, run.stderr)
    with open(chart, "rb") as f:
        assert f.read().startswith(b"<?xml")
    assert len(leftovers(where)) <= 1, leftovers(where)


def refused_at_once(tool, path, as_nobody=False):
    def drop():
        nobody = pwd.getpwnam("nobody")
        os.setgid(nobody.pw_gid)
        os.setuid(nobody.pw_uid)

    started = time.monotonic()
    run = subprocess.run([tool] + LONG_SWEEP + ["--plot", path], capture_output=True, text=True,
                         timeout=AT_ONCE_SECONDS, preexec_fn=drop if as_nobody else None)
    assert run.returncode == 4, (path, run.returncode, run.stderr)
    assert run.stdout == "", run.stdout
    assert run.stderr.startswith("quillory: cannot write the chart to '%s': " % path), run.stderr
    return time.monotonic() - started


def unwritable_dir(tool, work):
    """A directory that takes no new file ends the run before it measures."""
    as_nobody = os.geteuid() == 0  # root writes anywhere: the run is nobody's
    base = None
    if as_nobody:
        # Nobody must reach the tool and the directory, wherever the build lies
        # (a clone in a private directory, say): both go where anyone may look.
        base = tempfile.mkdtemp(prefix="quillory-unwritable-")
        os.chmod(base, 0o755)
        copy = os.path.join(base, "quillory")
        shutil.copy2(tool, copy)
        os.chmod(copy, 0o755)
        tool, work = copy, base
    where = fresh(work, "readonly")
    chart = os.path.join(where, "x.svg")
    try:
        with open(chart, "wb") as f:
            f.write(OLD)
        os.chmod(where, 0o555)
        os.chmod(work, 0o755)
        refused_at_once(tool, chart, as_nobody=as_nobody)
        with open(chart, "rb") as f:
            assert f.read() == OLD
    finally:
        os.chmod(where, 0o755)
        if base:
            shutil.rmtree(base, ignore_errors=True)


def dev_full(tool, work):
    """A device that takes no byte ends the run before it measures."""
    refused_at_once(tool, "/dev/full")


def fifo(work, name):
    path = os.path.join(fresh(work, name), "chart.svg")
    os.mkfifo(path)
    return path


def fifo_reader(tool, work):
    """A FIFO is written, not replaced: its reader gets the whole chart."""
    path = fifo(work, "fifo")
    got = []
    reader = threading.Thread(target=lambda: got.append(open(path, "rb").read()))
    reader.start()
    run = subprocess.run([tool] + SWEEP + ["--plot", path], capture_output=True, text=True,
                         timeout=RUN_SECONDS)
    reader.join(RUN_SECONDS)
    assert run.returncode == 0, (run.returncode, run.stderr)
    assert got and got[0].startswith(b"<?xml") and got[0].rstrip().endswith(b"</svg>"), got
    assert stat.S_ISFIFO(os.lstat(path).st_mode)


def fifo_stop(tool, work):
    """A stop while the FIFO waits for its reader: 128 + the signal."""
    for sig in (signal.SIGINT, signal.SIGTERM):
        path = fifo(work, "fifo-stop")
        proc = subprocess.Popen([tool] + SWEEP + ["--plot", path], stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        try:
            time.sleep(0.5)  # into the wait for a reader (no assertion rests on it)
            proc.send_signal(sig)
            out, err = proc.communicate(timeout=AT_ONCE_SECONDS)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        assert proc.returncode == 128 + sig, (proc.returncode, err)
        assert b"Interrupted" not in err, err


CASES = {f.__name__: f for f in (planted_link, killed_keeps_old, unwritable_dir, dev_full,
                                 fifo_reader, fifo_stop)}


def main():
    tool, work, case = sys.argv[1], sys.argv[2], sys.argv[3]
    os.makedirs(work, exist_ok=True)
    CASES[case](tool, work)
    print(case + ": as it should be")


if __name__ == "__main__":
    main()
