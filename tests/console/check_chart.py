#!/usr/bin/env python3
"""Checks a chart file: it parses as XML and holds its series, points and
cache markers; rendered by a real browser, the picture has the chart's size
and is not blank. Usage: check_chart.py SAMPLE_PROGRAM WORK_DIR"""
import os
import shutil
import struct
import subprocess
import sys
import xml.etree.ElementTree as ET
import zlib

SVG = "{http://www.w3.org/2000/svg}"


def png_pixels(path):
    """Width, height and rows of an 8-bit RGB or RGBA PNG."""
    data = open(path, "rb").read()
    assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
    at, idat, header = 8, b"", None
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    width, height, depth, colour, _, _, interlace = header
    assert depth == 8 and colour in (2, 6) and interlace == 0, header
    channels = 3 if colour == 2 else 4
    raw, stride, rows, prev = zlib.decompress(idat), width * channels, [], bytearray(width * channels)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b, c = prev[i], prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return width, height, channels, rows


def browser():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        if shutil.which(name):
            return shutil.which(name)
    return os.environ.get("QUILLORY_BROWSER")


def main():
    sample, work = sys.argv[1], sys.argv[2]
    os.makedirs(work, exist_ok=True)
    svg_path = os.path.join(work, "chart.svg")
    subprocess.run([sample, svg_path], check=True)

    root = ET.parse(svg_path).getroot()
    series = [g for g in root.iter(SVG + "g") if g.get("class") == "series"]
    caches = [g for g in root.iter(SVG + "g") if g.get("class") == "cache"]
    assert [g.get("data-label") for g in series] == ["Fill Memory, 1 thread", "Latency, 1 thread"]
    for g in series:
        points = g.find(SVG + "polyline").get("points").split()
        assert len(points) == 73, (g.get("data-label"), len(points))
    assert sorted(int(g.get("data-bytes")) for g in caches) == [32768, 1 << 20, 36 << 20]
    check_edges(root, series)

    render_and_check(svg_path, work)
    print("chart: %d series, %d cache markers" % (len(series), len(caches)))


def check_edges(root, series):
    """Each measured edge is marked at one of its own series' points, the
    step to main memory with a line and a label too; main memory's band
    starts at the edge it names."""
    edges = [g for g in root.iter(SVG + "g") if g.get("class") == "edge"]
    assert len(edges) == 2, len(edges)
    xs = [{p.split(",")[0] for p in g.find(SVG + "polyline").get("points").split()} for g in series]
    at = {}
    for edge in edges:
        x = edge.find(SVG + "path").get("d").split()[0][1:]
        assert x in xs[int(edge.get("data-series"))], (edge.get("data-series"), x)
        line = edge.find(SVG + "line")
        assert line is None or line.get("x1") == x, (x, line.get("x1"))
        at[int(edge.get("data-bytes"))] = float(x)
    assert [e.find(SVG + "line") is not None for e in edges] == [False, True]
    bands = next(g for g in root.iter(SVG + "g") if g.get("class") == "bands")
    first = bands.find(SVG + "rect")
    assert abs(float(first.get("x")) - at[int(bands.get("data-memory-from"))]) < 0.11


def render_and_check(svg_path, work):
    """Renders the chart in a real browser: the picture has the chart's size,
    carries ink and colour, and is not blank."""
    root = ET.parse(svg_path).getroot()
    width, height = int(root.get("width")), int(root.get("height"))
    png_path = os.path.splitext(svg_path)[0] + ".png"
    chromium = browser()
    assert chromium, "no browser to render the chart (install chromium)"
    flags = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run",
             "--disable-background-networking", "--disable-component-update", "--disable-sync",
             "--hide-scrollbars", "--user-data-dir=" + os.path.join(work, "profile"),
             "--window-size=%d,%d" % (width, height), "--screenshot=" + png_path]
    if hasattr(os, "geteuid") and os.geteuid() == 0:
        flags.append("--no-sandbox")  # the browser refuses to start as root otherwise
    subprocess.run([chromium] + flags + ["file://" + os.path.abspath(svg_path)], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=120)

    shot_width, shot_height, channels, rows = png_pixels(png_path)
    assert (shot_width, shot_height) == (width, height), (shot_width, shot_height)
    inked = sum(1 for row in rows for i in range(0, len(row), channels)
                if row[i] < 200 or row[i + 1] < 200 or row[i + 2] < 200)
    share = inked / (width * height)
    assert 0.02 < share < 0.5, "the rendered chart is %.1f %% ink" % (100 * share)
    colours = {bytes(row[i:i + 3]) for row in rows[::7] for i in range(0, len(row), channels * 7)}
    assert len(colours) > 20, "only %d colours: the lines did not render" % len(colours)
    print("chart %dx%d: %.1f %% ink, %d colours sampled" % (width, height, 100 * share, len(colours)))


if __name__ == "__main__":
    main()
