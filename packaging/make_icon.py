#!/usr/bin/env python3
"""Draws the launcher icon (a police car badge) as a PNG: make_icon.py OUT.png [SIZE]."""
import struct
import sys
import zlib


def inside_round_rect(x, y, x0, y0, x1, y1, r):
    cx = min(max(x, x0 + r), x1 - r)
    cy = min(max(y, y0 + r), y1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and x0 <= x <= x1 and y0 <= y <= y1


def pixel(u, v):
    """Colour at (u, v) in [0, 1): background, body, cabin, windows, wheels, light bar."""
    if not inside_round_rect(u, v, 0.02, 0.02, 0.98, 0.98, 0.18):
        return (0, 0, 0, 0)
    colour = (22, 40, 86, 255) if v < 0.62 else (16, 28, 60, 255)  # night sky over a road
    for wx in (0.30, 0.70):  # wheels
        if (u - wx) ** 2 + (v - 0.70) ** 2 <= 0.085 ** 2:
            return (30, 30, 34, 255) if (u - wx) ** 2 + (v - 0.70) ** 2 > 0.04 ** 2 else (170, 170, 180, 255)
    if inside_round_rect(u, v, 0.12, 0.52, 0.88, 0.70, 0.05):  # body: white with a black door band
        return (20, 20, 24, 255) if 0.38 <= u <= 0.62 else (240, 242, 246, 255)
    if inside_round_rect(u, v, 0.28, 0.36, 0.72, 0.56, 0.06):  # cabin and its windows
        if inside_round_rect(u, v, 0.32, 0.40, 0.48, 0.53, 0.02) or inside_round_rect(u, v, 0.52, 0.40, 0.68, 0.53, 0.02):
            return (120, 170, 220, 255)
        return (240, 242, 246, 255)
    if 0.29 <= v <= 0.36 and 0.36 <= u <= 0.64:  # light bar: red and blue
        return (230, 40, 40, 255) if u < 0.5 else (40, 90, 240, 255)
    # the glow of the lights
    for lx, c in ((0.42, (230, 40, 40)), (0.58, (40, 90, 240))):
        d = ((u - lx) ** 2 + (v - 0.32) ** 2) ** 0.5
        if d < 0.22:
            a = (1 - d / 0.22) * 0.55
            colour = tuple(int(colour[i] * (1 - a) + c[i] * a) for i in range(3)) + (255,)
    return colour


def write_png(path, size):
    rows = []
    for y in range(size):
        row = bytearray([0])
        for x in range(size):
            # 2x2 supersampling for smooth edges
            acc = [0, 0, 0, 0]
            for sy in (0.25, 0.75):
                for sx in (0.25, 0.75):
                    p = pixel((x + sx) / size, (y + sy) / size)
                    for i in range(4):
                        acc[i] += p[i]
            row.extend(int(a / 4) for a in acc)
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    write_png(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 256)
