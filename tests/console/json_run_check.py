#!/usr/bin/env python3
"""Runs the real tool with --format json and reads every record back with
Python's json module: a run record first, then for each selection its cycles
numbered from 1 and a summary of exactly those cycles, with figures that agree
with one another. Windows builds run under the emulator given.

With --tables, a table's records ("stream" or "mix") follow, one for each
selection in its order, agreeing with that selection's summary.

json_run_check.py [--emulator CMD] --exit N --selections N --cycles N [--tables] -- TOOL ARGS...
"""
import argparse
import datetime
import json
import re
import shlex
import subprocess
import sys

MIB = 1 << 20
GB = 1000 * MIB

failures = []


def check(condition, what):
    if not condition:
        failures.append(what)
    return condition


def guest_by_cpuid():
    """Whether Linux lists the hypervisor flag of this processor."""
    try:
        with open("/proc/cpuinfo") as f:
            return any(line.startswith("flags") and " hypervisor" in line for line in f)
    except OSError:
        return False


def check_run_record(record):
    expected = {"record", "program", "version", "kernel", "kernel_asked", "instructions",
                "threads", "thread_counts", "pages_asked", "processor", "logical_cpus", "caches",
                "caches_given", "virtual_machine", "hypervisor", "os", "start_utc"}
    check(set(record) == expected, f"run record fields {sorted(record)}")
    check(re.fullmatch(r"quillory(-cli)?", record.get("program", "")), "program")
    check(re.fullmatch(r"[0-9]+(\.[0-9]+)*", record.get("version", "")), "version")
    # The kernel by its name alone, so that records group on it.
    check(re.fullmatch(r"[a-z0-9-]+", record.get("kernel", "")), f"kernel {record.get('kernel')!r}")
    check(re.fullmatch(r"[a-z0-9-]+", record.get("kernel_asked", "")), "kernel_asked")
    check(isinstance(record.get("threads"), int) and record["threads"] >= 1, "threads")
    asked = record.get("pages_asked")
    check(isinstance(asked, list) and asked and set(asked) <= {"system", "small", "huge"},
          f"pages_asked {asked!r}")
    check(record.get("processor") is None or isinstance(record["processor"], str), "processor")
    cpus = record.get("logical_cpus")
    check(cpus is None or (isinstance(cpus, int) and cpus >= 1), "logical_cpus")
    caches = record.get("caches")
    if caches is not None:
        for cache in caches:
            check(set(cache) == {"level", "type", "size_bytes"}, f"cache {cache}")
            check(cache.get("type") in {"data", "instruction", "unified"}, f"cache {cache}")
            check(isinstance(cache.get("size_bytes"), int) and cache["size_bytes"] > 0,
                  f"cache {cache}")
    check(record.get("caches_given") is False, "caches_given")
    check(isinstance(record.get("virtual_machine"), bool), "virtual_machine")
    check(record.get("hypervisor") is None or isinstance(record["hypervisor"], str), "hypervisor")
    # The processor's hypervisor bit is the same for a Linux program and a Windows one under Wine.
    if guest_by_cpuid():
        check(record.get("virtual_machine") is True, "virtual_machine on a guest")
    check(record.get("os") is None or isinstance(record["os"], str), "os")
    start = record.get("start_utc") or ""
    if check(re.fullmatch(r"\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ", start), f"start_utc {start!r}"):
        started = datetime.datetime.strptime(start, "%Y-%m-%dT%H:%M:%SZ").replace(
            tzinfo=datetime.timezone.utc)
        age = datetime.datetime.now(datetime.timezone.utc) - started
        check(datetime.timedelta(0) <= age < datetime.timedelta(minutes=30),
              f"start_utc {start} is not the run's start")


def check_pages(record):
    """What the buffers lay on: unknown for the dialog's own measurement, else
    a name that agrees with the share on huge pages."""
    name, share = record.get("pages"), record.get("huge_page_fraction")
    if name is None:
        check(share is None, f"huge_page_fraction {share} without pages")
        return
    check(name in {"small", "huge", "mixed"}, f"pages {name!r}")
    check(isinstance(share, (int, float)) and 0 <= share <= 1, f"huge_page_fraction {share}")
    check((name == "small") == (share == 0) and (name == "huge") == (share >= 0.99),
          f"pages {name} with huge_page_fraction {share}")


