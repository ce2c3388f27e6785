#!/usr/bin/env python3
"""Draws the Quillory icon and writes it as quillory.ico.

A memory module with a quill above it, as a 32 x 32 and a 16 x 16 image of
256 colours (8 bits per pixel, with a transparency mask). Only the standard
library is used and nothing is random, so running this again gives the same
bytes:  python3 res/make_icon.py [output.ico]
"""

import struct
import sys
from pathlib import Path

PALETTE = {
    "k": (0x1C, 0x1C, 0x20),  # outline
    "g": (0x1E, 0x8C, 0x3C),  # circuit board
    "G": (0x12, 0x5E, 0x2A),  # board shadow
    "c": (0x26, 0x26, 0x2E),  # memory chip
    "C": (0x5A, 0x5A, 0x6A),  # chip highlight
    "y": (0xF0, 0xC0, 0x38),  # gold contact
    "Y": (0xA8, 0x7C, 0x14),  # contact shadow
    "b": (0x2E, 0x6C, 0xD8),  # quill vane
    "l": (0x9C, 0xC4, 0xF8),  # quill vane, light side
    "B": (0x14, 0x32, 0x80),  # quill shaft
}
COLOURS = list(PALETTE)


class Canvas:
    def __init__(self, size):
        self.size = size
        self.px = [["." for _ in range(size)] for _ in range(size)]

    def put(self, x, y, c):
        if 0 <= x < self.size and 0 <= y < self.size:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.put(x, y, c)


def quill(cv, top, bottom, right, widths):
    """A feather leaning to the lower left: one slab of vane per row around a
    diagonal shaft, dark shaft, light vane on the right."""
    for i, y in enumerate(range(top, bottom + 1)):
        shaft = right - i
        w = widths[i] if i < len(widths) else 0
        for x in range(shaft - w, shaft):
            cv.put(x, y, "b")
        for x in range(shaft + 1, shaft + w + 1):
            cv.put(x, y, "l")
        cv.put(shaft, y, "B")


def module(cv, x0, y0, x1, y1, chips, chip_w, contact_rows):
    """A memory module: outlined board, chips, gold contacts, centre notch."""
    cv.rect(x0, y0, x1, y1, "k")
    cv.rect(x0 + 1, y0 + 1, x1 - 1, y1 - 1, "g")
    cv.rect(x0 + 1, y1 - 1, x1 - 1, y1 - 1, "G")
    inner = x1 - x0 - 1
    gap = (inner - chips * chip_w) // (chips + 1)
    chip_top, chip_bottom = y0 + 2, y1 - contact_rows - 2
    x = x0 + 1 + gap + (inner - chips * chip_w - gap * (chips + 1)) // 2
    for _ in range(chips):
        cv.rect(x, chip_top, x + chip_w - 1, chip_bottom, "c")
        cv.rect(x, chip_top, x + chip_w - 1, chip_top, "C")
        x += chip_w + gap
    for cx in range(x0 + 2, x1 - 1, 2):
        cv.rect(cx, y1 - contact_rows, cx, y1 - 1, "y")
        cv.put(cx, y1 - 1, "Y")
    mid = (x0 + x1) // 2
    cv.rect(mid, y1 - contact_rows + 1, mid + 1, y1, ".")


def draw32():
    cv = Canvas(32)
    module(cv, 1, 15, 30, 28, chips=3, chip_w=6, contact_rows=4)
    quill(cv, 1, 15, 28, [1, 2, 3, 3, 4, 4, 4, 4, 4, 3, 3, 2, 2, 1, 0])
    return cv


def draw16():
    cv = Canvas(16)
    module(cv, 0, 8, 15, 15, chips=2, chip_w=4, contact_rows=2)
    quill(cv, 0, 8, 14, [1, 1, 2, 2, 2, 2, 1, 1, 0])
    return cv


def dib(cv):
    """BITMAPINFOHEADER, palette, colour rows and mask rows, bottom-up."""
    n = cv.size
    mask_row = ((n + 31) // 32) * 4
    header = struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 8, 0,
                         n * n + mask_row * n, 0, 0, 256, 0)
    # Entry 0 is black for the transparent pixels: the mask keeps the
    # screen there and black XORs nothing onto it.
    palette = b"\0" * 4 + b"".join(struct.pack("<BBBB", b, g, r, 0)
                                    for r, g, b in (PALETTE[c] for c in COLOURS))
    palette += b"\0" * (4 * (255 - len(COLOURS)))
    pixels, mask = b"", b""
    for row in reversed(cv.px):
        pixels += bytes(0 if c == "." else 1 + COLOURS.index(c) for c in row)
        bits = 0
        for x, c in enumerate(row):
            if c == ".":
                bits |= 1 << (mask_row * 8 - 1 - x)
        mask += bits.to_bytes(mask_row, "big")
    return header + palette + pixels + mask


def ico(canvases):
    images = [dib(cv) for cv in canvases]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for cv, image in zip(canvases, images):
        out += struct.pack("<BBBBHHII", cv.size, cv.size, 0, 0, 1, 8,
                           len(image), offset)
        offset += len(image)
    return out + b"".join(images)


if __name__ == "__main__":
    target = Path(sys.argv[1]) if len(sys.argv) > 1 else Path(__file__).with_name("quillory.ico")
    target.write_bytes(ico([draw32(), draw16()]))
