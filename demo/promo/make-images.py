#!/usr/bin/env python3
"""Draws the demo banner images (480x120 PNG, standard library only): a colour gradient, a
stripe and a simple vehicle shape per promoted game. Run from this folder to redraw img/."""
import struct
import zlib

W, H = 480, 120

BANNERS = {
    "skyracer": ((30, 90, 200), (120, 200, 255), "plane"),
    "harbourcrane": ((200, 120, 20), (255, 210, 90), "crane"),
    "tractorfarm": ((40, 140, 40), (170, 230, 110), "car"),
    "tarpeth": ((20, 20, 30), (80, 80, 120), "car"),
    "citybus": ((190, 40, 40), (255, 150, 120), "bus"),
    "firetruck": ((150, 10, 10), (250, 90, 40), "bus"),
    "monstertruck": ((90, 40, 140), (200, 140, 255), "car"),
    "cargoplane": ((20, 110, 110), (120, 230, 210), "plane"),
}


def shape_hit(kind, x, y):
    def rect(x0, y0, x1, y1):
        return x0 <= x < x1 and y0 <= y < y1

    def disc(cx, cy, r):
        return (x - cx) ** 2 + (y - cy) ** 2 <= r * r

    if kind == "car":
        return rect(40, 50, 200, 85) or rect(80, 28, 165, 52) or disc(75, 88, 14) or disc(170, 88, 14)
    if kind == "bus":
        return rect(30, 25, 230, 85) or disc(70, 90, 13) or disc(190, 90, 13)
    if kind == "plane":
        return rect(40, 52, 230, 68) or rect(110, 20, 140, 100) or rect(40, 35, 55, 60)
    if kind == "crane":
        return rect(60, 20, 75, 100) or rect(60, 20, 220, 32) or rect(190, 32, 194, 70) or rect(40, 95, 110, 105)
    return False


def png(pixels):
    raw = b"".join(b"\x00" + bytes(row) for row in pixels)
    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", W, H, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


for name, (a, b, kind) in BANNERS.items():
    rows = []
    for y in range(H):
        row = []
        for x in range(W):
            t = x / (W - 1)
            c = [int(a[i] + (b[i] - a[i]) * t) for i in range(3)]
            if 250 <= x < 470 and 50 <= y < 70 and (x // 20) % 2 == 0:
                c = [255, 255, 255]
            if shape_hit(kind, x, y):
                c = [20, 20, 25]
            row.extend(c)
        rows.append(row)
    with open(f"img/{name}.png", "wb") as f:
        f.write(png(rows))
