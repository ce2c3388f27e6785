#!/usr/bin/env python3
"""Short real --matrix runs of the built tool. On this machine as it is: one
line saying the matrix is 1 x 1, one record with figures and the binding the
system gave, the tables of one row and column. With hwloc's synthetic machine
of two nodes (natively): four records in row order, none bound, since such a
machine's bindings are not this system's, and tables of two rows and columns.
Usage: check_matrix.py [--emulator CMD] CASE -- TOOL"""
import argparse
import json
import os
import re
import shlex
import signal
import subprocess
import sys

SYNTHETIC = "pack:1 numa:2 core:2 pu:1"
SHORT = ["--matrix", "--size", "64K", "--cycles", "1", "--threads", "1"]
ROW = re.compile(r"^node (\d+) \(CPUs [0-9,-]+\)((?:\s+[0-9.]+ \([0-9.]+-[0-9.]+\))+)$")


def run(command, args, env=None):
    done = subprocess.run(command + SHORT + args, capture_output=True, text=True, timeout=240,
                          env=env)
    assert done.returncode == 0, (done.returncode, done.stdout, done.stderr)
    return done


def table_rows(lines, heading):
    """The rows of the table under the line starting with `heading`."""
    start = next(i for i, line in enumerate(lines) if line.startswith(heading))
    assert lines[start + 1].startswith("CPUs \\ memory"), lines[start + 1]
    rows = []
    for line in lines[start + 2:]:
        found = ROW.match(line)
        if not found:
            break
        rows.append((int(found.group(1)), re.findall(r"[0-9.]+ \(", found.group(2))))
    return rows


def check_records(lines, nodes):
    records = [json.loads(line) for line in lines]
    assert records[0]["record"] == "run", records[0]
    pairs = records[1:]
    assert [(r["node_cpu"], r["node_memory"]) for r in pairs] == \
        [(i, j) for i in range(nodes) for j in range(nodes)], pairs
    for r in pairs:
        assert r["record"] == "matrix", r
        assert 0 < r["latency_low_ns"] <= r["latency_ns"] <= r["latency_high_ns"], r
        assert r["latency_rounds"] == 1 and r["read_cycles"] == 1, r
        assert r["read_gb_per_second"] > 0 and len(r["read_cpus"]) == 1, r
        assert r["chase_size_bytes"] == r["read_size_bytes"] == 64 << 10, r
        binding = r["binding"]
        assert binding["node"] == r["node_memory"] and binding["policy"], binding
        assert binding["bound"] or binding["why"], binding
    return pairs


def check_tables(stdout, nodes):
    lines = stdout.splitlines()
    for heading in ("Latency, ns a load", "Read, GB / sec."):
        rows = table_rows(lines, heading)
        assert [r[0] for r in rows] == list(range(nodes)), (heading, rows)
        assert all(len(r[1]) == nodes for r in rows), (heading, rows)
    return lines


def stopped_after_the_first_pair(command, env):
    """SIGINT once the first pair's line is out; the rest of the output and the code."""
    child = subprocess.Popen(command + SHORT[:-4] + ["--cycles", "3", "--threads", "1"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True, env=env)
    try:
        first = [child.stdout.readline(), child.stdout.readline()]
        assert first[1].startswith("CPUs of node 0, memory on node 0: "), first
        child.send_signal(signal.SIGINT)
        rest, err = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    assert child.returncode == 130, (child.returncode, rest, err)
    lines = first + rest.splitlines()
    # The first pair, perhaps the second's chase; nothing of the second row.
    pairs = [line for line in lines if line.startswith("CPUs of node ")]
    assert 1 <= len(pairs) <= 2, lines
    for heading in ("Latency, ns a load", "Read, GB / sec."):
        at = next(i for i, line in enumerate(lines) if line.startswith(heading))
        assert ROW.match(lines[at + 2].split("   -")[0]), lines[at + 2]
        assert lines[at + 3].split()[-2:] == ["-", "-"], lines[at + 3]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", default="")
    parser.add_argument("case", choices=["this-machine", "synthetic-two-nodes", "stopped"])
    parser.add_argument("tool", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = shlex.split(options.emulator) + options.tool[options.tool[0] == "--":]

    if options.case == "this-machine":
        records = run(command, ["--format", "json"])
        assert "one memory node: the matrix is 1 x 1" in records.stderr.splitlines(), records.stderr
        pairs = check_records(records.stdout.splitlines(), 1)
        text = run(command, [])
        lines = check_tables(text.stdout, 1)
        assert lines[0] == "one memory node: the matrix is 1 x 1", lines[0]
        assert lines[1].startswith("CPUs of node 0, memory on node 0: latency "), lines[1]
        print("binding:", pairs[0]["binding"])
    elif options.case == "stopped":
        stopped_after_the_first_pair(command, dict(os.environ, HWLOC_SYNTHETIC=SYNTHETIC))
    else:
        env = dict(os.environ, HWLOC_SYNTHETIC=SYNTHETIC)
        records = run(command, ["--format", "json"], env)
        pairs = check_records(records.stdout.splitlines(), 2)
        assert not any(r["binding"]["bound"] for r in pairs), pairs
        text = run(command, [], env)
        lines = check_tables(text.stdout, 2)
        assert lines[0].startswith("2 memory nodes: the matrix is 2 x 2"), lines[0]
        assert "Note: memory not bound as asked in 4 of 4 pairs" in text.stdout, text.stdout
    return 0


if __name__ == "__main__":
    sys.exit(main())
