#!/usr/bin/env python3
"""A real sweep stopped the way a user stops one: SIGINT or SIGTERM after
its first point ends it soon with 128 + the signal, the lines so far, and a
chart of what was measured. Its progress line goes to standard error only
when that is a terminal. Usage: check_sweep_stop.py TOOL WORK_DIR"""
import os
import pty
import select
import signal
import subprocess
import sys
import time
import xml.etree.ElementTree as ET

SVG = "{http://www.w3.org/2000/svg}"
FIRST_LINE_SECONDS = 60  # generous: catches a hang only
END_SECONDS = 30


def read_until(fd, want, seconds):
    """Bytes read from fd until `want` shows, or the time is up."""
    got, deadline = b"", time.monotonic() + seconds
    while want not in got:
        left = deadline - time.monotonic()
        assert left > 0, "no %r within %d s; got %r" % (want, seconds, got[-400:])
        ready, _, _ = select.select([fd], [], [], left)
        if ready:
            chunk = os.read(fd, 4096)
            assert chunk, "the stream closed before %r; got %r" % (want, got[-400:])
            got += chunk
    return got


def stopped_run(tool, work, sig):
    svg_path = os.path.join(work, "stopped-%d.svg" % sig)
    out_read, out_write = os.pipe()
    err_master, err_slave = pty.openpty()
    proc = subprocess.Popen([tool, "--sweep", "4K:1G", "--test", "fill,latency", "--plot",
                             svg_path], stdout=out_write, stderr=err_slave)
    os.close(out_write)
    os.close(err_slave)
    try:
        read_until(out_read, b"\n", FIRST_LINE_SECONDS)
        progress = read_until(err_master, b"left", FIRST_LINE_SECONDS)
        assert b"point " in progress and b" of " in progress, progress
        proc.send_signal(sig)
        code = proc.wait(timeout=END_SECONDS)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
    assert code == 128 + sig, code
    root = ET.parse(svg_path).getroot()
    labels = [g.get("data-label") for g in root.iter(SVG + "g") if g.get("class") == "series"]
    assert labels and labels[0] == "Fill Memory, 1 thread", labels
    os.close(out_read)
    os.close(err_master)


def quiet_when_not_a_terminal(tool):
    run = subprocess.run([tool, "--sweep", "4K:16K", "--test", "latency"], capture_output=True,
                         text=True, timeout=120)
    assert run.returncode == 0, (run.returncode, run.stderr)
    # Nothing but, on a busy machine, the note that says so.
    others = [line for line in run.stderr.splitlines()
              if not line.endswith("these figures are not this machine's best.")]
    assert others == [], run.stderr
    assert run.stdout.count("Latency, 1 thread, ") == 4, run.stdout


def main():
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    for sig in (signal.SIGINT, signal.SIGTERM):
        stopped_run(tool, work, sig)
    quiet_when_not_a_terminal(tool)
    print("stopped by SIGINT and SIGTERM; no progress line on a pipe")


if __name__ == "__main__":
    main()
