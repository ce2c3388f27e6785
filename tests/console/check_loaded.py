#!/usr/bin/env python3
"""A short real loaded-latency run of two mixes on two threads: its json
records, and its chart, which parses as XML, carries a curve a mix with a
marker a step and the figures alone marked as the records give them, and
is rendered by a real browser. Usage: check_loaded.py QUILLORY WORK_DIR"""
import json
import os
import subprocess
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_chart import SVG, render_and_check  # noqa: E402

STEPS = 18  # placed by the peak: 17 parts of it, then a delay at which the load hardly matters


def main():
    tool, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    svg_path = os.path.join(work, "loaded.svg")
    if os.path.exists(svg_path):
        os.remove(svg_path)
    run = subprocess.run([tool, "--loaded-latency", "--test", "read,copy", "--threads", "2",
                          "--size", "4M", "--cycles", "1", "--format", "json", "--plot", svg_path],
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, (run.returncode, run.stderr)
    records = [json.loads(line) for line in run.stdout.splitlines()]
    assert records[0]["record"] == "run", records[0]
    loaded = [r for r in records if r["record"] == "loaded"]
    assert len(loaded) == 2 * STEPS and len(records) == 1 + 2 * STEPS, len(records)
    for mix in ("read", "copy"):
        steps = [r for r in loaded if r["test"] == mix]
        assert len(steps) == STEPS, (mix, len(steps))
        assert [r["delay_ns"] for r in steps] == sorted(r["delay_ns"] for r in steps)
        assert steps[0]["delay_ns"] == 0 and steps[-1]["delay_ns"] >= 10000
        for r in steps:
            assert r["load_threads"] == 1 and r["size_bytes"] == 4 << 20, r
            assert 0 < r["latency_low_ns"] <= r["latency_ns"] <= r["latency_high_ns"], r
            assert r["load_bytes_per_second"] > 0, r
        # The load at no delay moves far more than at the longest.
        assert steps[0]["load_bytes_per_second"] > 20 * steps[-1]["load_bytes_per_second"], mix

    root = ET.parse(svg_path).getroot()
    groups = list(root.iter(SVG + "g"))
    curves = [g for g in groups if g.get("class") == "curve"]
    assert [g.get("data-label") for g in curves] == ["Read Memory", "Copy Memory"]
    for curve, mix in zip(curves, ("read", "copy")):
        points = curve.find(SVG + "polyline").get("points").split()
        steps = [g for g in curve.iter(SVG + "g") if g.get("class") == "step"]
        assert len(points) == STEPS and len(steps) == STEPS, (mix, len(points), len(steps))
        # Drawn from the longest delay to none.
        assert float(steps[0].get("data-delay-ns")) >= 10000 and steps[-1].get("data-delay-ns") == "0.0"
    idle = [float(g.get("data-ns")) for g in groups if g.get("class") == "unloaded"]
    peak = [float(g.get("data-gb")) for g in groups if g.get("class") == "peak"]
    for i, mix in enumerate(("read", "copy")):
        first = next(r for r in loaded if r["test"] == mix)
        assert abs(idle[i] - first["unloaded_latency_ns"]) < 0.06, (idle, first)
        assert abs(peak[i] - first["peak_bytes_per_second"] / 1e9) < 0.006, (peak, first)
    texts = "".join(t.text or "" for t in root.iter(SVG + "text"))
    assert "Latency under load" in texts and "quillory" in texts, texts[:200]

    render_and_check(svg_path, work)
    print("loaded: %d records, %d curves" % (len(records), len(curves)))


if __name__ == "__main__":
    main()
