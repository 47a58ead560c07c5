#!/usr/bin/env python3
"""Draws the page's icon (a police light bar over a road on a dark tile) as PNG files.
Usage: make_icon.py OUT_DIR  ->  OUT_DIR/icon-192.png, OUT_DIR/icon-512.png"""
import struct
import sys
import zlib


def pixel(x, y):
    """Colour at (x, y) in a unit square, as RGBA bytes."""
    bg = (16, 19, 28, 255)
    # the light bar: a red and a blue lamp on a grey base
    if 0.30 <= y <= 0.46:
        if 0.16 <= x < 0.48:
            return (230, 40, 50, 255)
        if 0.52 < x <= 0.84:
            return (45, 110, 255, 255)
    if 0.46 < y <= 0.52 and 0.12 <= x <= 0.88:
        return (170, 176, 190, 255)
    # the road narrowing to the horizon, with a dashed centre line
    if y > 0.60:
        t = (y - 0.60) / 0.40
        half = 0.06 + 0.40 * t
        if abs(x - 0.5) <= half:
            if abs(x - 0.5) <= 0.012 + 0.02 * t and int(t * 6) % 2 == 0:
                return (240, 200, 60, 255)
            return (58, 62, 74, 255)
    return bg


def png(size):
    rows = []
    for j in range(size):
        row = bytearray([0])
        for i in range(size):
            row.extend(pixel((i + 0.5) / size, (j + 0.5) / size))
        rows.append(bytes(row))
    raw = zlib.compress(b"".join(rows), 9)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", raw) + chunk(b"IEND", b"")


if __name__ == "__main__":
    out = sys.argv[1]
    for size in (192, 512):
        with open(f"{out}/icon-{size}.png", "wb") as f:
            f.write(png(size))
