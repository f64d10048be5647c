#!/usr/bin/env python3
"""Writes fuzz/seeds/font/tiny.ttf: a TrueType font of a few hundred bytes with every structure
the rasteriser reads (a format 4 character map, simple and composite outlines, long glyph
locations, kern pairs and a GPOS pair adjustment), so the font fuzzer mutates something small
that passes the font check.  Reproducible: the same bytes every run.
    python3 fuzz/make_font_seed.py"""
import os
import struct


def u16(*v):
    return struct.pack(">" + "H" * len(v), *v)


def s16(*v):
    return struct.pack(">" + "h" * len(v), *v)


# Glyphs: 0 missing (empty), 1 a square with a curved side, 2 a triangle, 3 both as a composite.
square = s16(1, 100, 0, 900, 700) + u16(4) + u16(0) + bytes([1, 1, 0, 1, 1])  # on, on, off, on, on
square += s16(100, 800, 0, -400, -400) + s16(0, 0, 350, 350, 0)
triangle = s16(1, 0, 0, 500, 600) + u16(2) + u16(0) + bytes([1, 1, 1]) + s16(0, 500, -250) + s16(0, 0, 600)
composite = s16(-1, 0, 0, 1200, 900)
composite += u16(0x0001 | 0x0002 | 0x0020, 1) + s16(0, 0)  # words, xy values, more components
composite += u16(0x0002 | 0x0008, 2) + bytes([50, 20]) + s16(0x2000)  # bytes, scale 0.5
glyphs = [b"", square, triangle, composite]
glyf, loca = b"", []
for g in glyphs:
    loca.append(len(glyf))
    glyf += g + b"\0" * (len(g) % 2)
loca.append(len(glyf))
loca = struct.pack(">%dI" % len(loca), *loca)

# 'A' -> 1, 'B' -> 2, 'C' -> 3; the last segment ends at 0xFFFF as the format asks.
segments = [(0x41, 0x43, -0x40), (0xFFFF, 0xFFFF, 1)]
seg2 = 2 * len(segments)
cmap4 = u16(4, 16 + 8 * len(segments), 0, seg2, 4, 1, 0)  # search range, selector, shift
cmap4 += u16(*[e for _, e, _ in segments]) + u16(0) + u16(*[s for s, _, _ in segments])
cmap4 += s16(*[d for _, _, d in segments]) + u16(*[0 for _ in segments])
cmap = u16(0, 1) + u16(3, 1) + struct.pack(">I", 12) + cmap4

head = struct.pack(">IIIIHHqqhhhhHHhhh", 0x10000, 0x10000, 0, 0x5F0F3CF5, 0, 1000, 0, 0, 0, 0, 1200, 900,
                   0, 8, 2, 1, 0)
hhea = struct.pack(">IhhhHhhhhhhhhhhhH", 0x10000, 800, -200, 90, 1300, 0, 0, 1200, 1, 0, 0, 0, 0, 0, 0, 0, 3)
hmtx = u16(600) + s16(0) + u16(1000) + s16(100) + u16(700) + s16(0) + s16(0)
assert len(head) == 54 and len(hhea) == 36
maxp = struct.pack(">IH", 0x5000, len(glyphs))
kern = u16(0, 1) + u16(0, 6 + 8 + 6, 1) + u16(1, 6, 0, 0) + u16(1, 2) + s16(-80)
# GPOS: one lookup of type 2 with a format 1 pair set (glyph 1 then 2: -50).
coverage = u16(1, 1, 1)
pairset = u16(1, 2) + s16(-50)
pairpos = u16(1, 12, 4, 0, 1, 12 + len(coverage)) + coverage + pairset
lookup = u16(2, 0, 1, 8) + pairpos
lookuplist = u16(1, 4) + lookup
gpos = struct.pack(">IHHH", 0x10000, 0, 0, 10) + lookuplist

tables = sorted({"cmap": cmap, "glyf": glyf, "head": head, "hhea": hhea, "hmtx": hmtx, "loca": loca,
                 "maxp": maxp, "kern": kern, "GPOS": gpos}.items())
offset = 12 + 16 * len(tables)
directory, body = b"", b""
for tag, data in tables:
    directory += tag.encode() + struct.pack(">III", 0, offset + len(body), len(data))
    body += data + b"\0" * (-len(data) % 4)
font = struct.pack(">IHHHH", 0x10000, len(tables), 128, 3, len(tables) * 16 - 128) + directory + body
out = os.path.join(os.path.dirname(os.path.abspath(__file__)), "seeds", "font", "tiny.ttf")
with open(out, "wb") as f:
    f.write(font)
print(out, len(font), "bytes")
