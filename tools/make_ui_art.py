#!/usr/bin/env python3
"""Writes the game's screen art and screen templates.

Usage: make_ui_art.py [ASSET_ROOT]   (default: the repository's assets/)

- Sprites: Resources/Sprites/UI/*.png, drawn here from shapes (signed distances with a one
  pixel soft edge) and written with a small PNG encoder (zlib + struct), so nothing is
  downloaded and the look can be changed by editing this file.
- Animation controllers of the screens: Resources/Prefabs/UI/Animators/*.controller.json.
- Screen templates: Resources/Prefabs/UI/*.json, laid out on the 1080 x 1920 reference canvas.

The templates are written by this script; change the layout here and run it again.

One style throughout: dark navy panels with a light rim, orange buttons for the main action,
teal for the others, red for leaving, white bold labels. Sprites are white or light where the
screens tint them, and coloured where they are pictures (gem, overlays).
"""
import json
import math
import os
import struct
import sys
import zlib

# ---------------------------------------------------------------------------- PNG and shapes


def write_png(path, width, height, pixels):
    """pixels: list of rows, each a list of (r, g, b, a) floats 0..1."""
    raw = bytearray()
    for row in pixels:
        raw.append(0)
        for r, g, b, a in row:
            raw += bytes((_byte(r), _byte(g), _byte(b), _byte(a)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def _byte(v):
    return max(0, min(255, int(round(v * 255))))


def coverage(d):
    """Alpha of a pixel whose centre lies d pixels outside a shape (negative: inside)."""
    return max(0.0, min(1.0, 0.5 - d))


def sd_round_rect(x, y, cx, cy, hw, hh, r):
    qx = abs(x - cx) - (hw - r)
    qy = abs(y - cy) - (hh - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def sd_circle(x, y, cx, cy, r):
    return math.hypot(x - cx, y - cy) - r


def sd_segment(x, y, ax, ay, bx, by, r):
    px, py, vx, vy = x - ax, y - ay, bx - ax, by - ay
    h = max(0.0, min(1.0, (px * vx + py * vy) / (vx * vx + vy * vy or 1)))
    return math.hypot(px - vx * h, py - vy * h) - r


def sd_polygon(x, y, pts):
    d = float("inf")
    inside = False
    n = len(pts)
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        d = min(d, sd_segment(x, y, ax, ay, bx, by, 0))
        if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
            inside = not inside
    return -d if inside else d


class Canvas:
    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(w)] for _ in range(h)]

    def paint(self, sdf, color, bbox=None):
        """Blends `color` (r, g, b, a or a function of x, y) over the shape sdf(x, y) <= 0."""
        x0, y0, x1, y1 = bbox or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            row = self.px[y]
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                c = coverage(sdf(x + 0.5, y + 0.5))
                if c <= 0:
                    continue
                r, g, b, a = color(x + 0.5, y + 0.5) if callable(color) else color
                a *= c
                dr, dg, db, da = row[x]
                oa = a + da * (1 - a)
                if oa <= 0:
                    continue
                row[x] = ((r * a + dr * da * (1 - a)) / oa, (g * a + dg * da * (1 - a)) / oa,
                          (b * a + db * da * (1 - a)) / oa, oa)

    def erase(self, sdf, bbox=None):
        x0, y0, x1, y1 = bbox or (0, 0, self.w, self.h)
        for y in range(max(0, int(y0)), min(self.h, int(math.ceil(y1)))):
            row = self.px[y]
            for x in range(max(0, int(x0)), min(self.w, int(math.ceil(x1)))):
                c = coverage(sdf(x + 0.5, y + 0.5))
                if c > 0:
                    r, g, b, a = row[x]
                    row[x] = (r, g, b, a * (1 - c))

    def save(self, path):
        write_png(path, self.w, self.h, self.px)


def vgrad(top, bottom, h):
    def f(x, y):
        t = y / h
        return tuple(top[i] * (1 - t) + bottom[i] * t for i in range(4))
    return f


WHITE = (1, 1, 1, 1)

# ---------------------------------------------------------------------------- sprites


def button_sprite(w, h):
    """A light pill with a darker lower lip; tinted by the button's colour."""
    c = Canvas(w, h)
    r = h * 0.42
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2 + 3, w / 2 - 1, h / 2 - 4, r), (0.55, 0.55, 0.55, 1))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2 - 2, w / 2 - 1, h / 2 - 4, r),
            vgrad((1, 1, 1, 1), (0.82, 0.82, 0.82, 1), h))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h * 0.3, w / 2 - r * 0.6, h * 0.12, h * 0.12), (1, 1, 1, 0.35))
    return c


def panel_sprite(w, h):
    c = Canvas(w, h)
    r = 26
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, r), (0.42, 0.62, 0.85, 1))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2, w / 2 - 5, h / 2 - 5, r - 4),
            vgrad((0.10, 0.15, 0.27, 0.97), (0.06, 0.09, 0.18, 0.97), h))
    return c


def video_card_sprite(w, h):
    """The card of a video offer: the panel with a warm border."""
    c = Canvas(w, h)
    r = 26
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, r), (1, 0.78, 0.25, 1))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2, w / 2 - 7, h / 2 - 7, r - 6),
            vgrad((0.22, 0.16, 0.32, 0.97), (0.12, 0.08, 0.2, 0.97), h))
    return c


def video_sprite(s):
    """A screen with a play triangle: the rewarded-video symbol."""
    c = Canvas(s, s)
    c.paint(lambda x, y: sd_round_rect(x, y, s / 2, s / 2, s / 2 - 2, s * 0.36, s * 0.12), WHITE)
    c.erase(lambda x, y: sd_polygon(x, y, [(s * 0.4, s * 0.32), (s * 0.68, s * 0.5), (s * 0.4, s * 0.68)]))
    return c


def frame_sprite(s):
    """A rounded outline with a clear middle: the selection highlight."""
    c = Canvas(s, s)
    c.paint(lambda x, y: abs(sd_round_rect(x, y, s / 2, s / 2, s / 2 - 5, s / 2 - 5, 20)) - 4, WHITE)
    return c


def gem_sprite(s):
    c = Canvas(s, s)
    top = [(s * 0.22, s * 0.34), (s * 0.36, s * 0.16), (s * 0.64, s * 0.16), (s * 0.78, s * 0.34)]
    body = top + [(s * 0.5, s * 0.88)]
    c.paint(lambda x, y: sd_polygon(x, y, body), (0.15, 0.75, 0.95, 1))
    c.paint(lambda x, y: sd_polygon(x, y, top + [(s * 0.5, s * 0.34)][:0] + [(s * 0.78, s * 0.34)]), (0.55, 0.92, 1, 1))
    c.paint(lambda x, y: sd_polygon(x, y, [(s * 0.22, s * 0.34), (s * 0.78, s * 0.34), (s * 0.64, s * 0.16),
                                           (s * 0.36, s * 0.16)]), (0.6, 0.95, 1, 1))
    c.paint(lambda x, y: sd_polygon(x, y, [(s * 0.36, s * 0.34), (s * 0.64, s * 0.34), (s * 0.5, s * 0.88)]),
            (0.3, 0.85, 1, 1))
    c.paint(lambda x, y: sd_segment(x, y, s * 0.4, s * 0.22, s * 0.46, s * 0.22, 1.5), (1, 1, 1, 0.9))
    return c


def pause_sprite(s):
    c = Canvas(s, s)
    c.paint(lambda x, y: sd_round_rect(x, y, s * 0.38, s / 2, s * 0.07, s * 0.25, s * 0.04), WHITE)
    c.paint(lambda x, y: sd_round_rect(x, y, s * 0.62, s / 2, s * 0.07, s * 0.25, s * 0.04), WHITE)
    return c


def lock_sprite(s):
    c = Canvas(s, s)
    c.paint(lambda x, y: abs(sd_circle(x, y, s / 2, s * 0.4, s * 0.18)) - s * 0.05
            if y < s * 0.45 else sd_segment(x, y, s * 0.32, s * 0.4, s * 0.32, s * 0.55, s * 0.05)
            if x < s / 2 else sd_segment(x, y, s * 0.68, s * 0.4, s * 0.68, s * 0.55, s * 0.05), WHITE)
    c.paint(lambda x, y: sd_round_rect(x, y, s / 2, s * 0.68, s * 0.28, s * 0.2, s * 0.05), WHITE)
    c.erase(lambda x, y: sd_circle(x, y, s / 2, s * 0.65, s * 0.05))
    c.erase(lambda x, y: sd_round_rect(x, y, s / 2, s * 0.74, s * 0.025, s * 0.07, 1))
    return c


def bullet_sprite(w, h):
    c = Canvas(w, h)
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h * 0.66, w * 0.3, h * 0.3, 2), WHITE)
    c.paint(lambda x, y: sd_polygon(x, y, [(w * 0.2, h * 0.38), (w * 0.2, h * 0.3), (w * 0.5, h * 0.04),
                                           (w * 0.8, h * 0.3), (w * 0.8, h * 0.38)]), (1, 0.86, 0.55, 1))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h * 0.93, w * 0.36, h * 0.04, 1), (0.8, 0.8, 0.8, 1))
    return c


def grenade_sprite(w, h):
    c = Canvas(w, h)
    c.paint(lambda x, y: sd_circle(x, y, w / 2, h * 0.62, w * 0.38), WHITE)
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h * 0.22, w * 0.16, h * 0.08, 2), (0.85, 0.85, 0.85, 1))
    c.paint(lambda x, y: abs(sd_circle(x, y, w * 0.72, h * 0.18, w * 0.12)) - 2, (0.85, 0.85, 0.85, 1))
    c.paint(lambda x, y: sd_segment(x, y, w * 0.3, h * 0.62, w * 0.7, h * 0.62, 1.2), (0.6, 0.6, 0.6, 1))
    return c


