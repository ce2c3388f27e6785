#!/usr/bin/env python3
"""Runs the real tool with a standard output that cannot be written and checks
that it notices: a full device, a closed descriptor, a reader that went away
(with SIGPIPE ignored, as under many supervisors, or left to its default).
Windows builds run under the emulator given. Every run is bounded.

broken_output_check.py [--emulator CMD] CASE -- TOOL ARGS...
"""
import argparse
import os
import re
import shlex
import signal
import subprocess
import sys
import time

TIMEOUT_S = 120
MESSAGE = re.compile(r"^quillory(-cli)?: cannot write to standard output: .+$", re.M)


def run_to_end(command, **how):
    started = time.monotonic()
    done = subprocess.run(command, stderr=subprocess.PIPE, timeout=TIMEOUT_S, **how)
    return done.returncode, done.stderr.decode("ascii", "replace").replace("\r", ""), \
        time.monotonic() - started


def dead_reader(command, restore_signals):
    """Reads the first line, then closes the pipe as `head -1` does."""
    child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                             restore_signals=restore_signals)
    first = child.stdout.readline()
    child.stdout.close()
    started = time.monotonic()
    try:
        _, err = child.communicate(timeout=TIMEOUT_S)
    except subprocess.TimeoutExpired:
        child.kill()
        child.communicate()
        return None, f"still running {TIMEOUT_S} s after its reader went away", 0
    if not first:
        return child.returncode, "no first line", 0
    return child.returncode, err.decode("ascii", "replace").replace("\r", ""), \
        time.monotonic() - started


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", default="")
    parser.add_argument("case", choices=["full", "closed", "dead-pipe", "dead-pipe-default"])
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = shlex.split(options.emulator) + options.command[options.command[0] == "--":]

    if options.case == "full":
        with open("/dev/full", "wb") as full:
            code, err, took = run_to_end(command, stdout=full)
        expected = {4}
    elif options.case == "closed":
        code, err, took = run_to_end(command, preexec_fn=lambda: os.close(1))
        expected = {4}
    elif options.case == "dead-pipe":
        # Python ignores SIGPIPE; without restoring it the child does too.
        code, err, took = dead_reader(command, restore_signals=False)
        expected = {4}
    else:
        # Left to its default a dead pipe may end the process, as it does
        # other terminal tools; where there is no such signal it is a failure.
        code, err, took = dead_reader(command, restore_signals=True)
        expected = {4, -signal.SIGPIPE}

    problems = []
    if code not in expected:
        problems.append(f"exit code {code}, expected one of {sorted(expected)}")
    if code == 4 and not MESSAGE.search(err):
        problems.append("no message naming the failed write")
    if problems:
        print("\n".join(problems) + "\n--- standard error:\n" + err)
        return 1
    print(f"{options.case}: exit code {code} after {took:.2f} s; "
          f"{(MESSAGE.search(err) or [''])[0]}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
