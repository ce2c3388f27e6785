#!/usr/bin/env python3
"""Runs a tiny real sweep with a chart and checks both: a json record for
every point, and a chart that parses as XML, holds a line per series with a
point per record and the machine's caches within the range, and renders in
a real browser. Usage: check_sweep.py TOOL WORK_DIR"""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_chart import SVG, render_and_check  # noqa: E402

LOW, HIGH = 4096, 65536


def main():
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    svg_path = os.path.join(work, "sweep.svg")
    if os.path.exists(svg_path):
        os.remove(svg_path)
    run = subprocess.run([tool, "--sweep", "4K:64K", "--test", "fill,latency", "--format", "json",
                          "--plot", svg_path], capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, (run.returncode, run.stderr)
    records = [json.loads(line) for line in run.stdout.splitlines()]
    assert records[0]["record"] == "run", records[0]
    points = {}
    for r in records[1:]:
        assert r["record"] == "point", r
        assert LOW <= r["size_bytes"] <= HIGH, r
        value = r["ns_per_load"] if r["test"] == "latency" else r["gb_per_second"]
        assert value > 0, r
        points.setdefault(r["test"], []).append(r["size_bytes"])
    assert sorted(points) == ["fill", "latency"], sorted(points)
    assert points["fill"] == points["latency"] and len(points["fill"]) >= 10, points

    root = ET.parse(svg_path).getroot()
    series = {g.get("data-label"): g for g in root.iter(SVG + "g") if g.get("class") == "series"}
    assert sorted(series) == ["Fill Memory, 1 thread", "Latency, 1 thread"], sorted(series)
    for g in series.values():
        drawn = g.find(SVG + "polyline").get("points").split()
        assert len(drawn) == len(points["fill"]), (g.get("data-label"), len(drawn))
    caches = [int(g.get("data-bytes")) for g in root.iter(SVG + "g") if g.get("class") == "cache"]
    assert all(LOW <= b <= HIGH for b in caches), caches
    print("sweep: %d points a series, cache markers %s" % (len(points["fill"]), caches))
    render_and_check(svg_path, work)


if __name__ == "__main__":
    main()