def knife_sprite(w, h):
    c = Canvas(w, h)
    c.paint(lambda x, y: sd_polygon(x, y, [(w * 0.3, h * 0.58), (w * 0.3, h * 0.2), (w * 0.5, h * 0.02),
                                           (w * 0.72, h * 0.2), (w * 0.72, h * 0.58)]), WHITE)
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h * 0.62, w * 0.42, h * 0.035, 1), (0.8, 0.8, 0.8, 1))
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h * 0.8, w * 0.16, h * 0.16, 3), (0.75, 0.75, 0.75, 1))
    return c


def circle_sprite(s, ring=False):
    c = Canvas(s, s)
    if ring:
        c.paint(lambda x, y: abs(sd_circle(x, y, s / 2, s / 2, s * 0.4)) - s * 0.07, WHITE)
    else:
        c.paint(lambda x, y: sd_circle(x, y, s / 2, s / 2, s / 2 - 1), WHITE)
    return c


def bar_sprite(w, h):
    c = Canvas(w, h)
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, h / 2 - 1),
            vgrad((1, 1, 1, 1), (0.8, 0.8, 0.8, 1), h))
    return c


def check_sprite(s):
    c = Canvas(s, s)
    c.paint(lambda x, y: min(sd_segment(x, y, s * 0.22, s * 0.52, s * 0.42, s * 0.72, s * 0.08),
                             sd_segment(x, y, s * 0.42, s * 0.72, s * 0.8, s * 0.3, s * 0.08)), WHITE)
    return c


def cross_sprite(s):
    c = Canvas(s, s)
    c.paint(lambda x, y: min(sd_segment(x, y, s * 0.28, s * 0.28, s * 0.72, s * 0.72, s * 0.08),
                             sd_segment(x, y, s * 0.72, s * 0.28, s * 0.28, s * 0.72, s * 0.08)), WHITE)
    return c


def crosshair_sprite(s):
    c = Canvas(s, s)
    c.paint(lambda x, y: abs(sd_circle(x, y, s / 2, s / 2, s * 0.3)) - s * 0.05, WHITE)
    for ax, ay, bx, by in ((0.5, 0.05, 0.5, 0.3), (0.5, 0.7, 0.5, 0.95), (0.05, 0.5, 0.3, 0.5), (0.7, 0.5, 0.95, 0.5)):
        c.paint(lambda x, y, a=(ax, ay, bx, by): sd_segment(x, y, a[0] * s, a[1] * s, a[2] * s, a[3] * s, s * 0.045),
                WHITE)
    c.paint(lambda x, y: sd_circle(x, y, s / 2, s / 2, s * 0.06), WHITE)
    return c


def hand_sprite(s):
    """A tapping finger with rings, for the tutorial."""
    c = Canvas(s, s)
    for r, a in ((0.3, 0.35), (0.2, 0.6)):
        c.paint(lambda x, y, r=r: abs(sd_circle(x, y, s * 0.42, s * 0.3, s * r)) - s * 0.02, (1, 1, 1, a))
    c.paint(lambda x, y: sd_segment(x, y, s * 0.42, s * 0.3, s * 0.42, s * 0.62, s * 0.075), WHITE)
    c.paint(lambda x, y: sd_round_rect(x, y, s * 0.55, s * 0.75, s * 0.2, s * 0.17, s * 0.09), WHITE)
    c.paint(lambda x, y: sd_segment(x, y, s * 0.58, s * 0.55, s * 0.58, s * 0.66, s * 0.065), WHITE)
    c.paint(lambda x, y: sd_segment(x, y, s * 0.7, s * 0.58, s * 0.7, s * 0.68, s * 0.06), WHITE)
    return c


def speaker_sprite(s):
    c = Canvas(s, s)
    c.paint(lambda x, y: sd_polygon(x, y, [(s * 0.15, s * 0.38), (s * 0.3, s * 0.38), (s * 0.5, s * 0.2),
                                           (s * 0.5, s * 0.8), (s * 0.3, s * 0.62), (s * 0.15, s * 0.62)]), WHITE)
    for r in (0.16, 0.3):
        c.paint(lambda x, y, r=r: (abs(sd_circle(x, y, s * 0.5, s * 0.5, s * r)) - s * 0.035)
                if x > s * 0.58 and abs(y - s / 2) < (x - s * 0.5) * 1.2 else 1, WHITE)
    return c


def note_sprite(s):
    c = Canvas(s, s)
    c.paint(lambda x, y: sd_circle(x, y, s * 0.32, s * 0.72, s * 0.12), WHITE)
    c.paint(lambda x, y: sd_circle(x, y, s * 0.7, s * 0.64, s * 0.12), WHITE)
    c.paint(lambda x, y: sd_segment(x, y, s * 0.42, s * 0.72, s * 0.42, s * 0.22, s * 0.035), WHITE)
    c.paint(lambda x, y: sd_segment(x, y, s * 0.8, s * 0.64, s * 0.8, s * 0.14, s * 0.035), WHITE)
    c.paint(lambda x, y: sd_polygon(x, y, [(s * 0.39, s * 0.2), (s * 0.83, s * 0.1), (s * 0.83, s * 0.22),
                                           (s * 0.39, s * 0.32)]), WHITE)
    return c


def phone_sprite(s):
    c = Canvas(s, s)
    c.paint(lambda x, y: abs(sd_round_rect(x, y, s / 2, s / 2, s * 0.17, s * 0.3, s * 0.05)) - s * 0.035, WHITE)
    for side in (-1, 1):
        for k in (0.3, 0.4):
            c.paint(lambda x, y, side=side, k=k: sd_segment(x, y, s / 2 + side * s * k, s * 0.38,
                                                            s / 2 + side * s * k, s * 0.62, s * 0.025), WHITE)
    return c


def arrow_sprite(s, left=True):
    c = Canvas(s, s)
    d = 1 if left else -1
    c.paint(lambda x, y: min(sd_segment(x, y, s / 2 + d * s * 0.15, s * 0.25, s / 2 - d * s * 0.15, s / 2, s * 0.07),
                             sd_segment(x, y, s / 2 - d * s * 0.15, s / 2, s / 2 + d * s * 0.15, s * 0.75, s * 0.07)),
            WHITE)
    return c


def star_sprite(s):
    c = Canvas(s, s)
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        r = s * (0.46 if i % 2 == 0 else 0.2)
        pts.append((s / 2 + r * math.cos(a), s / 2 + r * math.sin(a)))
    c.paint(lambda x, y: sd_polygon(x, y, pts), vgrad((1, 0.93, 0.45, 1), (1, 0.65, 0.1, 1), s))
    return c


def stage_picture(s, sky_top, sky_bottom, hill, accent):
    """A small landscape card of a stage for the main menu."""
    c = Canvas(s, s)
    r = s * 0.12

    def card(x, y):
        return sd_round_rect(x, y, s / 2, s / 2, s / 2 - 2, s / 2 - 2, r)

    c.paint(card, (1, 1, 1, 1))
    c.paint(lambda x, y: sd_round_rect(x, y, s / 2, s / 2, s / 2 - 6, s / 2 - 6, r - 4), vgrad(sky_top, sky_bottom, s))
    c.paint(lambda x, y: max(card(x, y) + 4, sd_circle(x, y, s * 0.3, s * 1.15, s * 0.55)), hill)
    c.paint(lambda x, y: max(card(x, y) + 4, sd_circle(x, y, s * 0.85, s * 1.2, s * 0.5)),
            tuple(v * 0.8 for v in hill[:3]) + (1,))
    c.paint(lambda x, y: sd_circle(x, y, s * 0.72, s * 0.3, s * 0.1), accent)
    # a running figure
    c.paint(lambda x, y: sd_circle(x, y, s * 0.4, s * 0.5, s * 0.04), (0.1, 0.1, 0.15, 1))
    for a in ((0.4, 0.54, 0.38, 0.66), (0.38, 0.66, 0.32, 0.76), (0.38, 0.66, 0.46, 0.74), (0.4, 0.57, 0.48, 0.6)):
        c.paint(lambda x, y, a=a: sd_segment(x, y, a[0] * s, a[1] * s, a[2] * s, a[3] * s, s * 0.018),
                (0.1, 0.1, 0.15, 1))
    return c


def edge_glow(w, h, color, peak, reach, weights=(1, 1, 1, 1)):
    """A glow along the screen's edges (left, right, top, bottom weights), strongest at the rim
    and gone `reach` (a fraction of the width) inside, so the middle of the scene stays clear."""
    def f(x, y):
        a = 0.0
        for d, k in ((x / w, weights[0]), ((w - x) / w, weights[1]), (y / w, weights[2]), ((h - y) / w, weights[3])):
            if k > 0 and d < reach:
                a = max(a, k * (1 - d / reach) ** 2)
        return (color[0], color[1], color[2], peak * a)
    return f