def check_cycle(record, number):
    check_pages(record)
    expected = {"record", "test", "size", "size_bytes", "total_bytes", "threads", "kernel",
                "instructions", "pages", "huge_page_fraction", "cycle", "bytes", "milliseconds",
                "nanoseconds", "bytes_per_second", "gb_per_second", "thread_bytes_per_second",
                "bytes_read", "bytes_written"}
    check(set(record) == expected, f"cycle fields {sorted(record)}")
    # What is counted is what is written, or for a test that only reads, what is read.
    check(record["bytes"] in (record["bytes_written"] or record["bytes_read"],),
          f"bytes {record['bytes']} beside {record['bytes_read']} read and "
          f"{record['bytes_written']} written")
    check(re.fullmatch(r"[a-z0-9-]+", record.get("kernel", "")), f"kernel {record.get('kernel')!r}")
    check(record["total_bytes"] % (record["size_bytes"] * record["threads"]) == 0, "total_bytes")
    rates = record.get("thread_bytes_per_second", [])
    check(len(rates) == record["threads"] and all(isinstance(r, int) and r > 0 for r in rates),
          f"thread_bytes_per_second {rates}")
    # The whole runs from the common start to the last thread's end: no
    # faster than the threads together.
    check(record["bytes_per_second"] <= sum(rates) * 1.01 + 1000, "whole beyond its threads")
    check(record["cycle"] == number, f"cycle {record['cycle']}, expected {number}")
    check(record["size_bytes"] == record["size"] * MIB, "size_bytes")
    check(record["bytes"] > 0 and record["bytes"] % record["size_bytes"] == 0,
          "bytes are whole passes")
    # The byte figure is the finer clock's; the tick's milliseconds agree with
    # it within the tick's own step (up to 16 ms on Windows).
    ns = record["nanoseconds"]
    if check(isinstance(ns, int) and ns > 0, f"nanoseconds {ns!r}"):
        check(abs(ns - record["milliseconds"] * 1000000) <= 17000000,
              f"{ns} ns against {record['milliseconds']} ms")
        exact = record["bytes"] * 10**9 // ns
        check(abs(record["bytes_per_second"] - exact) <= 1,
              f"bytes_per_second {record['bytes_per_second']}, bytes / ns gives {exact}")
    check(abs(record["gb_per_second"] - record["bytes"] / record["milliseconds"] / MIB) <= 0.0051,
          f"gb_per_second {record['gb_per_second']}")
    # They differ by as much as the tick and the finer clock do.
    if isinstance(ns, int) and ns > 0:
        apart = abs(ns - record["milliseconds"] * 1000000) / ns
        check(abs(record["gb_per_second"] - record["bytes_per_second"] / GB)
              <= 0.0051 + record["gb_per_second"] * apart,
              "gb_per_second and bytes_per_second disagree")


def check_summary(record, cycles):
    check_pages(record)
    expected = {"record", "test", "size", "size_bytes", "total_bytes", "threads", "kernel",
                "instructions", "pages", "huge_page_fraction", "cycles", "min_gb_per_second",
                "median_gb_per_second", "max_gb_per_second", "stream_mb_per_second"}
    if record.get("threads", 1) > 1 and cycles:
        expected |= {"slowest_thread_gb_per_second", "fastest_thread_gb_per_second"}
        check(0 < record["slowest_thread_gb_per_second"] <= record["fastest_thread_gb_per_second"],
              "slowest and fastest thread")
    check(set(record) == expected, f"summary fields {sorted(record)}")
    check(record["cycles"] == len(cycles), f"summary of {record['cycles']} cycles, "
                                           f"{len(cycles)} shown")
    for cycle in cycles:
        check((cycle["test"], cycle["size"]) == (record["test"], record["size"]),
              "a cycle of another selection")
    figures = sorted(c["gb_per_second"] for c in cycles)
    if figures:
        check(abs(record["min_gb_per_second"] - figures[0]) <= 0.0051, "min")
        check(abs(record["max_gb_per_second"] - figures[-1]) <= 0.0051, "max")
        check(record["min_gb_per_second"] <= record["median_gb_per_second"]
              <= record["max_gb_per_second"], "median between min and max")
    # STREAM's counting for its four kernels: the best cycle, read and
    # written, in 10^6 bytes a second.
    streams = record["test"] in ("Copy Memory", "Scale Memory", "Add Memory", "Triad Memory")
    if streams and cycles:
        best = max((c["bytes_read"] + c["bytes_written"]) / c["milliseconds"] / 1000
                   for c in cycles)
        check(abs(record["stream_mb_per_second"] - best) <= 0.051,
              f"stream_mb_per_second {record['stream_mb_per_second']}, the best cycle {best}")
    else:
        check(record["stream_mb_per_second"] is None, "stream_mb_per_second for no STREAM kernel")


