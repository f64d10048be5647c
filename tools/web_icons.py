#!/usr/bin/env python3
"""Writes the page's home-screen icons (icon-192.png, icon-512.png) into a folder: an orange
disc with a dark crosshair on the game's background colour. Standard library only, and the
same bytes every run.

Usage: web_icons.py OUT_DIR
"""
import os
import struct
import sys
import zlib

BACKGROUND = (16, 24, 32)
DISC = (240, 160, 32)
MARK = (16, 24, 32)


def pixel(x, y, n):
    c = (n - 1) / 2
    dx, dy = x - c, y - c
    r = (dx * dx + dy * dy) ** 0.5 / n
    if r > 0.40:
        return BACKGROUND
    ring = 0.20 < r < 0.25
    cross = (abs(dx) < n * 0.025 or abs(dy) < n * 0.025) and r > 0.08
    return MARK if ring or cross else DISC


def png(n):
    rows = b"".join(b"\x00" + bytes(v for x in range(n) for v in pixel(x, y, n)) for y in range(n))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", n, n, 8, 2, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    os.makedirs(argv[1], exist_ok=True)
    for n in (192, 512):
        with open(os.path.join(argv[1], f"icon-{n}.png"), "wb") as f:
            f.write(png(n))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