def overlay_splat(w, h, seed):
    """A gun hit: a short red-orange flash around the rim, weighted to a different side each
    time, with three impact ticks in that corner; the effects layer fades it out."""
    c = Canvas(w, h)
    weights = [(1, 0.6, 0.5, 0.8), (0.6, 1, 0.8, 0.5), (0.8, 0.8, 1, 1)][seed]
    c.paint(lambda x, y: -1, edge_glow(w, h, (1.0, 0.22, 0.08), 0.55, 0.16, weights))
    cx, cy = [(0.12, 0.8), (0.88, 0.22), (0.88, 0.8)][seed]
    for k in range(3):
        a = math.atan2(0.5 - cy, 0.5 - cx) + (k - 1) * 0.35
        r0, r1 = 0.05 * w, (0.13 + 0.03 * (k % 2)) * w
        ax, ay = cx * w + math.cos(a) * r0, cy * h + math.sin(a) * r0
        bx, by = cx * w + math.cos(a) * r1, cy * h + math.sin(a) * r1
        c.paint(lambda x, y, q=(ax, ay, bx, by): sd_segment(x, y, *q, w * 0.012), (1, 0.92, 0.75, 0.85))
    return c


def overlay_slash(w, h):
    """A melee hit: three bright slash marks across the middle over a faint red rim."""
    c = Canvas(w, h)
    c.paint(lambda x, y: -1, edge_glow(w, h, (0.95, 0.15, 0.1), 0.4, 0.12))
    for k, (ax, ay, bx, by) in enumerate(((0.15, 0.25, 0.85, 0.55), (0.2, 0.4, 0.8, 0.7), (0.25, 0.55, 0.75, 0.8))):
        c.paint(lambda x, y, a=(ax, ay, bx, by): sd_segment(x, y, a[0] * w, a[1] * h, a[2] * w, a[3] * h, w * 0.03),
                (0.9, 0.1, 0.1, 0.45))
        c.paint(lambda x, y, a=(ax, ay, bx, by): sd_segment(x, y, a[0] * w, a[1] * h, a[2] * w, a[3] * h, w * 0.012),
                (1, 0.97, 0.92, 0.95))
    return c


def overlay_blast(w, h):
    """A throwable hit: a warm flash around the rim and a thin shock ring."""
    c = Canvas(w, h)
    c.paint(lambda x, y: -1, edge_glow(w, h, (1, 0.55, 0.1), 0.6, 0.2))
    c.paint(lambda x, y: abs(sd_circle(x, y, w / 2, h / 2, w * 0.36)) - w * 0.012, (1, 0.85, 0.3, 0.7))
    return c


def overlay_head(w, h):
    """A head shot: a golden rim round the screen; the burst is a sprite of its own, placed
    away from the runner."""
    c = Canvas(w, h)
    c.paint(lambda x, y: -1, edge_glow(w, h, (1, 0.78, 0.1), 0.6, 0.16))
    return c


def head_burst(w, h):
    """The star burst behind the "HEADSHOT!" label."""
    c = Canvas(w, h)
    cx, cy = w / 2, h / 2
    pts = []
    for i in range(24):
        a = i * math.pi / 12
        r = 0.48 if i % 2 == 0 else 0.3
        pts.append((cx + r * w * math.cos(a), cy + r * h * math.sin(a)))
    c.paint(lambda x, y: sd_polygon(x, y, pts), (0.75, 0.12, 0.05, 0.85))
    c.paint(lambda x, y: abs(sd_polygon(x, y, pts)) - w * 0.006, (1, 0.85, 0.3, 0.95))
    return c


def kill_mark(s):
    """The mark over a far kill: a gold ring with four ticks pointing in, on a dark rim."""
    c = Canvas(s, s)
    m = s / 2
    ring = lambda x, y: abs(sd_circle(x, y, m, m, s * 0.34)) - s * 0.05
    ticks = [(m, s * 0.2, s * 0.035, s * 0.12), (m, s * 0.8, s * 0.035, s * 0.12),
             (s * 0.2, m, s * 0.12, s * 0.035), (s * 0.8, m, s * 0.12, s * 0.035)]
    tick = lambda x, y: min(sd_round_rect(x, y, tx, ty, hw, hh, 0) for tx, ty, hw, hh in ticks)
    c.paint(lambda x, y: min(ring(x, y), tick(x, y)) - s * 0.03, (0.03, 0.05, 0.12, 0.9))
    c.paint(lambda x, y: min(ring(x, y), tick(x, y)), (1, 0.82, 0.3, 1))
    return c


def shade_sprite(h, top=True):
    c = Canvas(4, h)
    c.paint(lambda x, y: -1, lambda x, y: (0.02, 0.04, 0.1, 0.85 * ((1 - y / h) if top else (y / h)) ** 0.9))
    return c


def play_sprite(s):
    """A video badge: a play triangle in a ring, for the rewarded-video buttons."""
    c = Canvas(s, s)
    c.paint(lambda x, y: abs(sd_circle(x, y, s / 2, s / 2, s * 0.42)) - s * 0.05, WHITE)
    c.paint(lambda x, y: sd_polygon(x, y, [(s * 0.4, s * 0.3), (s * 0.72, s * 0.5), (s * 0.4, s * 0.7)]), WHITE)
    return c


def ad_poster(w, h):
    """The house ad's picture: a dusk sky, a runner mid-leap and bullet trails in slow motion."""
    c = Canvas(w, h)
    r = h * 0.06
    c.paint(lambda x, y: sd_round_rect(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, r),
            vgrad((0.16, 0.1, 0.35, 1), (0.98, 0.5, 0.25, 1), h))
    c.paint(lambda x, y: max(sd_round_rect(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, r),
                             sd_circle(x, y, w * 0.3, h * 1.35, h * 0.6)), (0.1, 0.07, 0.16, 1))
    c.paint(lambda x, y: max(sd_round_rect(x, y, w / 2, h / 2, w / 2 - 1, h / 2 - 1, r),
                             sd_circle(x, y, w * 0.85, h * 1.4, h * 0.62)), (0.07, 0.05, 0.12, 1))
    c.paint(lambda x, y: sd_circle(x, y, w * 0.72, h * 0.34, h * 0.13), (1, 0.85, 0.45, 0.9))
    for k, yy in enumerate((0.3, 0.42, 0.52)):
        c.paint(lambda x, y, yy=yy, k=k: sd_segment(x, y, w * (0.08 + 0.05 * k), h * yy, w * (0.55 - 0.04 * k), h * (yy + 0.05),
                                                    h * 0.012), (1, 0.95, 0.7, 0.85))
        c.paint(lambda x, y, yy=yy, k=k: sd_circle(x, y, w * (0.55 - 0.04 * k), h * (yy + 0.05), h * 0.02), (1, 1, 0.85, 1))
    ink = (0.06, 0.04, 0.1, 1)
    c.paint(lambda x, y: sd_circle(x, y, w * 0.38, h * 0.36, h * 0.05), ink)
    for a in ((0.38, 0.41, 0.34, 0.58), (0.34, 0.58, 0.24, 0.66), (0.34, 0.58, 0.42, 0.7), (0.37, 0.46, 0.48, 0.42),
              (0.37, 0.46, 0.28, 0.5)):
        c.paint(lambda x, y, a=a: sd_segment(x, y, a[0] * w, a[1] * h, a[2] * w, a[3] * h, h * 0.03), ink)
    c.paint(lambda x, y: abs(sd_circle(x, y, w * 0.72, h * 0.62, h * 0.12)) - h * 0.012, (1, 0.35, 0.2, 0.9))
    c.paint(lambda x, y: min(sd_segment(x, y, w * 0.72, h * 0.46, w * 0.72, h * 0.54, h * 0.01),
                             sd_segment(x, y, w * 0.72, h * 0.7, w * 0.72, h * 0.78, h * 0.01),
                             sd_segment(x, y, w * 0.72 - h * 0.16, h * 0.62, w * 0.72 - h * 0.08, h * 0.62, h * 0.01),
                             sd_segment(x, y, w * 0.72 + h * 0.08, h * 0.62, w * 0.72 + h * 0.16, h * 0.62, h * 0.01)),
            (1, 0.35, 0.2, 0.9))
    return c


def write_sprites(out):
    jobs = {
        "Button": lambda: button_sprite(300, 88),
        "ButtonSquare": lambda: button_sprite(96, 96),
        "Panel": lambda: panel_sprite(440, 520),
        "PanelWide": lambda: panel_sprite(500, 300),
        "Card": lambda: panel_sprite(120, 120),
        "CardVideo": lambda: video_card_sprite(120, 120),
        "Video": lambda: video_sprite(64),
        "Frame": lambda: frame_sprite(130),
        "Gem": lambda: gem_sprite(96),
        "Pause": lambda: pause_sprite(64),
        "Lock": lambda: lock_sprite(64),
        "AmmoGun": lambda: bullet_sprite(32, 72),
        "AmmoThrowable": lambda: grenade_sprite(48, 72),
        "AmmoMelee": lambda: knife_sprite(32, 72),
        "Circle": lambda: circle_sprite(64),
        "Ring": lambda: circle_sprite(64, ring=True),
        "Bar": lambda: bar_sprite(240, 28),
        "Check": lambda: check_sprite(64),
        "Cross": lambda: cross_sprite(64),
        "Crosshair": lambda: crosshair_sprite(64),
        "Hand": lambda: hand_sprite(128),
        "Speaker": lambda: speaker_sprite(64),
        "Music": lambda: note_sprite(64),
        "Vibrate": lambda: phone_sprite(64),
        "ArrowLeft": lambda: arrow_sprite(64, True),
        "ArrowRight": lambda: arrow_sprite(64, False),
        "Star": lambda: star_sprite(96),
        "StageDay": lambda: stage_picture(120, (0.45, 0.7, 0.98, 1), (0.8, 0.9, 1, 1), (0.3, 0.65, 0.3, 1), (1, 0.9, 0.4, 1)),
        "StageDusk": lambda: stage_picture(120, (0.55, 0.3, 0.6, 1), (1, 0.6, 0.4, 1), (0.4, 0.3, 0.35, 1), (1, 0.75, 0.4, 1)),
        "StageNight": lambda: stage_picture(120, (0.05, 0.08, 0.25, 1), (0.2, 0.25, 0.5, 1), (0.15, 0.2, 0.3, 1), (0.9, 0.9, 1, 1)),
        "HitGun0": lambda: overlay_splat(270, 480, 0),
        "HitGun1": lambda: overlay_splat(270, 480, 1),
        "HitGun2": lambda: overlay_splat(270, 480, 2),
        "HitMelee": lambda: overlay_slash(270, 480),
        "HitThrowable": lambda: overlay_blast(270, 480),
        "HitHead": lambda: overlay_head(270, 480),
        "HeadBurst": lambda: head_burst(360, 150),
        "KillMark": lambda: kill_mark(96),
        "ShadeTop": lambda: shade_sprite(128, True),
        "ShadeBottom": lambda: shade_sprite(128, False),
        "Play": lambda: play_sprite(64),
        "AdPoster": lambda: ad_poster(480, 320),
    }
    for name, make in jobs.items():
        make().save(os.path.join(out, name + ".png"))


