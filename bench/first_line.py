#!/usr/bin/env python3
# Seconds from a program's start to its first line on standard output, and
# to its end, for each of RUNS runs one after the other; the line follows.
# Run it under the measuring lock like any timed figure.
#   bench/first_line.py RUNS PROGRAM [ARGS...]
#   bench/first_line.py 5 build/native/console/quillory --threads all --kernel auto --cycles 2
import subprocess
import sys
import time


def main():
    if len(sys.argv) < 3 or not sys.argv[1].isdigit():
        print("usage: first_line.py RUNS PROGRAM [ARGS...]", file=sys.stderr)
        return 2
    runs, command = int(sys.argv[1]), sys.argv[2:]
    for _ in range(runs):
        start = time.monotonic()
        child = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                                 text=True)
        line = child.stdout.readline()
        first = time.monotonic() - start
        child.communicate()
        print(f"{first:.3f} s first line, {time.monotonic() - start:.3f} s in all: {line.strip()}",
              flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
