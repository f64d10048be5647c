#!/usr/bin/env python3
"""Writes the game's low-poly models as glTF 2.0 binaries (assets/Resources/Models/*.glb).

Usage: python3 tools/make_models.py [ASSET_ROOT]   (default: the repository's assets/)

Every model is built here from a few solids (boxes, prisms, lathed rings, jittered blobs),
flat-shaded: each triangle has its own three corners and its face normal, which gives the
faceted look and keeps the silhouettes readable at phone size. A file holds one glTF mesh per
part, named; a template draws a part with "mesh": "Models/<File>.glb#<Part>" and gives it its
colour (the file's materials carry the same colours for other viewers). Parts are authored
in the coordinates of the object that draws them, in metres: the character's parts in the
space of their bone of the rig, so the figure poses, animates and falls as a ragdoll as
before.

Geometry is authored in the engine's frame (left-handed, +X right, +Y up, +Z forward) and
written right-handed as glTF wants it (x negated, winding reversed); the loader undoes that.
Only the standard library is used; the output is the same on every run.
"""
import json
import math
import os
import random
import struct
import sys
import zlib

# ---------------------------------------------------------------------------------------------
# Solids. A solid is a list of triangles ((x, y, z) * 3) wound so that cross(b - a, c - a)
# points out of the surface in the engine's frame; every builder orients its faces against the
# solid's own centre, so all of them must be convex or nearly so (the blobs).


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def centre_of(points):
    n = float(len(points))
    return (sum(p[0] for p in points) / n, sum(p[1] for p in points) / n, sum(p[2] for p in points) / n)


def oriented(polygons):
    """Triangles of convex polygons, each turned to face away from the solid's centre."""
    c = centre_of([p for poly in polygons for p in poly])
    tris = []
    for poly in polygons:
        pc = centre_of(poly)
        for i in range(1, len(poly) - 1):
            a, b, d = poly[0], poly[i], poly[i + 1]
            n = cross(sub(b, a), sub(d, a))
            if dot(n, n) < 1e-16:
                continue
            tris.append((a, b, d) if dot(n, sub(pc, c)) >= 0 else (a, d, b))
    return tris


def rings(profile, sides, phase=0.0, squash=(1.0, 1.0)):
    """A lathe around Y: profile is [(y, radius)] bottom to top; radius 0 closes an end."""
    out = []
    for y, r in profile:
        ring = []
        for k in range(sides):
            a = phase + 2 * math.pi * k / sides
            ring.append((r * math.cos(a) * squash[0], y, r * math.sin(a) * squash[1]))
        out.append(ring)
    polys = []
    for i in range(len(out) - 1):
        lo, hi = out[i], out[i + 1]
        for k in range(sides):
            k2 = (k + 1) % sides
            quad = [lo[k], lo[k2], hi[k2], hi[k]]
            # Drop corners that collapse onto the axis (cone tips).
            uniq = []
            for p in quad:
                if not any(dot(sub(p, q), sub(p, q)) < 1e-14 for q in uniq):
                    uniq.append(p)
            if len(uniq) >= 3:
                polys.append(uniq)
    if profile[0][1] > 0:
        polys.append(out[0])
    if profile[-1][1] > 0:
        polys.append(out[-1])
    return oriented(polys)


def prism(y0, y1, r0, r1, sides, phase=None, squash=(1.0, 1.0)):
    """A frustum (cylinder or cone when r1 = 0) along Y."""
    if phase is None:
        phase = math.pi / sides
    return rings([(y0, r0), (y1, r1)], sides, phase, squash)


def box(sx, sy, sz, bevel=0.0, top=1.0):
    """A box centred at the origin; `bevel` cuts its vertical edges, `top` scales its top face."""
    hx, hy, hz = sx / 2, sy / 2, sz / 2

    def outline(s):
        if bevel <= 0:
            return [(-hx * s, hz * s), (hx * s, hz * s), (hx * s, -hz * s), (-hx * s, -hz * s)]
        b = min(bevel, hx, hz)
        return [(-hx * s + b * s, hz * s), (hx * s - b * s, hz * s), (hx * s, hz * s - b * s), (hx * s, -hz * s + b * s),
                (hx * s - b * s, -hz * s), (-hx * s + b * s, -hz * s), (-hx * s, -hz * s + b * s), (-hx * s, hz * s - b * s)]

    lo = [(x, -hy, z) for x, z in outline(1.0)]
    hi = [(x, hy, z) for x, z in outline(top)]
    polys = [lo, hi]
    n = len(lo)
    for k in range(n):
        polys.append([lo[k], lo[(k + 1) % n], hi[(k + 1) % n], hi[k]])
    return oriented(polys)


def blob(radius, seed, jitter=0.18, sides=7, stacks=4, squash=(1.0, 1.0, 1.0)):
    """A low-poly rounded lump (rocks, tree crowns): a coarse sphere with its corners moved."""
    rnd = random.Random(seed)
    grid = []
    for i in range(stacks + 1):
        t = math.pi * i / stacks
        row = []
        for k in range(sides):
            a = 2 * math.pi * k / sides + (0.5 if i % 2 else 0.0) * 2 * math.pi / sides
            j = 1.0 + rnd.uniform(-jitter, jitter) if 0 < i < stacks else 1.0
            r = radius * j
            row.append((r * math.sin(t) * math.cos(a) * squash[0], -r * math.cos(t) * squash[1],
                        r * math.sin(t) * math.sin(a) * squash[2]))
        grid.append(row)
    tris = []
    polys = []
    for i in range(stacks):
        for k in range(sides):
            k2 = (k + 1) % sides
            a, b, c, d = grid[i][k], grid[i][k2], grid[i + 1][k2], grid[i + 1][k]
            if i == 0:
                polys.append([a, c, d])
            elif i == stacks - 1:
                polys.append([a, b, d])
            else:
                polys.append([a, b, c])
                polys.append([a, c, d])
    tris.extend(oriented(polys))
    return tris


# Placement of solids: rotation (degrees about X, then Y, then Z, applied in that order to the
# solid) and translation.