# ---------------------------------------------------------------------------- animators

SCREEN_SLIDE = 70  # canvas units a screen moves while it enters or leaves


def clip(duration, curves, loop=False):
    return {"duration": duration, "loop": loop, "curves": curves}


def curve(component, prop, keys, path=""):
    return {"path": path, "component": component, "property": prop, "keys": keys}


def controller(states, default):
    clips = {name: c for name, c in states.items()}
    return {"parameters": [], "clips": clips,
            "layers": [{"name": "Base", "defaultState": default,
                        "states": [{"name": name, "clip": name, "loop": c.get("loop", False)} for name, c in states.items()]}]}


def write_animators(out):
    alpha = lambda keys: curve("CanvasGroup", "alpha", keys)
    slide = lambda keys: curve("RectTransform", "anchoredPosition", keys)
    rows = lambda keys: [curve("SceneObject", "active", keys, row) for row in ("Damage", "Ammo")]
    screens = {
        # Full-screen screens: fade and slide in from below, out downwards.
        "Screen": controller({
            "Shown": clip(0.1, [alpha([[0, 1]]), slide([[0, 0, 0]])]),
            "Enter": clip(0.3, [alpha([[0, 0], [0.3, 1]]), slide([[0, 0, -SCREEN_SLIDE], [0.3, 0, 0]])]),
            "Exit": clip(0.35, [alpha([[0, 1], [0.35, 0]]), slide([[0, 0, 0], [0.35, 0, -SCREEN_SLIDE]])]),
        }, "Shown"),
        # Small labels that keep their own place: fade only; "Jump" flashes.
        "Label": controller({
            "Shown": clip(0.1, [alpha([[0, 1]])]),
            "Enter": clip(0.3, [alpha([[0, 0], [0.3, 1]])]),
            "Exit": clip(0.3, [alpha([[0, 1], [0.3, 0]])]),
            "Jump": clip(0.3, [alpha([[0, 1], [0.1, 0.55], [0.3, 1]])]),
        }, "Shown"),
        "Fade": controller({
            "Clear": clip(0.1, [alpha([[0, 0]])]),
            "Enter": clip(0.3, [alpha([[0, 0], [0.3, 1]])]),
            "Exit": clip(0.3, [alpha([[0, 1], [0.3, 0]])]),
        }, "Clear"),
        "BulletFill": controller({
            "Full": clip(0.1, [curve("Image", "color", [[0, 1, 1, 1, 1]])]),
            "Shoot": clip(0.15, [curve("Image", "color", [[0, 1, 1, 1, 1], [0.15, 0.25, 0.27, 0.35, 0.55]])]),
            "Red": clip(0.6, [curve("Image", "color", [[0, 1, 0.25, 0.2, 1], [0.3, 1, 0.6, 0.5, 1], [0.6, 1, 0.25, 0.2, 1]])],
                        loop=True),
            "Reload": clip(0.15, [curve("Image", "color", [[0, 0.25, 0.27, 0.35, 0.55], [0.15, 1, 1, 1, 1]])]),
        }, "Full"),
        "BulletOutside": controller({
            "Shown": clip(0.1, [curve("RectTransform", "sizeDelta", [[0, 56, 104]])]),
            "Enter": clip(0.25, [curve("RectTransform", "sizeDelta", [[0, 20, 40], [0.18, 66, 120], [0.25, 56, 104]])]),
        }, "Shown"),
        "BulletRow": controller({
            "Shown": clip(0.1, [alpha([[0, 1]])]),
            "EnterBulletHolder": clip(0.3, [alpha([[0, 0], [0.3, 1]])]),
            "ExitBulletHolder": clip(0.3, [alpha([[0, 1], [0.3, 0]])]),
        }, "Shown"),
        # A shop card's entrance: its icon pops up from small.
        "Card": controller({
            "Shown": clip(0.1, [curve("RectTransform", "sizeDelta", [[0, 112, 112]], "Icon")]),
            "Enter": clip(0.22, [curve("RectTransform", "sizeDelta", [[0, 24, 24], [0.15, 128, 128], [0.22, 112, 112]],
                                       "Icon")]),
        }, "Shown"),
        # The shop's stats panel: idle (hidden), in on a weapon page, out on the outfit page. Its
        # two rows are shown while it is in.
        "StatsPanel": controller({
            "IdleData": clip(0.1, [alpha([[0, 0]]), *rows([[0, 0]])]),
            "EnterData": clip(0.25, [alpha([[0, 0], [0.25, 1]]), slide([[0, 0, -40], [0.25, 0, 20]]), *rows([[0, 1]])]),
            "ExitData": clip(0.25, [alpha([[0, 1], [0.25, 0]]), slide([[0, 0, 20], [0.25, 0, -40]]),
                                    *rows([[0, 1], [0.25, 0]])]),
        }, "IdleData"),
        "Switch": controller({
            # The knob (86 wide in a 220 switch, 8 from the edge) at the right end when on.
            "Settings_On": clip(0.15, [curve("Image", "color", [[0, 0.35, 0.8, 0.45, 1]], ""),
                                       curve("RectTransform", "anchoredPosition", [[0, -8, 0]], "Knob")]),
            "Settings_Off": clip(0.15, [curve("Image", "color", [[0, 0.45, 0.45, 0.5, 1]], ""),
                                        curve("RectTransform", "anchoredPosition", [[0, -126, 0]], "Knob")]),
        }, "Settings_On"),
    }
    for name, data in screens.items():
        path = os.path.join(out, name + ".controller.json")
        os.makedirs(out, exist_ok=True)
        with open(path, "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")


# ---------------------------------------------------------------------------- templates

SPR = "Sprites/UI/"
ANIM = "Prefabs/UI/Animators/"

NAVY = [0.08, 0.12, 0.22, 1]
ORANGE = [0.98, 0.56, 0.15, 1]
TEAL = [0.16, 0.68, 0.72, 1]
RED = [0.88, 0.26, 0.24, 1]
GREEN = [0.35, 0.78, 0.35, 1]
GOLD = [1, 0.82, 0.3, 1]
TEXT = [1, 1, 1, 1]
SKINS = ["Outfit", "Gun", "Throwable", "Melee"]  # SKIN's values, in its order
DIM = [0.75, 0.82, 0.95, 1]
OUTLINE = [0.03, 0.05, 0.12, 1]


def rt(amin=(0.5, 0.5), amax=None, pivot=(0.5, 0.5), pos=(0, 0), size=(100, 100)):
    amax = amax or amin
    return {"type": "RectTransform", "anchorMin": list(amin), "anchorMax": list(amax), "pivot": list(pivot),
            "anchoredPosition": list(pos), "sizeDelta": list(size)}


def stretch():
    return rt((0, 0), (1, 1), size=(0, 0))


def node(name, comps, children=None, active=True):
    n = {"name": name, "components": comps}
    if children:
        n["children"] = children
    if not active:
        n["active"] = False
    return n


def image(sprite=None, color=WHITE, raycast=False, **extra):
    c = {"type": "Image", "color": list(color), "raycastTarget": raycast}
    if sprite:
        c["sprite"] = SPR + sprite
    c.update(extra)
    return c


def text(s, size, color=TEXT, bold=True, align="MiddleCenter", **extra):
    # Any label may end up over the scene: an outline of the opposite brightness keeps it at
    # high contrast whatever is behind it (dark for the light labels, light for the few dark
    # ones on their own tags).
    dark = 0.2126 * color[0] + 0.7152 * color[1] + 0.0722 * color[2] < 0.35
    c = {"type": "Text", "text": s, "fontSize": size, "alignment": align, "color": list(color), "raycastTarget": False,
         "outlineColor": [1, 1, 1, 1] if dark else list(OUTLINE), "outlineWidth": round(max(2.0, size * 0.05), 1)}
    if bold:
        c["fontStyle"] = "Bold"
    c.update(extra)
    return c


def label(name, s, size, rect, color=TEXT, bold=True, align="MiddleCenter"):
    return node(name, [rect, text(s, size, color, bold, align)])