def check_table_record(record, summary):
    kind = record["record"]
    common = {"record", "test", "reads", "writes", "threads", "kernel", "stores", "instructions",
              "size_bytes", "cycles"}
    if kind == "stream":
        expected = common | {"function", "pacing", "passes", "best_mb_per_second",
                             "avg_seconds", "min_seconds", "max_seconds", "median_gb_per_second",
                             "min_gb_per_second", "max_gb_per_second"}
    else:
        expected = common | {"mix", "counted", "median_traffic_gb_per_second",
                             "min_traffic_gb_per_second", "max_traffic_gb_per_second"}
    check(set(record) == expected, f"{kind} fields {sorted(record)}")
    for field in ("threads", "kernel", "size_bytes", "cycles"):
        check(record[field] == summary[field], f"{kind} {field} {record[field]!r}, "
                                               f"summary {summary[field]!r}")
    if kind == "stream":
        # The best rate is of the paced passes, the median of the cycles shown.
        check(record["pacing"] == "a barrier after every pass", "pacing")
        check(record["passes"] >= record["cycles"], f"passes {record['passes']}")
        check(record["best_mb_per_second"] > 0, "a best rate")
        check(record["median_gb_per_second"] == summary["median_gb_per_second"], "median")
        check(record["min_seconds"] <= record["avg_seconds"] <= record["max_seconds"], "times")
    else:
        traffic = (record["reads"] + record["writes"]) / (record["writes"] or record["reads"])
        check(abs(record["median_traffic_gb_per_second"] -
                  summary["median_gb_per_second"] * traffic) <= 0.011 * traffic, "traffic")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--emulator", default="")
    parser.add_argument("--exit", type=int, required=True)
    parser.add_argument("--selections", type=int, required=True)
    parser.add_argument("--cycles", type=int, required=True)
    parser.add_argument("--tables", action="store_true")
    parser.add_argument("command", nargs=argparse.REMAINDER)
    options = parser.parse_args()
    command = shlex.split(options.emulator) + options.command[options.command[0] == "--":]
    done = subprocess.run(command, capture_output=True, timeout=600)
    out = done.stdout.decode("ascii").replace("\r", "")
    err = done.stderr.decode("ascii", "replace").replace("\r", "")

    check(done.returncode == options.exit, f"exit code {done.returncode}, expected {options.exit}")
    records = []
    for line in out.splitlines():
        try:
            records.append(json.loads(line))
        except ValueError as error:
            check(False, f"not json: {line!r} ({error})")
    if records and check(records[0].get("record") == "run", "no run record first"):
        check_run_record(records.pop(0))
    selections = 0
    cycles = []
    summaries, tables = [], []
    for record in records:
        kind = record.get("record")
        if options.tables and kind in ("stream", "mix"):
            tables.append(record)
        elif kind == "cycle":
            check_cycle(record, len(cycles) + 1)
            cycles.append(record)
        elif check(kind == "summary", f"record {kind!r}"):
            check_summary(record, cycles)
            summaries.append(record)
            check(len(cycles) == options.cycles, f"{len(cycles)} cycles, expected {options.cycles}")
            selections += 1
            cycles = []
    check(not cycles, "cycles without a summary")
    check(selections == options.selections,
          f"{selections} selections, expected {options.selections}")
    text_summaries = [line for line in err.splitlines() if line.startswith("Summary: ")]
    check(len(text_summaries) == options.selections, "a text summary per selection on stderr")
    if options.tables:
        check(len(tables) == len(summaries), f"{len(tables)} table records")
        for record, summary in zip(tables, summaries):
            check_table_record(record, summary)
        check(any(line.startswith(("STREAM's table", "Peak bandwidth by mix")) for line in
                  err.splitlines()), "the table for people on stderr")

    if failures:
        print("\n".join(failures))
        print("--- standard output:\n" + out + "--- standard error:\n" + err)
        return 1
    print(f"{len(records) + 1} records, {selections} selections")
    return 0


if __name__ == "__main__":
    sys.exit(main())