def rot_x(p, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return (p[0], p[1] * c - p[2] * s, p[1] * s + p[2] * c)


def rot_y(p, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return (p[0] * c + p[2] * s, p[1], -p[0] * s + p[2] * c)


def rot_z(p, deg):
    a = math.radians(deg)
    c, s = math.cos(a), math.sin(a)
    return (p[0] * c - p[1] * s, p[0] * s + p[1] * c, p[2])


def place(tris, at=(0, 0, 0), rx=0.0, ry=0.0, rz=0.0):
    def f(p):
        p = rot_z(rot_y(rot_x(p, rx), ry), rz)
        return (p[0] + at[0], p[1] + at[1], p[2] + at[2])
    # Rotations keep handedness, so the winding stays right.
    return [(f(a), f(b), f(c)) for a, b, c in tris]


def mirror_x(tris):
    return [((-a[0], a[1], a[2]), (-c[0], c[1], c[2]), (-b[0], b[1], b[2])) for a, b, c in tris]


def along_x(tris, at=(0, 0, 0)):
    """A solid built along +Y turned to run along +X."""
    return place(tris, at, rz=-90)


def along_z(tris, at=(0, 0, 0)):
    """A solid built along +Y turned to run along +Z."""
    return place(tris, at, rx=90)


# ---------------------------------------------------------------------------------------------
# Writing glTF binaries.

def hex_to_linear(colour):
    colour = colour.lstrip("#")
    out = []
    for i in range(0, 6, 2):
        c = int(colour[i:i + 2], 16) / 255.0
        out.append(c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4)
    return [round(v, 5) for v in out] + [1.0]


# Parts of several colours are drawn in one go: their corners carry texture coordinates into
# the shared palette (Models/Palette.png, PALETTE_CELL pixels per colour), and the template
# gives them a white material with that texture. One-colour parts carry no coordinates; their
# template gives the colour, which outfits and enemy skins may change.
PALETTE_COLUMNS, PALETTE_CELL = 16, 4


class Palette:
    def __init__(self):
        self.colours = []

    def uv(self, colour):
        colour = colour.upper()
        if colour not in self.colours:
            self.colours.append(colour)
            assert len(self.colours) <= PALETTE_COLUMNS * PALETTE_COLUMNS, "the palette is full"
        k = self.colours.index(colour)
        size = PALETTE_COLUMNS * PALETTE_CELL
        return ((k % PALETTE_COLUMNS * PALETTE_CELL + PALETTE_CELL / 2) / size,
                (k // PALETTE_COLUMNS * PALETTE_CELL + PALETTE_CELL / 2) / size)

    def png(self):
        size = PALETTE_COLUMNS * PALETTE_CELL
        rows = []
        for y in range(size):
            row = bytearray(b"\0")
            for x in range(size):
                k = y // PALETTE_CELL * PALETTE_COLUMNS + x // PALETTE_CELL
                c = self.colours[k].lstrip("#") if k < len(self.colours) else "FFFFFF"
                row += bytes((int(c[0:2], 16), int(c[2:4], 16), int(c[4:6], 16), 255))
            rows.append(bytes(row))

        def chunk(tag, data):
            return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
        return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(b"".join(rows), 9)) + chunk(b"IEND", b""))


def multi(name, pieces):
    """A part of several colours: pieces are (colour, triangles)."""
    return (name, None, pieces)


def bone_frames(rig):
    """Each bone's placement in the figure's space at rest, as (rotation rows, origin), from
    the rig's (bone, parent, local position, yaw in degrees) entries in parent-first order."""
    frames = {}
    for bone, parent, pos, yaw in rig:
        c, s = math.cos(math.radians(yaw)), math.sin(math.radians(yaw))
        local = ((c, 0.0, s), (0.0, 1.0, 0.0), (-s, 0.0, c))  # the engine's turn about +Y
        if parent is None:
            frames[bone] = (local, tuple(pos))
            continue
        pr, pt = frames[parent]
        rot = tuple(tuple(sum(pr[i][k] * local[k][j] for k in range(3)) for j in range(3)) for i in range(3))
        origin = tuple(pt[i] + sum(pr[i][k] * pos[k] for k in range(3)) for i in range(3))
        frames[bone] = (rot, origin)
    return frames


def apply(frame, p):
    rot, origin = frame
    return tuple(origin[i] + sum(rot[i][k] * p[k] for k in range(3)) for i in range(3))


# A vertex of a part within this distance of its bone's origin (the joint with the parent
# bone) is shared between the two: half each at the joint, all the part's bone at the edge.
JOINT_BLEND = 0.25


def skinned_body(rig, pieces):
    """One mesh over a rig: pieces are (section, colour, triangles in their bone's space, bone).
    Returns per section, in the order they first appear, (section, colour, triangles in the
    figure's space, per-corner (joints, weights)) and the bone order (the skin's joints)."""
    frames = bone_frames(rig)
    parents = {bone: parent for bone, parent, _, _ in rig}
    # A bone at its parent's origin bends nothing there (it breathes or turns in place), so
    # it takes its parts whole.
    whole = {bone for bone, parent, pos, _ in rig if parent is None or not any(pos)}
    order = [bone for bone, _, _, _ in rig]
    sections = {}
    for section, colour, tris, bone in pieces:
        if section not in sections:
            sections[section] = (section, colour, [], [])
        assert sections[section][1] == colour, "section %s has two colours" % section
        placed, weights = sections[section][2], sections[section][3]
        for tri in tris:
            placed.append(tuple(apply(frames[bone], p) for p in tri))
            for p in tri:
                parent = parents[bone]
                d = math.sqrt(dot(p, p))
                own = 1.0 if bone in whole else min(1.0, 0.5 + 0.5 * d / JOINT_BLEND)
                j = (order.index(bone), order.index(parent) if parent else 0)
                weights.append((j, (round(own, 4), round(1.0 - own, 4))))
    return list(sections.values()), order, frames


def write_glb(path, parts, palette, bodies=()):
    """parts: [(name, colour, triangles)] or multi(...) -> one glTF mesh and node per part.
    bodies: [(name, rig, pieces)] -> one skinned mesh each (see skinned_body), one primitive
    per section with a material named as the section (templates recolour sections by that
    name), over joint nodes named as the rig's bones."""
    gltf = {"asset": {"version": "2.0", "generator": "slowfire tools/make_models.py"},
            "scene": 0, "scenes": [{"nodes": list(range(len(parts)))}],
            "nodes": [], "meshes": [], "materials": [], "accessors": [], "bufferViews": [], "buffers": []}
    blob_bytes = bytearray()

    def add(data, fmt, comps, extra=None):
        offset = len(blob_bytes)
        for item in data:
            blob_bytes.extend(struct.pack("<" + fmt * comps, *item))
        gltf["bufferViews"].append({"buffer": 0, "byteOffset": offset, "byteLength": len(data) * 4 * comps, "target": 34962})
        acc = {"bufferView": len(gltf["bufferViews"]) - 1, "componentType": 5126, "count": len(data),
               "type": {2: "VEC2", 3: "VEC3", 4: "VEC4", 16: "MAT4"}[comps]}
        acc.update(extra or {})
        gltf["accessors"].append(acc)
        return len(gltf["accessors"]) - 1

    uses_palette = any(colour is None for _, colour, _ in parts)
    for index, (name, colour, body) in enumerate(parts):
        pieces = body if colour is None else [(colour, body)]
        positions, normals, uvs = [], [], []
        for piece_colour, tris in pieces:
            uv = palette.uv(piece_colour)
            for a, b, c in tris:
                # Engine (left-handed) to glTF (right-handed): negate x, reverse the winding.
                ga, gb, gc = (-a[0], a[1], a[2]), (-c[0], c[1], c[2]), (-b[0], b[1], b[2])
                n = norm(cross(sub(gb, ga), sub(gc, ga)))
                for q in (ga, gb, gc):
                    positions.append(tuple(round(v, 5) for v in q))
                    normals.append(tuple(round(v, 5) for v in n))
                    uvs.append(uv)
        lo = [min(q[i] for q in positions) for i in range(3)]
        hi = [max(q[i] for q in positions) for i in range(3)]
        attributes = {"POSITION": add(positions, "f", 3, {"min": lo, "max": hi}), "NORMAL": add(normals, "f", 3)}
        material = {"name": name, "pbrMetallicRoughness": {"metallicFactor": 0.0, "roughnessFactor": 0.9}}
        if colour is None:
            attributes["TEXCOORD_0"] = add(uvs, "f", 2)
            material["pbrMetallicRoughness"]["baseColorTexture"] = {"index": 0}
        else:
            material["pbrMetallicRoughness"]["baseColorFactor"] = hex_to_linear(colour)
        gltf["materials"].append(material)
        gltf["meshes"].append({"name": name, "primitives": [{"attributes": attributes, "material": index}]})
        gltf["nodes"].append({"name": name, "mesh": index})
    for name, rig, pieces in bodies:
        body, order, frames = skinned_body(rig, pieces)
        primitives = []
        for section, colour, tris, corner_weights in body:
            positions, normals, joints, weights = [], [], [], []
            k = 0
            for a, b, c in tris:
                ga, gb, gc = (-a[0], a[1], a[2]), (-c[0], c[1], c[2]), (-b[0], b[1], b[2])
                n = norm(cross(sub(gb, ga), sub(gc, ga)))
                # The winding's reversal swaps the second and third corners' weights too.
                for q, w in ((ga, corner_weights[k]), (gb, corner_weights[k + 2]), (gc, corner_weights[k + 1])):
                    positions.append(tuple(round(v, 5) for v in q))
                    normals.append(tuple(round(v, 5) for v in n))
                    joints.append(w[0] + (0, 0))
                    weights.append(w[1] + (0.0, 0.0))
                k += 3
            lo = [min(q[i] for q in positions) for i in range(3)]
            hi = [max(q[i] for q in positions) for i in range(3)]
            offset = len(blob_bytes)
            for item in joints:
                blob_bytes.extend(struct.pack("<4B", *item))
            gltf["bufferViews"].append({"buffer": 0, "byteOffset": offset, "byteLength": len(joints) * 4,
                                        "target": 34962})
            gltf["accessors"].append({"bufferView": len(gltf["bufferViews"]) - 1, "componentType": 5121,
                                      "count": len(joints), "type": "VEC4"})
            joints_accessor = len(gltf["accessors"]) - 1
            weights_accessor = add(weights, "f", 4)
            attributes = {"POSITION": add(positions, "f", 3, {"min": lo, "max": hi}), "NORMAL": add(normals, "f", 3),
                          "JOINTS_0": joints_accessor, "WEIGHTS_0": weights_accessor}
            gltf["materials"].append({"name": section, "pbrMetallicRoughness": {
                "metallicFactor": 0.0, "roughnessFactor": 0.9, "baseColorFactor": hex_to_linear(colour)}})
            primitives.append({"attributes": attributes, "material": len(gltf["materials"]) - 1})
        gltf["meshes"].append({"name": name, "primitives": primitives})
        # Joint nodes in the file's mirrored frame: x negated, turns about Y reversed.
        first = len(gltf["nodes"])
        for bone, parent, pos, yaw in rig:
            node = {"name": bone, "translation": [-pos[0], pos[1], pos[2]]}
            if yaw:
                h = math.radians(-yaw) / 2
                node["rotation"] = [0.0, round(math.sin(h), 7), 0.0, round(math.cos(h), 7)]
            gltf["nodes"].append(node)
        for i, (bone, parent, _, _) in enumerate(rig):
            if parent is not None:
                gltf["nodes"][first + order.index(parent)].setdefault("children", []).append(first + i)
        inverse = []
        for bone in order:
            rot, origin = frames[bone]
            # Mirrored: S R S and S t; the inverse of a rigid placement is (R^T, -R^T t).
            m = [[rot[i][j] * (-1 if (i == 0) != (j == 0) else 1) for j in range(3)] for i in range(3)]
            t = (-origin[0], origin[1], origin[2])
            inv = [[m[j][i] for j in range(3)] for i in range(3)]
            it = [-sum(inv[i][k] * t[k] for k in range(3)) for i in range(3)]
            inverse.append(tuple(round(v, 6) for v in (inv[0][0], inv[1][0], inv[2][0], 0.0, inv[0][1], inv[1][1],
                                                       inv[2][1], 0.0, inv[0][2], inv[1][2], inv[2][2], 0.0,
                                                       it[0], it[1], it[2], 1.0)))
        gltf.setdefault("skins", []).append({"name": name, "joints": list(range(first, first + len(order))),
                                             "inverseBindMatrices": add(inverse, "f", 16)})
        gltf["nodes"].append({"name": name, "mesh": len(gltf["meshes"]) - 1, "skin": len(gltf["skins"]) - 1})
        gltf["scenes"][0]["nodes"] += [first, len(gltf["nodes"]) - 1]
    if uses_palette:
        # A copy of the palette so other glTF viewers show the colours; the game reads its own.
        image = palette.png()
        gltf["bufferViews"].append({"buffer": 0, "byteOffset": len(blob_bytes), "byteLength": len(image)})
        blob_bytes.extend(image)
        blob_bytes.extend(b"\0" * (-len(blob_bytes) % 4))
        gltf["images"] = [{"bufferView": len(gltf["bufferViews"]) - 1, "mimeType": "image/png"}]
        gltf["samplers"] = [{"magFilter": 9728, "minFilter": 9728}]
        gltf["textures"] = [{"source": 0, "sampler": 0}]
    gltf["buffers"].append({"byteLength": len(blob_bytes)})
    js = json.dumps(gltf, separators=(",", ":")).encode()
    js += b" " * (-len(js) % 4)
    blob_bytes.extend(b"\0" * (-len(blob_bytes) % 4))
    total = 12 + 8 + len(js) + 8 + len(blob_bytes)
    with open(path, "wb") as f:
        f.write(struct.pack("<4sII", b"glTF", 2, total))
        f.write(struct.pack("<I4s", len(js), b"JSON") + js)
        f.write(struct.pack("<I4s", len(blob_bytes), b"BIN\0") + bytes(blob_bytes))


# ---------------------------------------------------------------------------------------------
# More solids.

def norm(v):
    ln = math.sqrt(dot(v, v)) or 1.0
    return (v[0] / ln, v[1] / ln, v[2] / ln)


def segment(p0, p1, r0, r1, sides=6):
    """A frustum from p0 (radius r0) to p1 (radius r1): limbs, branches, cords."""
    d = norm(sub(p1, p0))
    helper = (0.0, 0.0, 1.0) if abs(d[2]) < 0.9 else (1.0, 0.0, 0.0)
    u = norm(cross(d, helper))
    w = cross(d, u)

    def ring(p, r):
        out = []
        for k in range(sides):
            a = 2 * math.pi * (k + 0.5) / sides
            out.append((p[0] + r * (math.cos(a) * u[0] + math.sin(a) * w[0]),
                        p[1] + r * (math.cos(a) * u[1] + math.sin(a) * w[1]),
                        p[2] + r * (math.cos(a) * u[2] + math.sin(a) * w[2])))
        return out
    lo, hi = ring(p0, r0), ring(p1, r1)
    polys = [lo, hi] if r1 > 0 else [lo]
    for k in range(sides):
        k2 = (k + 1) % sides
        polys.append([lo[k], lo[k2], hi[k2], hi[k]] if r1 > 0 else [lo[k], lo[k2], hi[0]])
    return oriented(polys)


def at(tris, x=0.0, y=0.0, z=0.0):
    return place(tris, (x, y, z))


def dome(y0, radius, height, sides=8, phase=None, steps=3):
    """A rounded cap rising from y0 (hair, helmets, canopies)."""
    if phase is None:
        phase = math.pi / sides
    profile = []
    for i in range(steps + 1):
        t = (math.pi / 2) * i / steps
        profile.append((y0 + height * math.sin(t), radius * math.cos(t)))
    profile[-1] = (profile[-1][0], 0.0)
    return rings(profile, sides, phase)


def head(cy, r, sides=8):
    """A slightly egg-shaped head centred at height cy with a flat face towards +Z."""
    profile = [(cy - r * 1.0, 0.0), (cy - r * 0.85, r * 0.62), (cy - r * 0.35, r * 0.97),
               (cy + r * 0.35, r * 1.0), (cy + r * 0.85, r * 0.7), (cy + r * 1.05, 0.0)]
    return rings(profile, sides, math.pi / sides)


# ---------------------------------------------------------------------------------------------
# Colours the templates use too (the templates' colours win on screen).

SHIRT, TROUSERS, DARK, SKIN, INK = "#1E88E5", "#37474F", "#3E2723", "#F2C19E", "#212121"


def character():
    """The player's figure, part by part in the space of its bone (see Prefabs/Player/A001)."""
    parts = []
    # Hips bone: the pelvis with a belt line.
    parts.append(("Pelvis", TROUSERS, box(0.34, 0.2, 0.22, bevel=0.05, top=1.05) +
                  at(box(0.35, 0.05, 0.23, bevel=0.05), y=0.09)))
    # Spine bone: a torso wider at the shoulders, with a collar.
    parts.append(("Torso", SHIRT, at(box(0.31, 0.5, 0.21, bevel=0.05, top=1.3), y=0.2) +
                  at(prism(0.0, 0.04, 0.085, 0.08, 8), y=0.45)))
    # Head bone: head, neck, nose and ears in skin colour.
    face = head(0.13, 0.135)
    face += prism(-0.09, 0.03, 0.05, 0.05, 6)
    face += at(box(0.035, 0.05, 0.05, top=0.7), y=0.115, z=0.135)
    face += at(box(0.03, 0.06, 0.04), x=0.136, y=0.13) + at(box(0.03, 0.06, 0.04), x=-0.136, y=0.13)
    parts.append(("Head", SKIN, face))
    # Hair: a cap over the crown and the back of the head, and a quiff over the brow.
    hair = dome(0.19, 0.142, 0.13)
    hair += at(box(0.27, 0.2, 0.11, bevel=0.04), y=0.13, z=-0.085)
    hair += place(box(0.2, 0.07, 0.12, bevel=0.03, top=0.8), (0.0, 0.29, 0.07), rx=-18)
    parts.append(("Hair", DARK, hair))
    eyes = at(box(0.032, 0.045, 0.02), x=0.045, y=0.15, z=0.124) + at(box(0.032, 0.045, 0.02), x=-0.045, y=0.15, z=0.124)
    eyes += at(box(0.05, 0.014, 0.02), x=0.047, y=0.19, z=0.122) + at(box(0.05, 0.014, 0.02), x=-0.047, y=0.19, z=0.122)
    parts.append(("Eyes", INK, eyes))
    # Arm bones run along -X (left) and +X (right): a short sleeve, then forearm and fist.
    sleeve = segment((-0.03, 0, 0), (0.27, 0, 0), 0.078, 0.066, 6)
    hand = segment((0.25, 0, 0), (0.47, 0, 0), 0.05, 0.044, 6) + at(box(0.09, 0.085, 0.1, bevel=0.02), x=0.52)
    parts.append(("SleeveRight", SHIRT, sleeve))
    parts.append(("SleeveLeft", SHIRT, mirror_x(sleeve)))
    parts.append(("HandRight", SKIN, hand))
    parts.append(("HandLeft", SKIN, mirror_x(hand)))
    # Leg bones run down -Y: a trouser leg, then a shoe pointing forward.
    parts.append(("Leg", TROUSERS, segment((0, 0.04, 0), (0, -0.84, 0), 0.09, 0.07, 6)))
    parts.append(("Shoe", DARK, at(box(0.13, 0.09, 0.27, bevel=0.04, top=0.85), y=-0.885, z=0.05)))
    return parts


# The player's rig at rest as Prefabs/Player/A001 places it (bone, parent, position, yaw), and
# the parts each bone carries with the section of the body they belong to: "Body" is the whole
# figure as one skinned mesh over that rig, a primitive and material per section, so one
# renderer draws it bent at the joints and outfits recolour it section by section.
PLAYER_RIG = [
    ("mixamorig:Hips", None, (0.0, 1.0, 0.0), 0),
    ("mixamorig:Spine", "mixamorig:Hips", (0.0, 0.15, 0.0), 0),
    ("mixamorig:Head", "mixamorig:Spine", (0.0, 0.55, 0.0), 0),
    ("mixamorig:LeftArm", "mixamorig:Spine", (-0.24, 0.42, 0.0), 90),
    ("mixamorig:RightArm", "mixamorig:Spine", (0.24, 0.42, 0.0), -90),
    ("mixamorig:LeftUpLeg", "mixamorig:Hips", (-0.1, -0.05, 0.0), 0),
    ("mixamorig:RightUpLeg", "mixamorig:Hips", (0.1, -0.05, 0.0), 0),
]
PLAYER_PARTS = {"mixamorig:Hips": ["Pelvis"], "mixamorig:Spine": ["Torso"], "mixamorig:Head": ["Head", "Hair", "Eyes"],
                "mixamorig:LeftArm": ["SleeveLeft", "HandLeft"], "mixamorig:RightArm": ["SleeveRight", "HandRight"],
                "mixamorig:LeftUpLeg": ["Leg", "Shoe"], "mixamorig:RightUpLeg": ["Leg", "Shoe"]}
PLAYER_SECTIONS = {"Pelvis": "Trousers", "Torso": "Shirt", "Head": "Skin", "Hair": "Hair", "Eyes": "Eyes",
                   "SleeveLeft": "Shirt", "SleeveRight": "Shirt", "HandLeft": "Skin", "HandRight": "Skin",
                   "Leg": "Trousers", "Shoe": "Shoes"}


def character_body():
    parts = {name: (colour, tris) for name, colour, tris in character()}
    pieces = [(PLAYER_SECTIONS[n], parts[n][0], parts[n][1], bone) for bone, _, _, _ in PLAYER_RIG
              for n in PLAYER_PARTS[bone]]
    return [("Body", PLAYER_RIG, pieces)]


# The enemy's and the boss's rig at rest as tools/make_enemies.py builds it, and the parts each
# bone carries: "EnemyBody" and "BossBody" are the figures as one skinned mesh each, a
# primitive per section (ENEMY_SECTIONS). "Body" is the jacket's own joint on the torso, which
# the idle animation scales so the figure breathes.
ENEMY_RIG = [
    ("Hips", None, (0.0, 0.95, 0.0), 0),
    ("Torso", "Hips", (0.0, 0.36, 0.0), 0),
    ("Head", "Torso", (0.0, 0.44, 0.0), 0),
    ("LeftArm", "Torso", (-0.36, 0.1, 0.0), 0),
    ("RightArm", "Torso", (0.36, 0.1, 0.0), 0),
    ("LeftLeg", "Hips", (-0.13, -0.12, 0.0), 0),
    ("RightLeg", "Hips", (0.13, -0.12, 0.0), 0),
    ("Body", "Torso", (0.0, 0.0, 0.0), 0),
]


# The section of the body each colour of a part belongs to; the sleeves are the jacket's, so an
# enemy's skin recolours both.
ENEMY_SECTIONS = {"Jacket": ["Jacket"], "Head": ["Skin", "Helmet", "Eyes"], "ArmLeft": ["Jacket", "Gloves"],
                  "ArmRight": ["Jacket", "Gloves"], "Leg": ["Trousers", "Boots"], "BossJacket": ["Jacket"],
                  "BossHead": ["Skin", "Bandana", "Shades"], "BossArmLeft": ["Jacket", "Skin"],
                  "BossArmRight": ["Jacket", "Skin"], "BossLeg": ["Trousers", "Boots"]}


def enemy_bodies():
    parts = {name: [(colour, tris)] if colour else tris for name, colour, tris in enemies()}
    out = []
    for body, prefix, jacket, head in (("EnemyBody", "", "Jacket", "Head"), ("BossBody", "Boss", "BossJacket",
                                                                              "BossHead")):
        carried = {"Body": [jacket], "Head": [head], "LeftArm": [prefix + "ArmLeft"],
                   "RightArm": [prefix + "ArmRight"], "LeftLeg": [prefix + "Leg"], "RightLeg": [prefix + "Leg"]}
        pieces = [(section, colour, tris, bone) for bone, _, _, _ in ENEMY_RIG for n in carried.get(bone, [])
                  for section, (colour, tris) in zip(ENEMY_SECTIONS[n], parts[n])]
        out.append((body, ENEMY_RIG, pieces))
    return out


def enemies():
    """The enemy and the boss (see tools/make_enemies.py for the rig they hang on). The jacket
    is one colour because the enemy's skins recolour it; every other bone is one palette part."""
    skin, boot = "#FFCC80", "#263238"
    parts = []
    # Torso bone (y 0 at the chest's middle): jacket with a collar, its coat tails over the hips.
    jacket = box(0.5, 0.62, 0.34, bevel=0.07, top=1.12) + at(prism(0.3, 0.36, 0.13, 0.12, 8))
    coat = at(box(0.47, 0.24, 0.31, bevel=0.07), y=-0.38)
    parts.append(("Jacket", "#5C6BC0", jacket + coat))
    # Head bone: a big round head (the head hit volume is big) with neck, nose and ears.
    face = head(0.0, 0.2) + prism(-0.32, -0.14, 0.085, 0.085, 6)
    face += at(box(0.05, 0.07, 0.06, top=0.7), y=-0.03, z=0.2)
    face += at(box(0.04, 0.08, 0.06), x=0.2) + at(box(0.04, 0.08, 0.06), x=-0.2)
    helmet = dome(0.08, 0.212, 0.18, sides=8) + prism(0.05, 0.1, 0.228, 0.224, 8)
    helmet += at(box(0.3, 0.03, 0.1), y=0.06, z=0.22)
    # Slanted brows over the eyes: an angry look readable from afar.
    eyes = at(box(0.05, 0.055, 0.02), x=0.07, y=-0.02, z=0.19) + at(box(0.05, 0.055, 0.02), x=-0.07, y=-0.02, z=0.19)
    eyes += place(box(0.09, 0.022, 0.02), (0.07, 0.03, 0.19), rz=-18) + place(box(0.09, 0.022, 0.02), (-0.07, 0.03, 0.19), rz=18)
    parts.append(multi("Head", [(skin, face), ("#556B2F", helmet), (INK, eyes)]))
    # Left arm hangs down -Y; the right arm bends forward to hold the gun. Gloved fists.
    def arms(prefix, sleeve, glove, r):
        left = segment((0, 0.05, 0), (0, -0.5, 0), r, r * 0.83, 6)
        right = segment((0, 0.05, 0), (0, -0.22, 0.04), r, r * 0.9, 6)
        right += segment((0, -0.22, 0.04), (-0.09, 0.03, 0.27), r * 0.9, r * 0.78, 6)
        fist = r * 1.35
        parts.append(multi(prefix + "ArmLeft", [(sleeve, left), (glove, at(box(fist, fist, fist, bevel=0.03), y=-0.55))]))
        parts.append(multi(prefix + "ArmRight", [(sleeve, right),
                                                 (glove, at(box(fist, fist, fist, bevel=0.03), x=-0.1, y=0.05, z=0.3))]))
    arms("", "#5C6BC0", boot, 0.09)
    # Leg bones run down -Y; boots pointing forward.
    def legs(name, trousers, boots, r):
        parts.append(multi(name, [(trousers, segment((0, 0.06, 0), (0, -0.74, 0), r, r * 0.82, 6)),
                                  (boots, at(box(0.18, 0.14, 0.3, bevel=0.05, top=0.85), y=-0.79, z=0.05))]))
    legs("Leg", "#37474F", boot, 0.11)
    # The enemy's gun, its muzzle along +Z (the fire point sits at z = 0.6 of the old unit box).
    gun = at(box(0.07, 0.1, 0.42, bevel=0.015), z=0.05) + place(box(0.06, 0.16, 0.07), (0, -0.1, -0.05), rx=-15)
    gun += along_z(prism(0.0, 0.1, 0.022, 0.022, 6), (0, 0.02, 0.26)) + at(box(0.05, 0.12, 0.06), y=-0.1, z=0.12)
    parts.append(("Gun", INK, gun))

    # The boss: broad shoulders with pads, a bare head with shades and a bandana.
    boss = box(0.58, 0.64, 0.38, bevel=0.08, top=1.25) + at(prism(0.3, 0.37, 0.14, 0.13, 8))
    boss += place(dome(0.0, 0.15, 0.12, sides=6), (0.34, 0.26, 0), rz=-25) + place(dome(0.0, 0.15, 0.12, sides=6), (-0.34, 0.26, 0), rz=25)
    boss += at(box(0.52, 0.24, 0.35, bevel=0.08), y=-0.39)
    parts.append(("BossJacket", "#6D4C41", boss))
    bhead = head(0.0, 0.21) + prism(-0.34, -0.14, 0.1, 0.1, 6)
    bhead += at(box(0.06, 0.08, 0.07, top=0.7), y=-0.04, z=0.21)
    bhead += at(box(0.2, 0.09, 0.08, bevel=0.03), y=-0.15, z=0.15)  # jaw
    bandana = prism(0.08, 0.15, 0.212, 0.205, 8)
    bandana += place(box(0.05, 0.16, 0.04), (0.05, 0.06, -0.22), rx=30) + place(box(0.05, 0.16, 0.04), (-0.05, 0.05, -0.22), rx=40)
    shades = at(box(0.36, 0.07, 0.04, bevel=0.01), y=0.0, z=0.2)
    parts.append(multi("BossHead", [(skin, bhead), ("#C62828", bandana), (INK, shades)]))
    arms("Boss", "#6D4C41", skin, 0.11)
    legs("BossLeg", "#3E2723", INK, 0.12)
    return parts


def weapons():
    """Weapons in the space of their Weapon object: grip at the origin, muzzle along +Z."""
    parts = []
    pistol = at(box(0.05, 0.06, 0.3, bevel=0.012), y=0.05, z=0.13)
    pistol += place(box(0.044, 0.15, 0.065, bevel=0.01), (0, -0.04, 0.0), rx=-12)
    pistol += at(box(0.012, 0.04, 0.07), y=-0.0, z=0.07)
    pistol += along_z(prism(0.0, 0.02, 0.013, 0.013, 6), (0, 0.055, 0.275))
    parts.append(("Pistol", "#37474F", pistol))
    revolver = at(box(0.045, 0.045, 0.26, bevel=0.01), y=0.06, z=0.17)
    revolver += along_z(prism(-0.05, 0.05, 0.045, 0.045, 8), (0, 0.04, 0.03))
    revolver += place(box(0.045, 0.15, 0.065, bevel=0.015), (0, -0.05, -0.03), rx=-20)
    revolver += at(box(0.01, 0.03, 0.015), y=0.09, z=0.28)
    parts.append(("Revolver", "#263238", revolver))
    rifle = at(box(0.06, 0.09, 0.5, bevel=0.015), y=0.04, z=0.1)
    rifle += along_z(prism(0.0, 0.3, 0.016, 0.016, 6), (0, 0.05, 0.35))
    rifle += at(box(0.05, 0.12, 0.26, top=0.8), y=-0.0, z=-0.26)
    rifle += place(box(0.04, 0.12, 0.06), (0, -0.07, 0.02), rx=-15)
    rifle += place(box(0.04, 0.14, 0.07), (0, -0.09, 0.16), rx=10)
    parts.append(("Rifle", "#3E4A3D", rifle))
    grenade = blob(0.06, 7, jitter=0.05, sides=8, stacks=4, squash=(1.0, 1.15, 1.0))
    grenade += at(prism(0.06, 0.09, 0.025, 0.025, 6)) + at(box(0.02, 0.02, 0.07), y=0.085, z=0.03)
    parts.append(("Grenade", "#4B5320", grenade))
    knife = at(box(0.03, 0.1, 0.025, bevel=0.006), y=-0.05)
    knife += at(box(0.07, 0.015, 0.03), y=0.005)
    knife += at(box(0.05, 0.2, 0.01, top=0.3), y=0.11)
    parts.append(("Knife", "#B0BEC5", knife))
    sword = along_z(box(0.09, 0.55, 0.014, top=0.6), (0, 0, 0.36))
    sword += at(box(0.14, 0.025, 0.03), z=0.075)
    sword += along_z(prism(-0.1, 0.06, 0.017, 0.017, 6), (0, 0, 0))
    parts.append(("Sword", "#CFD8DC", sword))
    smg = at(box(0.06, 0.09, 0.32, bevel=0.012), y=0.04, z=0.08)
    smg += along_z(prism(0.0, 0.1, 0.014, 0.014, 6), (0, 0.045, 0.24))
    smg += place(box(0.045, 0.13, 0.06, bevel=0.01), (0, -0.05, -0.04), rx=-15)
    smg += place(box(0.04, 0.17, 0.05), (0, -0.1, 0.11), rx=8)
    parts.append(("Smg", "#37474F", smg))
    # Four points in the plane of Y and Z, thin along X: it spins about X in flight.
    star = []
    for k in range(4):
        star += place(box(0.012, 0.2, 0.06, top=0.15), (0, 0, 0), rx=90 * k)
    star += place(prism(-0.012, 0.012, 0.05, 0.05, 8), rz=90)
    parts.append(("Shuriken", "#B0BEC5", star))
    parts.append(("AxeHandle", "#795548", along_z(prism(-0.08, 0.62, 0.022, 0.02, 6))))
    axe = at(box(0.03, 0.2, 0.13, bevel=0.01, top=1.3), y=0.08, z=0.56)
    parts.append(("AxeHead", "#B0BEC5", axe))
    parts.append(("HammerHandle", "#4E342E", along_z(prism(-0.06, 0.66, 0.025, 0.025, 6))))
    hammer = prism(-0.15, 0.15, 0.08, 0.08, 8)
    hammer += prism(-0.17, -0.12, 0.09, 0.09, 8) + prism(0.12, 0.17, 0.09, 0.09, 8)
    parts.append(("HammerHead", "#616161", at(hammer, z=0.66)))
    return parts


def car():
    """The car, facing +X, wheels in the space of their wheel objects (axle along Z)."""
    parts = []
    body = at(box(4.2, 0.55, 1.9, bevel=0.3), y=0.78)
    body += at(box(1.3, 0.18, 1.8, bevel=0.2, top=0.9), x=1.35, y=1.12)  # bonnet
    body += at(box(0.9, 0.16, 1.8, bevel=0.2, top=0.9), x=-1.6, y=1.11)  # boot
    # Open-topped: the rider stands on a raised bed behind the front seats (its top at 1.3, where
    # the car's seat object is), inside sides that hide its shins.
    body += at(box(2.6, 0.55, 0.1), x=-0.6, y=1.32, z=0.88) + at(box(2.6, 0.55, 0.1), x=-0.6, y=1.32, z=-0.88)
    body += at(box(0.1, 0.55, 1.86), x=-1.85, y=1.32)  # tailgate
    for x in (1.3, -1.3):
        for z in (0.93, -0.93):
            body += at(box(1.1, 0.14, 0.12, bevel=0.04), x=x, y=0.98, z=z)  # wheel arches
    parts.append(("Body", "#C62828", body))
    parts.append(("Cabin", "#90CAF9", at(box(0.1, 0.42, 1.7, bevel=0.04), x=0.62, y=1.27)))
    trim = at(box(0.2, 0.22, 1.9, bevel=0.06), x=2.12, y=0.6) + at(box(0.2, 0.22, 1.9, bevel=0.06), x=-2.12, y=0.6)
    trim += at(box(0.05, 0.16, 0.8), x=2.11, y=0.86)
    trim += at(box(2.2, 0.1, 0.05), y=0.58, z=0.96) + at(box(2.2, 0.1, 0.05), y=0.58, z=-0.96)
    trim += at(box(2.3, 0.03, 1.6), x=-0.55, y=1.07)  # the floor inside
    trim += at(box(1.7, 0.06, 1.6), x=-0.95, y=1.27)  # the bed the rider stands on
    trim += at(box(0.45, 0.32, 0.6, bevel=0.08), x=0.15, y=1.22, z=0.42)  # front seats
    trim += at(box(0.45, 0.32, 0.6, bevel=0.08), x=0.15, y=1.22, z=-0.42)
    parts.append(("Trim", "#263238", trim))
    lights = at(box(0.06, 0.12, 0.32), x=2.11, y=0.95, z=0.65) + at(box(0.06, 0.12, 0.32), x=2.11, y=0.95, z=-0.65)
    parts.append(("Lights", "#FFF59D", lights))
    parts.append(("TailLights", "#E53935", at(box(0.06, 0.12, 0.3), x=-2.11, y=0.95, z=0.65) +
                  at(box(0.06, 0.12, 0.3), x=-2.11, y=0.95, z=-0.65)))
    parts.append(("Tyre", INK, along_z(prism(-0.16, 0.16, 0.45, 0.45, 10))))
    parts.append(("Hub", "#B0BEC5", along_z(prism(0.15, 0.18, 0.24, 0.2, 6)) + along_z(prism(-0.18, -0.15, 0.2, 0.24, 6))))
    return parts


def airdrop():
    """The supply crate (its box centred at the origin) and its parachute (canopy above)."""
    parts = []
    crate = box(1.2, 1.2, 1.2, bevel=0.06)
    for x in (0.56, -0.56):
        for z in (0.56, -0.56):
            crate += at(box(0.14, 1.24, 0.14, bevel=0.03), x=x, z=z)
    crate += at(box(1.24, 0.12, 1.24, bevel=0.06), y=0.56) + at(box(1.24, 0.12, 1.24, bevel=0.06), y=-0.56)
    parts.append(("Crate", "#556B2F", crate))
    parts.append(("Band", "#FFB300", box(1.25, 0.2, 1.25, bevel=0.06) + at(box(0.5, 0.04, 0.3), y=0.62)))
    # The canopy's panels alternate between two parts so it reads as striped.
    sides, steps = 12, 3
    panels = ([], [])
    for k in range(sides):
        a0, a1 = 2 * math.pi * k / sides, 2 * math.pi * (k + 1) / sides
        for i in range(steps):
            t0, t1 = (math.pi / 2) * i / steps, (math.pi / 2) * (i + 1) / steps
            def p(a, t):
                return (1.5 * math.cos(t) * math.cos(a), 1.1 * math.sin(t), 1.5 * math.cos(t) * math.sin(a))
            quad = [p(a0, t0), p(a1, t0), p(a1, t1), p(a0, t1)]
            if i == steps - 1:
                quad = quad[:3]
            # Panels face outwards and inwards (the canopy is open beneath).
            tris = [(quad[0], quad[1], quad[2])] + ([(quad[0], quad[2], quad[3])] if len(quad) == 4 else [])
            out = []
            for a, b, c in tris:
                n = cross(sub(b, a), sub(c, a))
                if dot(n, centre_of([a, b, c])) < 0:
                    b, c = c, b
                out += [(a, b, c), (a, c, b)]
            panels[k % 2].extend(out)
    cords = []
    for k in range(4):
        a = math.pi / 4 + k * math.pi / 2
        cords += segment((1.45 * math.cos(a), 0.0, 1.45 * math.sin(a)), (0.45 * math.cos(a), -2.3, 0.45 * math.sin(a)), 0.015, 0.015, 4)
    parts.append(("Canopy", "#ECEFF1", panels[0] + cords))
    parts.append(("CanopyStripes", "#FF7043", panels[1]))
    return parts


def scenery():
    """Stage props, standing on their origin (y = 0 is the ground) unless said otherwise."""
    parts = []
    trunk = segment((0, 0, 0), (0, 2.2, 0), 0.22, 0.13, 6)
    trunk += segment((0, 1.4, 0), (0.55, 2.2, 0.1), 0.08, 0.04, 5) + segment((0, 1.6, 0), (-0.45, 2.3, -0.2), 0.07, 0.04, 5)
    parts.append(("TreeTrunk", "#6B4A2B", trunk))
    crown = at(blob(1.1, 11, squash=(1.0, 0.85, 1.0)), y=2.7) + at(blob(0.8, 12), x=0.55, y=3.3, z=0.2)
    crown += at(blob(0.75, 13), x=-0.5, y=3.1, z=-0.35) + at(blob(0.65, 14), x=0.1, y=3.75, z=-0.1)
    parts.append(("TreeCrown", "#2F7D32", crown))
    parts.append(("PineTrunk", "#5A4330", prism(0.0, 1.3, 0.2, 0.14, 6)))
    tiers = [(0.9, 2.5, 1.2), (1.8, 3.4, 0.95), (2.7, 4.4, 0.7)]
    pine = []
    for i, (y0, y1, r) in enumerate(tiers):
        pine += prism(y0, y1, r, 0.0, 7, phase=i * 0.45)
    parts.append(("PineCrown", "#2E5E4E", pine))
    y0, y1, r = tiers[-1]
    cut = 0.45
    parts.append(("PineSnow", "#F5F8FA", prism(y0 + (y1 - y0) * cut, y1 + 0.03, r * (1 - cut) + 0.05, 0.0, 7, phase=2 * 0.45) +
                  prism(1.8 + 1.6 * 0.55, 3.43, 0.95 * 0.45 + 0.05, 0.0, 7, phase=0.45)))
    cactus = segment((0, 0, 0), (0, 2.3, 0), 0.27, 0.24, 8) + at(dome(0.0, 0.24, 0.18, sides=8), y=2.3)
    cactus += segment((0.2, 1.1, 0), (0.6, 1.2, 0), 0.13, 0.13, 6) + segment((0.6, 1.15, 0), (0.62, 1.85, 0), 0.14, 0.13, 6)
    cactus += at(dome(0.0, 0.13, 0.1, sides=6), x=0.62, y=1.85)
    cactus += segment((-0.2, 1.4, 0), (-0.55, 1.5, 0), 0.12, 0.12, 6) + segment((-0.55, 1.45, 0), (-0.56, 2.0, 0), 0.12, 0.11, 6)
    cactus += at(dome(0.0, 0.11, 0.09, sides=6), x=-0.56, y=2.0)
    parts.append(("Cactus", "#4E8A3A", cactus))
    parts.append(("CactusFlower", "#EC407A", at(blob(0.12, 21, sides=6, stacks=3), y=2.47) +
                  at(blob(0.08, 22, sides=5, stacks=3), x=0.62, y=1.97)))
    parts.append(("Boulder", "#7D746B", at(blob(1.0, 31, jitter=0.2, squash=(1.1, 0.7, 0.9)), y=0.55) +
                  at(blob(0.55, 32, jitter=0.2), x=-0.6, y=0.3, z=-0.4)))
    parts.append(("Pebble", "#6A625A", at(blob(0.42, 33, jitter=0.22, squash=(1.0, 0.65, 0.9)), y=0.22)))
    # Building: 6 x 8 x 6 m block with floor ledges, windows on every side, a roof with a parapet.
    block = at(box(6.0, 8.0, 6.0), y=4.0)
    # Ledges and the door frame in a darker trim: on the lit wall a ledge of the wall's own
    # colour would vanish.
    trim = at(box(1.3, 2.1, 0.1), y=1.05, z=3.02)
    for y in (2.7, 5.4):
        trim += at(box(6.3, 0.24, 6.3), y=y)
    parts.append(("BuildingBlock", "#B8B2A7", block))
    parts.append(("BuildingTrim", "#8D8578", trim))
    windows = []
    for side in range(4):
        for fy in (1.35, 4.05, 6.75):
            for fx in (-1.8, 0.0, 1.8):
                if side == 0 and fy < 2 and fx == 0.0:
                    continue  # the door
                windows += place(at(box(1.0, 1.3, 0.08), fx, fy, 3.02), ry=90 * side)
    windows += at(box(0.9, 1.9, 0.1), y=0.95, z=3.05)
    parts.append(("BuildingWindows", "#455A64", windows))
    roof = at(box(6.4, 0.4, 6.4), y=8.2) + at(box(1.2, 0.6, 1.0, bevel=0.1), x=1.3, y=8.7, z=-1.2)
    roof += at(prism(8.4, 9.6, 0.5, 0.5, 8), x=-1.6, z=1.4)
    parts.append(("BuildingRoof", "#8E4B3A", roof))
    lamp = prism(0.0, 0.35, 0.2, 0.16, 6) + prism(0.35, 3.85, 0.08, 0.055, 6)
    lamp += prism(3.85, 3.95, 0.16, 0.16, 6) + prism(4.28, 4.45, 0.33, 0.06, 6)
    parts.append(("LampPole", "#37474F", lamp))
    parts.append(("LampBulb", "#FFF3C4", rings([(3.92, 0.0), (3.95, 0.16), (4.12, 0.22), (4.3, 0.2)], 6)))
    # Crate: 1 m box from y = 0 to 1, with framed edges and a brace on each side.
    parts.append(("Crate", "#A0703C", at(box(0.98, 0.98, 0.98), y=0.5)))
    crate = []
    for x in (0.45, -0.45):
        for z in (0.45, -0.45):
            crate += at(box(0.12, 1.0, 0.12), x=x, y=0.5, z=z)
    crate += at(box(1.0, 0.12, 1.0), y=0.06) + at(box(1.0, 0.12, 1.0), y=0.94)
    for side in range(4):
        crate += place(place(box(1.12, 0.1, 0.04), (0, 0, 0.5), rz=45), (0, 0.5, 0), ry=90 * side)
    parts.append(("CrateFrame", "#6D4C2F", crate))
    # Explosive barrel, y 0 to 1.2, with ribs and a hazard band.
    barrel = prism(0.0, 1.2, 0.4, 0.4, 10) + prism(0.3, 0.36, 0.42, 0.42, 10) + prism(0.84, 0.9, 0.42, 0.42, 10)
    barrel += prism(1.17, 1.23, 0.41, 0.41, 10) + at(prism(1.2, 1.26, 0.06, 0.06, 6), x=0.2)
    parts.append(("Barrel", "#D32F2F", barrel))
    parts.append(("BarrelStripe", "#FDD835", prism(0.5, 0.7, 0.405, 0.405, 10)))
    # Platform: a unit deck (the stage scales it) with boards on top and kerbs along its sides.
    parts.append(("PlatformSlab", "#8D6E63", box(1.0, 1.0, 1.0)))
    planks = []
    for i in range(10):
        planks += at(box(0.085, 0.12, 0.94), x=-0.45 + i * 0.1, y=0.5)
    planks += at(box(1.0, 0.7, 0.05), y=0.75, z=0.475) + at(box(1.0, 0.7, 0.05), y=0.75, z=-0.475)
    parts.append(("PlatformPlanks", "#A1887F", planks))
    # Slide bar: a beam along Z (6 m) in warning stripes on two posts.
    parts.append(("BarBeam", "#F9A825", box(0.4, 0.3, 6.0, bevel=0.05)))
    stripes = []
    for i in range(6):
        stripes += place(box(0.42, 0.32, 0.35), (0, 0, -2.5 + i * 1.0), rx=0)
    parts.append(("BarStripes", INK, stripes))
    parts.append(("BarPost", "#424242", box(0.25, 2.0, 0.25, bevel=0.05) + at(box(0.45, 0.1, 0.45), y=-0.95)))
    # Finish gate: two pillars along Z at +-3 m, a banner between them with a checker row.
    parts.append(("GatePost", "#E53935", box(0.45, 4.0, 0.45, bevel=0.08) + at(box(0.75, 0.3, 0.75, bevel=0.1), y=-1.85) +
                  at(box(0.6, 0.2, 0.6, bevel=0.08), y=2.05)))
    parts.append(("GateBanner", "#FFFFFF", box(0.3, 0.8, 6.4)))
    checker = []
    for row in range(2):
        for i in range(16):
            if (i + row) % 2:
                continue
            for sx in (0.16, -0.16):
                checker += at(box(0.02, 0.4, 0.4), x=sx, y=0.2 - row * 0.4, z=-3.0 + i * 0.4)
    parts.append(("GateChecker", INK, checker))
    return parts


def combine(parts, groups):
    """Replaces one-colour parts by palette parts: groups maps a new name to [(part, offset)]."""
    by_name = {name: (colour, tris) for name, colour, tris in parts}
    used = set()
    out = []
    for name, members in groups.items():
        pieces = []
        for member, offset in members:
            colour, tris = by_name[member]
            pieces.append((colour, at(tris, *offset)))
            used.add(member)
        out.append(multi(name, pieces))
    return [p for p in parts if p[0] not in used] + out


def car_parts():
    return combine(car(), {"Car": [(n, (0, 0, 0)) for n in ("Body", "Cabin", "Trim", "Lights", "TailLights")],
                           "Wheel": [("Tyre", (0, 0, 0)), ("Hub", (0, 0, 0))]})


def airdrop_parts():
    return combine(airdrop(), {"Box": [("Crate", (0, 0, 0)), ("Band", (0, 0, 0))],
                               "Parachute": [("Canopy", (0, 0, 0)), ("CanopyStripes", (0, 0, 0))]})


def scenery_parts():
    """Each prop is one palette part in the space of its template's root, but the lamp, whose
    bulb glows (an emissive colour of its own material)."""
    o = (0, 0, 0)
    return combine(scenery(), {
        "Tree": [("TreeTrunk", o), ("TreeCrown", o)],
        "SnowPine": [("PineTrunk", o), ("PineCrown", o), ("PineSnow", o)],
        "Cactus": [("Cactus", o), ("CactusFlower", o)],
        "Rock": [("Boulder", o), ("Pebble", (1.2, 0, 0.6))],
        "Building": [("BuildingBlock", o), ("BuildingTrim", o), ("BuildingWindows", o), ("BuildingRoof", o)],
        "Crate": [("Crate", o), ("CrateFrame", o)],
        "Explosive": [("Barrel", o), ("BarrelStripe", o)],
        "Platform": [("PlatformSlab", o), ("PlatformPlanks", o)],
        "SlideBar": [("BarBeam", (0, 0.3, 0)), ("BarStripes", (0, 0.3, 0)), ("BarPost", (0, -0.7, -3)),
                     ("BarPost", (0, -0.7, 3))],
        "FinishGate": [("GatePost", (0, 2, -3)), ("GatePost", (0, 2, 3)), ("GateBanner", (0, 4.2, 0)),
                       ("GateChecker", (0, 4.2, 0))],
    })


BODIES = {"Character": character_body, "Enemy": enemy_bodies}
MODELS = {"Character": character, "Enemy": enemies, "Weapons": weapons, "Car": car_parts, "Airdrop": airdrop_parts,
          "Scenery": scenery_parts}


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    out = os.path.join(root, "Resources", "Models")
    os.makedirs(out, exist_ok=True)
    palette = Palette()
    for name, build in MODELS.items():
        parts = build()
        write_glb(os.path.join(out, name + ".glb"), parts, palette, BODIES.get(name, lambda: ())())
        tris = sum(len(t) if c else sum(len(pt) for _, pt in t) for _, c, t in parts)
        print("%s.glb: %d parts, %d triangles" % (name, len(parts), tris))
    with open(os.path.join(out, "Palette.png"), "wb") as f:
        f.write(palette.png())
    print("Palette.png: %d colours" % len(palette.colours))
    return 0


if __name__ == "__main__":
    sys.exit(main())