def count_text(s, size, color=TEXT, bold=True, align="MiddleCenter", min_size=None):
    """A label that shows a number: it stays on one line and shrinks, down to min_size, to keep
    the largest balance (ten digits) inside its box."""
    return text(s, size, color, bold, align, horizontalOverflow="Overflow", resizeTextForBestFit=True,
                resizeTextMaxSize=size, resizeTextMinSize=min_size or max(10, size // 4))


def count_label(name, s, size, rect, color=TEXT, bold=True, align="MiddleCenter"):
    return node(name, [rect, count_text(s, size, color, bold, align)])


def button(name, caption, rect, color=ORANGE, size=64, icon=None, sprite="Button", children=None, count=False):
    kids = []
    if icon:
        kids.append(node("Icon", [rt(size=(rect["sizeDelta"][1] * 0.6, rect["sizeDelta"][1] * 0.6)), image(icon)]))
    if caption:
        kids.append((count_label if count else label)("Label", caption, size, stretch(), TEXT))
    kids += children or []
    return node(name, [rect, image(sprite, color, raycast=True), {"type": "Button"}], kids)


def icon_button(name, icon, rect, color=TEAL):
    return button(name, None, rect, color, icon=icon, sprite="ButtonSquare")


def screen(name, controller_comp, children, anim="Screen", group=True, extra=None):
    comps = [stretch()]
    if group:
        comps.append({"type": "CanvasGroup"})
    if anim:
        comps.append({"type": "Animator", "controller": ANIM + anim, "unscaledTime": True})
    if controller_comp:
        comps.append(controller_comp)
    comps += extra or []
    return node(name, comps, children)


def panel(name, rect, children, sprite="Panel"):
    return node(name, [rect, image(sprite, WHITE)], children)


def dim_backdrop(alpha=0.55, raycast=True):
    """A full-screen dark veil behind a dialog; it also keeps taps off the screens behind."""
    return node("Backdrop", [stretch(), image(None, [0.02, 0.03, 0.08, alpha], raycast=raycast)])


def dialog(name, controller, title, message, yes_caption, no_caption, yes_color=RED, no_color=TEAL, icon=None):
    kids = [
        label("Title", title, 92, rt(pivot=(0.5, 1), amin=(0.5, 1), pos=(0, -70), size=(780, 120))),
        label("Message", message, 54, rt(pos=(0, 40 if icon is None else -20), size=(760, 260)), DIM, bold=False),
        button("Yes", yes_caption, rt((0.5, 0), pivot=(0.5, 0), pos=(-200, 80), size=(340, 150)), yes_color, 64),
        button("No", no_caption, rt((0.5, 0), pivot=(0.5, 0), pos=(200, 80), size=(340, 150)), no_color, 64),
    ]
    if icon:
        kids.insert(1, node("Icon", [rt(amin=(0.5, 1), pivot=(0.5, 1), pos=(0, -200), size=(150, 150)), image(icon)]))
    return screen(name, controller, [dim_backdrop(), panel("Panel", rt(size=(900, 1000)), kids)])


def write_templates(out):
    t = {}

    # Main menu: stage pictures, title, play and the three small buttons, laid round the runner,
    # who stands left of the centre between 380 and 780 above the bottom.
    pictures = []
    for i, pic in enumerate(["StageDay", "StageDusk", "StageNight", "StageDay", "StageDusk"]):
        pictures.append(node("Stage%d" % (i + 1), [rt(pos=(-400 + i * 200, 0), size=(150, 150)), image(pic)]))
    t["UIMainMenu"] = screen("UIMainMenu", {
        "type": "UIMainMenu", "anim": ".", "textAnim": "Title", "play": "Play", "skin": "Buttons/Shop",
        "setting": "Buttons/Setting", "stageSelect": "Buttons/StageSelect",
        "stageImage": ["Pictures/Stage%d" % (i + 1) for i in range(5)]}, [
        node("ShadeTop", [rt((0, 1), (1, 1), (0.5, 1), size=(0, 900)), image("ShadeTop")]),
        node("ShadeBottom", [rt((0, 0), (1, 0), (0.5, 0), size=(0, 480)), image("ShadeBottom")]),
        node("Title", [rt((0.5, 1), pivot=(0.5, 1), pos=(0, -360), size=(1000, 200)), {"type": "CanvasGroup"},
                       {"type": "Animator", "controller": ANIM + "Label", "unscaledTime": True}], [
            node("Text", [stretch(), text("SLOWFIRE", 150, TEXT, horizontalOverflow="Overflow")]),
        ]),
        label("Tagline", "tap to shoot in slow motion", 52, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -570), size=(1000, 80)),
              TEXT, bold=False),
        node("Pictures", [rt((0.5, 1), pivot=(0.5, 1), pos=(0, -175), size=(1000, 170))], pictures),
        # The cross-promotion panel: hidden until the SDK controller plays an app's video on it.
        node("CPVideo", [rt((0.5, 0), pivot=(0.5, 0), pos=(0, 830), size=(620, 430)), image("Panel", WHITE, raycast=True),
                         {"type": "Button"},
                         {"type": "CPVideo", "videoPlayer": "CPVideo/Video", "gameTitle": "CPVideo/Title/Text",
                          "picture": "CPVideo/Video", "button": "CPVideo"}], [
            node("Video", [rt((0.5, 1), pivot=(0.5, 1), pos=(0, -18), size=(560, 315)),
                           image(None, [0.08, 0.09, 0.14, 1], preserveAspect=True),
                           {"type": "VideoPlayer", "drawOverlay": False}]),
            node("Title", [rt((0.5, 0), pivot=(0.5, 0), pos=(0, 22), size=(580, 64))], [
                node("Text", [stretch(), text("", 44, TEXT)])]),
        ], active=False),
        button("Play", "PLAY", rt((0.5, 0), pivot=(0.5, 0), pos=(260, 390), size=(440, 180)), ORANGE, 96),
        node("Buttons", [rt((0.5, 0), pivot=(0.5, 0), pos=(0, 140), size=(1000, 200))], [
            node("Shop", [rt(pos=(-300, 0), size=(240, 200))], [
                icon_button("Button", "Star", rt(pos=(0, 20), size=(130, 130)), GOLD),
                label("Caption", "SHOP", 44, rt(pos=(0, -80), size=(240, 60)))]),
            node("StageSelect", [rt(pos=(0, 0), size=(240, 200))], [
                icon_button("Button", "StageDay", rt(pos=(0, 20), size=(130, 130)), TEAL),
                label("Caption", "STAGES", 44, rt(pos=(0, -80), size=(240, 60)))]),
            node("Setting", [rt(pos=(300, 0), size=(240, 200))], [
                icon_button("Button", "Speaker", rt(pos=(0, 20), size=(130, 130)), TEAL),
                label("Caption", "SETTINGS", 44, rt(pos=(0, -80), size=(260, 60)))]),
        ]),
    ])
    # Buttons of the small group are the "Button" children.
    mm = t["UIMainMenu"]["components"][-1]
    mm["skin"], mm["setting"], mm["stageSelect"] = "Buttons/Shop/Button", "Buttons/Setting/Button", "Buttons/StageSelect/Button"

    # Settings: three switches and confirm.
    def switch(name, icon, y):
        return node(name, [rt(pos=(0, y), size=(760, 170))], [
            node("Icon", [rt((0, 0.5), pivot=(0, 0.5), pos=(20, 0), size=(120, 120)), image(icon)]),
            label("Label", name.upper(), 64, rt((0, 0.5), pivot=(0, 0.5), pos=(170, 0), size=(360, 120)), TEXT, True, "MiddleLeft"),
            node("Switch", [rt((1, 0.5), pivot=(1, 0.5), pos=(-10, 0), size=(220, 110)), image("Button", GREEN, raycast=True),
                            {"type": "Button"},
                            {"type": "Animator", "controller": ANIM + "Switch", "unscaledTime": True}], [
                node("Knob", [rt((1, 0.5), pivot=(1, 0.5), pos=(-8, 6), size=(86, 86)), image("Circle")])]),
        ])

    t["UISetting"] = screen("UISetting", {
        "type": "UISetting", "anim": ".", "sound": "Panel/Sound/Switch", "music": "Panel/Music/Switch",
        "vibrate": "Panel/Vibrate/Switch", "confirm": "Panel/Confirm", "soundAnim": "Panel/Sound/Switch",
        "musicAnim": "Panel/Music/Switch", "vibrateAnim": "Panel/Vibrate/Switch"}, [
        dim_backdrop(), panel("Panel", rt(size=(900, 1100)), [
            label("Title", "SETTINGS", 92, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -60), size=(800, 120))),
            switch("Sound", "Speaker", 220), switch("Music", "Music", 30), switch("Vibrate", "Vibrate", -160),
            button("Confirm", "OK", rt((0.5, 0), pivot=(0.5, 0), pos=(0, 70), size=(440, 150)), ORANGE, 72),
        ])])

    # Stage select: three pages of a 3 x 3 grid in a pager with arrows and page dots, back and play.
    pages = []
    for p in range(3):
        # The pager holds its content 31 units up; the pages sit that much lower to stay centred.
        pages.append(node("Page%d" % (p + 1), [rt(pos=(0, -31), size=(900, 900)),
                                               {"type": "GridLayoutGroup", "cellSize": [260, 260], "spacing": [30, 30],
                                                "childAlignment": "MiddleCenter", "constraint": "FixedColumnCount",
                                                "constraintCount": 3}]))
    dots = [node("Dot%d" % (p + 1), [rt(pos=(-60 + p * 60, 0), size=(34, 34)), image("Ring", GOLD)]) for p in range(3)]
    t["StageSelection"] = screen("StageSelection", {
        "type": "UIStageSelect", "anim": ".", "mainMenu": "Back", "playGame": "PlayGame", "pager": "Panel/View",
        "panelStage": ["Panel/View/Pages/Page1", "Panel/View/Pages/Page2", "Panel/View/Pages/Page3"]}, [
        dim_backdrop(0.4),
        label("Title", "SELECT STAGE", 96, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -150), size=(1000, 130))),
        panel("Panel", rt(pos=(0, 60), size=(980, 1080)), [
            node("View", [rt(pos=(0, 30), size=(900, 900)), image(None, [0, 0, 0, 0.001], raycast=True),
                          {"type": "RectMask2D"},
                          {"type": "ScrollRect", "content": "Panel/View/Pages", "vertical": False,
                           "movementType": "Unrestricted", "inertia": False},
                          {"type": "UIScrollSnapping", "currPage": ["Panel/Dots/Dot%d" % (p + 1) for p in range(3)],
                           "pageImg": [SPR + "Ring", SPR + "Circle"], "next": "Panel/Next", "prev": "Panel/Prev"}], [
                node("Pages", [rt(size=(900, 900))], pages)]),
            node("Dots", [rt((0.5, 0), pivot=(0.5, 0), pos=(0, 40), size=(300, 40))], dots),
            icon_button("Prev", "ArrowLeft", rt((0, 0.5), pivot=(0.5, 0.5), pos=(20, 30), size=(110, 110)), TEAL),
            icon_button("Next", "ArrowRight", rt((1, 0.5), pivot=(0.5, 0.5), pos=(-20, 30), size=(110, 110)), TEAL),
        ]),
        icon_button("Back", "ArrowLeft", rt((0, 0), pivot=(0, 0), pos=(60, 140), size=(170, 170)), TEAL),
        button("PlayGame", "PLAY", rt((0.5, 0), pivot=(0.5, 0), pos=(60, 140), size=(560, 180)), ORANGE, 90),
    ])

    t["StageButton"] = node("StageButton", [
        rt(size=(260, 260)), image("Card", WHITE, raycast=True), {"type": "Button"},
        {"type": "StageButton", "levelText": "Number", "stageText": "Caption", "statusText": "Status",
         "unlocked": ".", "colorChange": [[1, 1, 1, 1], [1, 0.82, 0.3, 1]], "selectPanel": "Select", "locked": "Locked"}], [
        node("Select", [rt((0, 0), (1, 1), size=(20, 20)), image("Frame", GOLD)], active=False),
        label("Caption", "STAGE", 38, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -22), size=(240, 50)), DIM),
        label("Status", "", 32, rt((0.5, 0), pivot=(0.5, 0), pos=(0, 20), size=(240, 44)), DIM, bold=False),
        node("Locked", [rt((0, 0), (1, 1), size=(-12, -12)), image("Card", [0.05, 0.07, 0.12, 0.85])], [
            node("Lock", [rt(pos=(-96, 0), size=(56, 56)), image("Lock", DIM)])]),
        # Over the lock cover, so a locked stage still shows its number, the padlock beside it.
        label("Number", "1", 110, rt(pos=(0, 0), size=(240, 130))),
    ])

    t["UITutorial"] = screen("UITutorial", {"type": "UITutorial"}, [
        node("Hand", [rt(pos=(80, -200), size=(260, 260)), image("Hand")]),
        node("Banner", [rt((0.5, 0.5), pivot=(0.5, 0.5), pos=(0, -420), size=(900, 170)), image("PanelWide")], [
            label("Text", "TAP TO SHOOT!", 80, stretch(), GOLD)]),
    ], anim=None)

    # HUD: the pause button top-left, the magazine row at the bottom, checkpoint marks on top.
    t["UIGameplay"] = screen("UIGameplay", {
        "type": "UIGameplay", "anim": ".", "bulletAnim": "Bullets", "pause": "Pause", "bulletParent": "Bullets",
        "checkpointParent": "Checkpoints", "bulletCount": "BulletCount", "killCount": "KillCount",
        "ammoHolderCollector": [SPR + "AmmoGun", SPR + "AmmoThrowable", SPR + "AmmoMelee"]}, [
        icon_button("Pause", "Pause", rt((0, 1), pivot=(0, 1), pos=(40, -40), size=(150, 150)), TEAL),
        node("Bullets", [rt((0.5, 0), pivot=(0.5, 0), pos=(0, 70), size=(1000, 140)), {"type": "CanvasGroup"},
                         {"type": "Animator", "controller": ANIM + "BulletRow", "unscaledTime": True},
                         {"type": "HorizontalLayoutGroup", "spacing": 14, "childAlignment": "MiddleCenter"}]),
        node("Checkpoints", [rt((0.5, 1), pivot=(0.5, 1), pos=(0, -230), size=(700, 50)),
                             {"type": "HorizontalLayoutGroup", "spacing": 20, "childAlignment": "MiddleCenter"}]),
        # The rounds left, above the row, for a magazine larger than the row.
        node("BulletCount", [rt((0.5, 0), pivot=(0.5, 0), pos=(0, 215), size=(400, 80)), text("", 64)],
             active=False),
        # The stage's kills, under the cash display.
        node("KillCount", [rt((1, 1), pivot=(1, 1), pos=(-40, -175), size=(290, 90)),
                           text("KILLS 0", 56, align="MiddleRight")]),
    ])

    t["UIBullet"] = node("UIBullet", [rt(size=(56, 104)),
                                      {"type": "Animator", "controller": ANIM + "BulletOutside", "unscaledTime": True,
                                       "keepStateOnDisable": True},
                                      image("AmmoGun", [0.05, 0.07, 0.12, 0.55]),
                                      {"type": "UIBullet", "bulletFill": "Fill", "bulletHolder": ".",
                                       "bulletOutsideAnim": ".", "bulletFillAnim": "Fill"}], [
        node("Fill", [rt((0, 0), (1, 1), size=(-8, -8)), image("AmmoGun"),
                      {"type": "Animator", "controller": ANIM + "BulletFill", "unscaledTime": True,
                       "keepStateOnDisable": True}]),
    ])
    t["UICheckpoint"] = node("UICheckpoint", [rt(size=(44, 44)), image("Ring", DIM),
                                              {"type": "UICheckpoint", "checkpointFill": "Fill"}], [
        node("Fill", [rt(size=(26, 26)), image("Circle", GOLD)], active=False)])

    # The input blocker: invisible, but takes every ray.
    t["UIRaycast"] = node("UIRaycast", [stretch(), image(None, [0, 0, 0, 0.001], raycast=True)])
    t["Transition"] = node("Transition", [stretch(), {"type": "UITransition", "background": "Background"}], [
        node("Background", [stretch(), image(None, [0.05, 0.07, 0.14, 0], raycast=True)])])

    t["UIPause"] = dialog("UIPause", {"type": "UIPause", "anim": ".", "yes": "Panel/Yes", "no": "Panel/No"},
                          "PAUSED", "Leave this stage?\nGems earned here are lost.", "LEAVE", "RESUME", RED, ORANGE,
                          icon="Pause")
    t["UILeaveConfirm"] = dialog("UILeaveConfirm", {"type": "UILeaveConfirm", "anim": ".", "yes": "Panel/Yes",
                                                    "no": "Panel/No"},
                                 "QUIT?", "Do you really want\nto leave the game?", "YES", "NO", RED, TEAL)

    # End screens: a badge over a panel with the stage's numbers, the video offer (when a
    # rewarded video is ready) and the plain claim under it, and the six gems that fly to the
    # cash display, laid over everything.
    def gem_holder(start):
        gems = [node("Gem%d" % i, [rt(pos=start, size=(96, 96)), image("Gem")]) for i in range(6)]
        return node("GemHolder", [stretch()], gems, active=False)

    def video_button(name, caption, y, color):
        return button(name, None, rt(pos=(0, y), size=(700, 190)), color, children=[
            node("Icon", [rt((0, 0.5), pivot=(0, 0.5), pos=(50, 6), size=(110, 110)), image("Play")]),
            label("Label", caption, 72, rt((0, 0.5), pivot=(0, 0.5), pos=(180, 6), size=(500, 120)), TEXT, True,
                  "MiddleLeft")])

    def stat(name, icon, icon_color, x, value):
        return node(name, [rt(pos=(x, -100), size=(360, 170)), image("Card", [0.05, 0.08, 0.16, 1])], [
            node("Icon", [rt((0, 0.5), pivot=(0, 0.5), pos=(30, 0), size=(110, 110)), image(icon, icon_color)]),
            count_label("Value", value, 84, rt((0, 0.5), pivot=(0, 0.5), pos=(160, 0), size=(190, 120)), TEXT, True,
                  "MiddleLeft")])

    t["UIWin"] = screen("UIWin", {
        "type": "UIWin", "anim": ".", "claim": "Claim", "claim2x": "Claim2X", "claim3x": "Claim3X",
        "kill_Text": "Panel/Kills/Value", "cash_Text": "Panel/Gems/Value", "claim_Text": "Claim/Label",
        "levelText": "Panel/Level", "getGem": ["GemHolder/Gem%d" % i for i in range(6)], "gemHolder": "GemHolder"}, [
        dim_backdrop(0.55),
        panel("Panel", rt(pos=(0, 230), size=(900, 760)), [
            label("Title", "STAGE CLEAR!", 104, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -150), size=(860, 130)), GOLD),
            count_label("Level", "Lv 1", 64, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -270), size=(800, 80)), DIM),
            stat("Kills", "Crosshair", RED, -200, "X0"),
            stat("Gems", "Gem", WHITE, 200, "X0"),
            label("Caption", "gems earned this stage", 44, rt((0.5, 0), pivot=(0.5, 0), pos=(0, 60), size=(800, 60)),
                  DIM, False),
        ]),
        node("Badge", [rt(pos=(0, 640), size=(280, 280)), image("Star")]),
        video_button("Claim2X", "2X GEMS", -233, GREEN),
        video_button("Claim3X", "3X GEMS", -233, [0.62, 0.36, 0.9, 1]),
        button("Claim", "Claim: 0 Gems", rt(pos=(0, -440), size=(560, 140)), TEAL, 58, count=True),
        gem_holder((0, -336)),
    ])

    t["UILose"] = screen("UILose", {
        "type": "UILose", "anim": ".", "nothanks": "NoThanks", "skipLevel": "SkipLevel",
        "noThanks_Text": "NoThanks/Label", "kill_Text": "Panel/Kills/Value", "levelText": "Panel/Level",
        "getGem": ["GemHolder/Gem%d" % i for i in range(6)], "gemHolder": "GemHolder"}, [
        dim_backdrop(0.6),
        panel("Panel", rt(pos=(0, 250), size=(900, 700)), [
            label("Title", "YOU WERE HIT", 100, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -150), size=(860, 130)), RED),
            count_label("Level", "Lv 1", 64, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -270), size=(800, 80)), DIM),
            node("Kills", [rt(pos=(0, -110), size=(420, 170)), image("Card", [0.05, 0.08, 0.16, 1])], [
                node("Icon", [rt((0, 0.5), pivot=(0, 0.5), pos=(40, 0), size=(110, 110)), image("Crosshair", RED)]),
                count_label("Value", "X0", 84, rt((0, 0.5), pivot=(0, 0.5), pos=(180, 0), size=(220, 120)), TEXT, True,
                      "MiddleLeft")]),
            label("Caption", "skip it, or try again", 44, rt((0.5, 0), pivot=(0.5, 0), pos=(0, 50), size=(800, 60)),
                  DIM, False),
        ]),
        node("Badge", [rt(pos=(0, 620), size=(260, 260)), image("Circle", RED)], [
            node("Cross", [rt(size=(200, 200)), image("Cross")])]),
        video_button("SkipLevel", "SKIP LEVEL", -200, GREEN),
        button("NoThanks", "Claim: 0 Gem", rt(pos=(0, -420), size=(560, 140)), TEAL, 58, count=True),
        gem_holder((0, -259)),
    ])

    # The house ads' screen, over everything: an interstitial card, or a rewarded video with
    # its countdown, progress bar and close button. The video frame matches the video
    # player's default viewport (10 %..90 % across, 35 %..65 % up).
    ad_tag = lambda: node("AdTag", [rt((0, 1), pivot=(0, 1), pos=(50, -60), size=(120, 70)), image("Button", GOLD)], [
        label("Text", "AD", 44, stretch(), NAVY)])
    close = lambda name, active=True: icon_button(name, "Cross", rt((1, 1), pivot=(1, 1), pos=(-40, -40), size=(130, 130)),
                                                  [0.2, 0.22, 0.3, 1])
    f = "FullScreen/"
    t["UIHouseAd"] = node("UIHouseAd", [stretch(), {"type": "HouseAdsScreen",
        "fullScreen": "FullScreen", "banner": "Banner",
        "interstitialPanel": f + "Interstitial", "rewardedPanel": f + "Rewarded",
        "interstitialClose": f + "Interstitial/Close", "interstitialCountdown": f + "Interstitial/Countdown/Text",
        "interstitialTitle": f + "Interstitial/Card/Title", "rewardedClose": f + "Rewarded/Close",
        "rewardedCountdown": f + "Rewarded/Countdown", "rewardedProgress": f + "Rewarded/Progress/Fill",
        "rewardedTitle": f + "Rewarded/Title", "videoPlayer": f + "Rewarded/Video",
        "poster": f + "Rewarded/Video/Poster", "interstitialCard": f + "Interstitial/Card",
        "bannerButton": "Banner", "bannerTitle": "Banner/Title"}], [node("FullScreen", [stretch()], [
        node("Backdrop", [stretch(), image(None, [0.01, 0.01, 0.03, 1], raycast=True)]),
        node("Interstitial", [stretch()], [
            # The card opens the advertised app's link when tapped.
            node("Card", [rt(pos=(0, -20), size=(960, 1460)), image("Panel", WHITE, raycast=True), {"type": "Button"}], [
                node("Poster", [rt((0.5, 1), pivot=(0.5, 1), pos=(0, -110), size=(880, 587)), image("AdPoster")]),
                label("Title", "Slowfire", 120, rt(pos=(0, -130), size=(900, 150)), GOLD),
                label("Tagline", "One finger. Slow motion.\nEvery shot counts.", 56, rt(pos=(0, -330), size=(880, 180)),
                      DIM, False),
                label("Free", "FREE TO PLAY", 64, rt((0.5, 0), pivot=(0.5, 0), pos=(0, 90), size=(800, 90)), TEXT),
            ]),
            ad_tag(),
            close("Close"),
            node("Countdown", [rt((1, 1), pivot=(1, 1), pos=(-40, -40), size=(130, 130)), image("Ring", DIM)], [
                label("Text", "3", 60, stretch(), TEXT)]),
        ]),
        node("Rewarded", [stretch()], [
            ad_tag(),
            label("Countdown", "Reward in 10 s", 68, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -200), size=(900, 100)), TEXT),
            close("Close"),
            node("Frame", [rt((0.1, 0.35), (0.9, 0.65), size=(28, 28)), image("Card", [0.3, 0.34, 0.45, 1])]),
            node("Video", [rt((0.1, 0.35), (0.9, 0.65), size=(0, 0)), {"type": "VideoPlayer"}], [
                node("Poster", [stretch(), image("AdPoster")])]),
            label("Title", "Slowfire", 88, rt((0.5, 0.35), pivot=(0.5, 1), pos=(0, -40), size=(900, 110)), GOLD),
            node("Progress", [rt((0.5, 0.35), pivot=(0.5, 1), pos=(0, -180), size=(864, 36)),
                              image("Bar", [0.15, 0.2, 0.35, 1])], [
                node("Fill", [rt((0, 0), (1, 1), size=(-8, -8)),
                              image("Bar", GOLD, imageType="Filled", fillMethod="Horizontal", fillOrigin=0,
                                    fillAmount=0)])]),
            label("Hint", "Watch to the end to earn your reward", 46, rt((0.5, 0.35), pivot=(0.5, 1), pos=(0, -250),
                                                                          size=(900, 70)), DIM, False),
        ], active=False),
    ]),
        # The bottom banner: a strip that opens the advertised app's link when tapped.
        node("Banner", [rt((0, 0), (1, 0), (0.5, 0), size=(0, 130)), image(None, [0.04, 0.05, 0.1, 0.96], raycast=True),
                        {"type": "Button"}], [
            node("Rule", [rt((0, 1), (1, 1), (0.5, 1), size=(0, 6)), image(None, GOLD)]),
            node("Picture", [rt((0, 0.5), pivot=(0, 0.5), pos=(24, -2), size=(156, 104)), image("AdPoster")]),
            label("Title", "Slowfire", 58, rt((0, 0.5), pivot=(0, 0.5), pos=(205, 20), size=(600, 70)), GOLD, True,
                  "MiddleLeft"),
            label("Line", "Twenty stages of slow-motion action", 38, rt((0, 0.5), pivot=(0, 0.5), pos=(205, -30),
                                                                        size=(700, 50)), DIM, False, "MiddleLeft"),
            node("AdTag", [rt((1, 0.5), pivot=(1, 0.5), pos=(-30, 0), size=(96, 56)), image("Button", GOLD)], [
                label("Text", "AD", 36, stretch(), NAVY)]),
        ], active=False),
    ])

    # Shop: tabs, a grid the shop fills with one card per catalogue entry (cloned from the hidden
    # ItemTemplate), the selected item's stats, buy and back. Each tab is its released look (a
    # button) beside its pressed look (the same tab lit, not a button); one of the two shows.
    tab_names = ["Outfit", "Gun", "Throw", "Melee"]
    tabs = []
    for i, n in enumerate(tab_names):
        at = rt(pos=(-330 + i * 220, 0), size=(210, 110))
        tab = button("Tab%s" % n, n.upper(), at, TEAL, 40)
        tab["components"].append({"type": "SetPage", "tabPress": "Panel/Tabs/Tab%sOn" % n, "currSkin": SKINS[i]})
        pressed = button("Tab%sOn" % n, n.upper(), dict(at), ORANGE, 40)
        pressed["components"] = [c for c in pressed["components"] if c["type"] != "Button"]
        pressed["active"] = False
        tabs += [tab, pressed]
    # A card fills one cell of five per row (the shop sizes the cells from the grid's width). Its
    # four looks are the hidden style images under Looks.
    card = "Panel/ItemTemplate"  # paths are from the screen's root
    looks = {"Equipped": GOLD, "Normal": WHITE, "Locked": [0.55, 0.58, 0.66, 1], "Selected": [0.55, 0.9, 0.95, 1]}
    item = node("ItemTemplate", [rt(size=(176, 176)), image("Card", WHITE, raycast=True), {"type": "Button"},
                                 {"type": "Animator", "controller": ANIM + "Card", "unscaledTime": True},
                                 dict({"type": "UISkinButton", "anim": card, "priceText": card + "/Price/Value",
                                       "priceTag": card + "/Price", "lockIcon": card + "/Lock",
                                       "imageSkin": card + "/Icon", "buttonImage": card, "buttonSkin": card},
                                      **{k.lower() + "Skin": card + "/Looks/" + k for k in looks})], [
        node("Looks", [rt(size=(0, 0))], [node(k, [rt(size=(0, 0)), image("Card", c)]) for k, c in looks.items()],
             active=False),
        node("Icon", [rt(pos=(0, 14), size=(112, 112)), image("Star")]),
        node("Lock", [rt((1, 1), pivot=(1, 1), pos=(-8, -8), size=(40, 40)), image("Lock")]),
        node("Price", [rt((0.5, 0), pivot=(0.5, 0), pos=(0, 6), size=(170, 40))], [
            node("Gem", [rt((0, 0.5), pivot=(0, 0.5), pos=(14, 0), size=(32, 32)), image("Gem")]),
            node("Value", [rt((0, 0.5), pivot=(0, 0.5), pos=(50, 0), size=(116, 40)),
                           count_text("0", 30, align="MiddleLeft")])])], active=False)
    t["UIShop"] = screen("UIShop", {
        "type": "UIShop", "back": "Back", "buyButton": "Buy", "buyPrice": "Buy/Label",
        "allPage": ["Panel/Tabs/Tab%s" % n for n in tab_names],
        "pages": ["Panel/View/Pages/%s" % n for n in tab_names], "pager": "Panel/View",
        "itemTemplate": "Panel/ItemTemplate",
        "damagePower": "Panel/Stats/Damage/Value", "maxAmmo": "Panel/Stats/Ammo/Value",
        "animData": "Panel/Stats", "damageHolder": "Panel/Stats/Damage", "ammoHolder": "Panel/Stats/Ammo"}, [
        node("ShadeBottom", [rt((0, 0), (1, 0), (0.5, 0), size=(0, 1200)), image("ShadeBottom")]),
        label("Title", "SHOP", 110, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -170), size=(800, 140))),
        panel("Panel", rt((0.5, 0), pivot=(0.5, 0), pos=(0, 330), size=(1000, 860)), [
            node("Tabs", [rt((0.5, 1), pivot=(0.5, 1), pos=(0, -30), size=(900, 110))], tabs),
            # One page per tab in a pager: a swipe past a quarter of the screen turns the page.
            node("View", [rt(pos=(0, -30), size=(880, 540)), image(None, [0, 0, 0, 0.001], raycast=True),
                          {"type": "RectMask2D"},
                          {"type": "ScrollRect", "content": "Panel/View/Pages", "vertical": False,
                           "movementType": "Unrestricted", "inertia": False},
                          {"type": "UIScrollSnapping", "swipeScreenFraction": 0.25}], [
                node("Pages", [rt(size=(880, 540))], [
                    node(n, [rt(pos=(0, -31), size=(880, 540)),
                             {"type": "GridLayoutGroup", "cellSize": [176, 176], "spacing": [0, 0],
                              "childAlignment": "UpperCenter", "constraint": "FixedColumnCount", "constraintCount": 5}])
                    for n in ["Outfit", "Gun", "Throw", "Melee"]])]),
            item,
            node("Stats", [rt((0.5, 0), pivot=(0.5, 0), pos=(0, 20), size=(900, 60)), {"type": "CanvasGroup"},
                           {"type": "Animator", "controller": ANIM + "StatsPanel", "unscaledTime": True}], [
                node("Damage", [rt((0, 0.5), pivot=(0, 0.5), pos=(40, 0), size=(400, 60))], [
                    node("Value", [stretch(), count_text("", 40, DIM, align="MiddleLeft")])], active=False),
                node("Ammo", [rt((1, 0.5), pivot=(1, 0.5), pos=(-40, 0), size=(400, 60))], [
                    node("Value", [stretch(), count_text("", 40, DIM, align="MiddleRight")])], active=False)]),
        ]),
        icon_button("Back", "ArrowLeft", rt((0, 0), pivot=(0, 0), pos=(60, 130), size=(170, 170)), TEAL),
        button("Buy", "BUY", rt((0.5, 0), pivot=(0.5, 0), pos=(60, 130), size=(560, 170)), ORANGE, 80, count=True),
    ])

    t["UICash"] = node("UICash", [rt((1, 1), pivot=(1, 1), pos=(-40, -50), size=(290, 110)), {"type": "CanvasGroup"},
                                  {"type": "Animator", "controller": ANIM + "Label", "unscaledTime": True},
                                  image("Button", [0.06, 0.09, 0.18, 0.8]),
                                  {"type": "UICash", "anim": ".", "cash_Text": "Value", "gem": "Gem"}], [
        node("Gem", [rt((0, 0.5), pivot=(0, 0.5), pos=(16, 0), size=(86, 86)), image("Gem")]),
        count_label("Value", "0", 64, rt((0, 0.5), pivot=(0, 0.5), pos=(112, 0), size=(170, 100)), TEXT, True,
                    "MiddleLeft"),
    ])
    t["UILevel"] = node("UILevel", [rt((0.5, 1), pivot=(0.5, 1), pos=(0, -55), size=(360, 110)), {"type": "CanvasGroup"},
                                    {"type": "Animator", "controller": ANIM + "Label", "unscaledTime": True},
                                    image("Button", [0.06, 0.09, 0.18, 0.8]),
                                    {"type": "UILevel", "level_Text": "Text", "anim": "."}], [
        count_label("Text", "Level 1", 64, stretch(), TEXT)])

    overlays = []
    for i, spr in enumerate(["HitGun0", "HitGun1", "HitGun2", "HitMelee", "HitThrowable", "HitHead"]):
        # The burst's height is placed by UIVFX, clear of the runner.
        kids = [node("Burst", [rt((0.5, 0), pivot=(0.5, 0.5), pos=(0, 1500), size=(760, 300)), image("HeadBurst")], [
            label("Text", "HEADSHOT!", 104, stretch(), GOLD)])] if i == 5 else None
        overlays.append(node("Hit%d" % i, [stretch(), image(spr)], kids, active=False))
    t["UIVFX"] = node("UIVFX", [stretch(), {"type": "UIVFX", "uiVFX": ["Overlays/Hit%d" % i for i in range(6)],
                                            "skinNotification": "Notification", "lbl_textType": "Notification/Type",
                                            "icon": "Notification/Icon", "burst": "Overlays/Hit5/Burst",
                                            "killMark": "KillMark"}], [
        node("Overlays", [stretch()], overlays),
        node("KillMark", [rt((0, 0), pivot=(0.5, 0.5), size=(150, 150)), image("KillMark")], active=False),
        node("Notification", [rt((0.5, 1), pivot=(0.5, 1), pos=(0, -300), size=(760, 200)), image("PanelWide")], [
            node("Icon", [rt((0, 0.5), pivot=(0, 0.5), pos=(30, 0), size=(140, 140)), image("Star")]),
            label("New", "NEW", 46, rt((0, 1), pivot=(0, 1), pos=(200, -30), size=(500, 60)), GOLD, True, "MiddleLeft"),
            label("Type", "Gun", 70, rt((0, 0), pivot=(0, 0), pos=(200, 30), size=(500, 90)), TEXT, True, "MiddleLeft"),
        ], active=False),
    ])

    # The offer: three slots (icon, label, price with a gem or a video symbol) and done.
    def offer_slot(i):
        at = "Cards/Offer%d/" % (i + 1)  # paths are from the screen's root
        return node("Offer%d" % (i + 1), [
            rt(pos=(-310 + i * 310, 0), size=(290, 400)), image("Card", WHITE, raycast=True), {"type": "Button"},
            {"type": "UIInGameShopButton", "valueGem": [50, 80, 100, 150, 200], "text_PriceRT": at + "Price",
             "text_Price": at + "Price", "text_Label": at + "Caption", "shopButton": at[:-1], "imageButton": at[:-1],
             "imageGem": at + "Gem", "imageAds": at + "Ads", "imageIcon": at + "Icon", "spriteIcon": SPR + "Gem",
             "buttonSprite": [SPR + "CardVideo", SPR + "Card"], "adsTextPos": [26, 60], "gemTextPos": [26, 60]}], [
            node("Icon", [rt(pos=(0, 70), size=(170, 170)), image("Gem")]),
            label("Caption", "Gem", 44, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -14), size=(270, 56))),
            count_label("Price", "", 52, rt((0.5, 0), pivot=(0.5, 0), pos=(20, 60), size=(170, 64))),
            node("Gem", [rt((0.5, 0), pivot=(0.5, 0), pos=(-85, 66), size=(56, 56)), image("Gem")], active=False),
            node("Ads", [rt((0.5, 0), pivot=(0.5, 0), pos=(-85, 66), size=(60, 60)), image("Video", GOLD)], active=False),
        ])

    t["UIInGameShop"] = screen("UIInGameShop", {
        "type": "UIInGameShop", "anim": ".", "done": "Done",
        "button": ["Cards/Offer%d" % (i + 1) for i in range(3)]}, [
        label("Title", "AIRDROP!", 110, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -250), size=(1000, 150)), GOLD),
        label("Subtitle", "pick one", 56, rt((0.5, 1), pivot=(0.5, 1), pos=(0, -400), size=(1000, 80)), DIM, bold=False),
        node("Cards", [rt((0.5, 0), pivot=(0.5, 0), pos=(0, 420), size=(1000, 420))], [offer_slot(i) for i in range(3)]),
        button("Done", "NO THANKS", rt((0.5, 0), pivot=(0.5, 0), pos=(0, 160), size=(560, 160)), TEAL, 64),
    ])
    t["UIFade"] = node("UIFade", [stretch(), {"type": "CanvasGroup"},
                                  {"type": "Animator", "controller": ANIM + "Fade"},
                                  image(None, [0.03, 0.04, 0.09, 1], raycast=True),
                                  {"type": "UIFade", "fade": "."}])

    os.makedirs(out, exist_ok=True)
    for name, data in t.items():
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(data, f, indent=1)
            f.write("\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    res = os.path.join(root, "Resources")
    write_sprites(os.path.join(res, "Sprites", "UI"))
    write_animators(os.path.join(res, "Prefabs", "UI", "Animators"))
    write_templates(os.path.join(res, "Prefabs", "UI"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
