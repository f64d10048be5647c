#!/usr/bin/env python3
"""Writes the loader's test models (tests/data/models/), each small enough to check by hand.

Usage: python3 tools/make_test_models.py [OUT_DIR]   (default: tests/data/models/)

  Panels.gltf   text with its buffer (Panels.bin) and images (checker.png, glow.jpg) beside
                it: one mesh of four quads in a row, one primitive and material each:
                "Checker" (a 2 x 2 texture, nearest and clamped), "Cutout" (vertex colours
                whose alpha falls to 0 at the bottom, alpha mask at 0.5, double-sided),
                "Glow" (black, emissive through a JPEG texture with a strength) and "Glass"
                (alpha blended, metallic and smooth); a clearcoat extension the game does not
                draw.
  PanelsEmbedded.gltf  the same with the buffer and images as data: URIs.
  Packed.glb    "Sparse" (a sparse accessor over a base), "Zeros" (sparse with no base) and
                "Quantized" (KHR_mesh_quantization: short positions under a scaling node,
                byte normals, unsigned short uvs).
  Bend.glb      "Column", a square tube 2 m tall skinned to "Lower" (at the origin) and
                "Upper" (1 m up): rings at y 0 and 0.5 follow Lower, 1.5 and 2 Upper, the ring
                at 1 both by half.
  Draco.gltf    a mesh compressed with Draco (refused by name).

Geometry is written as glTF wants it (right-handed, +Y up, fronts along +Z). Only the
standard library is used; the output is the same on every run.
"""
import base64
import json
import os
import struct
import sys
import zlib

FLOAT, UBYTE, USHORT, BYTE, SHORT = 5126, 5121, 5123, 5120, 5122
FORMAT = {FLOAT: "f", UBYTE: "B", USHORT: "H", BYTE: "b", SHORT: "h"}
SIZE = {FLOAT: 4, UBYTE: 1, USHORT: 2, BYTE: 1, SHORT: 2}
TYPES = {1: "SCALAR", 2: "VEC2", 3: "VEC3", 4: "VEC4", 16: "MAT4"}


def png(width, height, pixels):
    """pixels: rows top first of (r, g, b, a)."""
    raw = b"".join(b"\0" + bytes(c for px in row for c in px) for row in pixels)

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def jpeg(levels, rows):
    """A baseline greyscale JPEG of flat 8 x 8 blocks: levels[r][c] is block (r, c)'s grey.
    With every quantizer 1 a flat block is its DC term alone (8 x (level - 128)), which a
    decoder turns back into the level exactly."""
    width, height = 8 * len(levels[0]), 8 * rows

    def segment(marker, body):
        return struct.pack(">BBH", 0xFF, marker, len(body) + 2) + body
    # The standard luminance DC table; the only AC symbol needed is end-of-block.
    dc_counts = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
    codes, code, symbol = {}, 0, 0
    for length, count in enumerate(dc_counts, start=1):
        for _ in range(count):
            codes[symbol] = (code, length)
            code += 1
            symbol += 1
        code <<= 1
    bits = []

    def put(value, length):
        bits.extend((value >> (length - 1 - i)) & 1 for i in range(length))
    previous = 0
    for r in range(rows):
        for level in levels[r]:
            dc = 8 * (level - 128)
            diff, previous = dc - previous, dc
            category = abs(diff).bit_length()
            put(*codes[category])
            if category:
                put(diff if diff > 0 else diff + (1 << category) - 1, category)
            put(0, 1)  # end of block
    bits.extend([1] * (-len(bits) % 8))
    data = bytearray()
    for i in range(0, len(bits), 8):
        byte = int("".join(map(str, bits[i:i + 8])), 2)
        data.append(byte)
        if byte == 0xFF:
            data.append(0)
    return (b"\xFF\xD8" + segment(0xDB, b"\x00" + bytes([1] * 64)) +
            segment(0xC0, struct.pack(">BHHBBBB", 8, height, width, 1, 1, 0x11, 0)) +
            segment(0xC4, b"\x00" + bytes(dc_counts) + bytes(range(12))) +
            segment(0xC4, b"\x10" + bytes([1] + [0] * 15) + b"\x00") +
            segment(0xDA, bytes([1, 1, 0x00, 0, 63, 0])) + bytes(data) + b"\xFF\xD9")


class Gltf:
    def __init__(self):
        self.doc = {"asset": {"version": "2.0", "generator": "slowfire tools/make_test_models.py"}}
        self.blob = bytearray()

    def list(self, key):
        return self.doc.setdefault(key, [])

    def view(self, data, stride=None):
        self.blob.extend(b"\0" * (-len(self.blob) % 4))
        view = {"buffer": 0, "byteOffset": len(self.blob), "byteLength": len(data)}
        if stride:
            view["byteStride"] = stride
        self.blob.extend(data)
        self.list("bufferViews").append(view)
        return len(self.doc["bufferViews"]) - 1

    def pack(self, values, ctype, comps):
        fmt = "<" + FORMAT[ctype] * comps
        data = b"".join(struct.pack(fmt, *v) if comps > 1 else struct.pack(fmt, v) for v in values)
        # Vertex attributes start every element on four bytes.
        element = SIZE[ctype] * comps
        if comps > 1 and element % 4:
            pad = -element % 4
            data = b"".join(data[i:i + element] + b"\0" * pad for i in range(0, len(data), element))
            return data, element + pad
        return data, None

    def accessor(self, values, ctype, comps, normalized=False, bounds=False):
        data, stride = self.pack(values, ctype, comps)
        acc = {"bufferView": self.view(data, stride), "componentType": ctype, "count": len(values),
               "type": TYPES[comps]}
        if normalized:
            acc["normalized"] = True
        if bounds:
            acc["min"] = [min(v[i] for v in values) for i in range(comps)]
            acc["max"] = [max(v[i] for v in values) for i in range(comps)]
        self.list("accessors").append(acc)
        return len(self.doc["accessors"]) - 1

    def sparse(self, base, count, comps, replace):
        """A float accessor: base values (or zeros when None) with replace {index: value}."""
        acc = {"componentType": FLOAT, "count": count, "type": TYPES[comps]}
        if base is not None:
            acc["bufferView"] = self.view(self.pack(base, FLOAT, comps)[0])
        keys = sorted(replace)
        acc["sparse"] = {"count": len(keys),
                         "indices": {"bufferView": self.view(struct.pack("<%dH" % len(keys), *keys)),
                                     "componentType": USHORT},
                         "values": {"bufferView": self.view(self.pack([replace[k] for k in keys], FLOAT, comps)[0])}}
        self.list("accessors").append(acc)
        return len(self.doc["accessors"]) - 1

    def image(self, data, mime, uri=None):
        if uri:
            self.list("images").append({"uri": uri})
        else:
            self.list("images").append({"bufferView": self.view(data), "mimeType": mime})
        return len(self.doc["images"]) - 1

    def glb(self):
        self.blob.extend(b"\0" * (-len(self.blob) % 4))
        self.doc["buffers"] = [{"byteLength": len(self.blob)}]
        js = json.dumps(self.doc, separators=(",", ":")).encode()
        js += b" " * (-len(js) % 4)
        total = 12 + 8 + len(js) + 8 + len(self.blob)
        return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(js), b"JSON") + js +
                struct.pack("<I4s", len(self.blob), b"BIN\0") + bytes(self.blob))

    def text(self, buffer_uri):
        self.blob.extend(b"\0" * (-len(self.blob) % 4))
        self.doc["buffers"] = [{"byteLength": len(self.blob), "uri": buffer_uri}]
        return (json.dumps(self.doc, indent=1) + "\n").encode()


def quad(x0, x1, y0, y1):
    """Two triangles facing +Z: positions, normals, uvs (v down the image, as glTF has it)."""
    pos = [(x0, y0, 0.0), (x1, y0, 0.0), (x1, y1, 0.0), (x0, y1, 0.0)]
    return pos, [(0.0, 0.0, 1.0)] * 4, [(0.0, 1.0), (1.0, 1.0), (1.0, 0.0), (0.0, 0.0)], [0, 1, 2, 0, 2, 3]


CHECKER = [[(255, 0, 0, 255), (0, 255, 0, 255)], [(0, 0, 255, 255), (255, 255, 255, 255)]]
GLOW_LEVELS = [[64, 192]]


def panels(embedded):
    g = Gltf()
    checker, glow = png(2, 2, CHECKER), jpeg(GLOW_LEVELS, 1)
    if embedded:
        g.list("images").append({"uri": "data:image/png;base64," + base64.b64encode(checker).decode()})
        g.list("images").append({"uri": "data:image/jpeg;base64," + base64.b64encode(glow).decode()})
    else:
        g.image(None, None, "checker.png")
        g.image(None, None, "glow.jpg")
    g.doc["samplers"] = [{"magFilter": 9728, "minFilter": 9728, "wrapS": 33071, "wrapT": 33071}]
    g.doc["textures"] = [{"source": 0, "sampler": 0}, {"source": 1}]
    g.doc["materials"] = [
        {"name": "Checker", "pbrMetallicRoughness": {"baseColorTexture": {"index": 0}, "metallicFactor": 0.0}},
        {"name": "Cutout", "pbrMetallicRoughness": {"baseColorFactor": [1.0, 1.0, 0.0, 1.0], "metallicFactor": 0.0},
         "alphaMode": "MASK", "alphaCutoff": 0.5, "doubleSided": True},
        {"name": "Glow", "pbrMetallicRoughness": {"baseColorFactor": [0.0, 0.0, 0.0, 1.0], "metallicFactor": 0.0},
         "emissiveFactor": [1.0, 0.5, 0.25], "emissiveTexture": {"index": 1},
         "extensions": {"KHR_materials_emissive_strength": {"emissiveStrength": 2.0}}},
        {"name": "Glass", "pbrMetallicRoughness": {"baseColorFactor": [0.2, 0.4, 1.0, 0.5], "metallicFactor": 1.0,
                                                   "roughnessFactor": 0.25},
         "alphaMode": "BLEND", "extensions": {"KHR_materials_clearcoat": {"clearcoatFactor": 1.0}}},
    ]
    g.doc["extensionsUsed"] = ["KHR_materials_emissive_strength", "KHR_materials_clearcoat"]
    primitives = []
    for k in range(4):
        pos, nrm, uv, idx = quad(-2.0 + k, -1.0 + k, 0.0, 1.0)
        attributes = {"POSITION": g.accessor(pos, FLOAT, 3, bounds=True), "NORMAL": g.accessor(nrm, FLOAT, 3),
                      "TEXCOORD_0": g.accessor(uv, FLOAT, 2)}
        if k == 1:
            # Alpha 0 along the bottom edge, 1 along the top: the mask cuts the lower half.
            colours = [(255, 255, 255, 0), (255, 255, 255, 0), (255, 128, 0, 255), (255, 128, 0, 255)]
            attributes["COLOR_0"] = g.accessor(colours, UBYTE, 4, normalized=True)
        primitives.append({"attributes": attributes, "indices": g.accessor(idx, USHORT, 1), "material": k})
    g.doc["meshes"] = [{"name": "Panels", "primitives": primitives}]
    g.doc["nodes"] = [{"name": "Panels", "mesh": 0}]
    g.doc["scenes"] = [{"nodes": [0]}]
    g.doc["scene"] = 0
    if embedded:
        g.blob.extend(b"\0" * (-len(g.blob) % 4))
        uri = "data:application/octet-stream;base64," + base64.b64encode(bytes(g.blob)).decode()
        return g.text(uri), None, checker, glow
    return g.text("Panels.bin"), bytes(g.blob), checker, glow


def packed():
    g = Gltf()
    g.doc["extensionsUsed"] = ["KHR_mesh_quantization"]
    g.doc["extensionsRequired"] = ["KHR_mesh_quantization"]
    meshes = []
    # Sparse over a base: the third corner moves from (0, 1, 0) up to (0, 2, 0).
    base = [(0.0, 0.0, 0.0), (1.0, 0.0, 0.0), (0.0, 1.0, 0.0)]
    meshes.append({"name": "Sparse", "primitives": [{"attributes": {"POSITION": g.sparse(base, 3, 3,
                                                                                         {2: (0.0, 2.0, 0.0)})}}]})
    # Sparse with no base: zeros except the two corners given.
    meshes.append({"name": "Zeros", "primitives": [{"attributes": {"POSITION": g.sparse(
        None, 3, 3, {1: (3.0, 0.0, 0.0), 2: (0.0, 3.0, 0.0)})}}]})
    # Quantized: positions in hundredths (the node scales them back), normals and uvs normalized.
    pos = [(0, 0, 0), (100, 0, 0), (0, 100, 0)]
    nrm = [(0, 0, 127)] * 3
    uv = [(0, 65535), (65535, 65535), (0, 0)]
    meshes.append({"name": "Quantized", "primitives": [{"attributes": {
        "POSITION": g.accessor(pos, SHORT, 3, bounds=True), "NORMAL": g.accessor(nrm, BYTE, 3, normalized=True),
        "TEXCOORD_0": g.accessor(uv, USHORT, 2, normalized=True)}}]})
    g.doc["meshes"] = meshes
    g.doc["nodes"] = [{"name": "Sparse", "mesh": 0}, {"name": "Zeros", "mesh": 1},
                      {"name": "Quantized", "mesh": 2, "scale": [0.01, 0.01, 0.01]}]
    g.doc["scenes"] = [{"nodes": [0, 1, 2]}]
    g.doc["scene"] = 0
    return g.glb()


def bend():
    g = Gltf()
    heights = [0.0, 0.5, 1.0, 1.5, 2.0]
    corners = [(-0.1, -0.1), (0.1, -0.1), (0.1, 0.1), (-0.1, 0.1)]
    pos, joints, weights, idx = [], [], [], []
    for y in heights:
        upper = 0.0 if y <= 0.5 else 1.0 if y >= 1.5 else 0.5
        for x, z in corners:
            pos.append((x, y, z))
            joints.append((0, 1, 0, 0))
            weights.append((1.0 - upper, upper, 0.0, 0.0))
    for r in range(len(heights) - 1):
        for k in range(4):
            a, b = r * 4 + k, r * 4 + (k + 1) % 4
            c, d = a + 4, b + 4
            # Outward (right-handed): corners run anticlockwise seen from above.
            idx += [a, c, b, b, c, d]
    g.doc["meshes"] = [{"name": "Column", "primitives": [{"attributes": {
        "POSITION": g.accessor(pos, FLOAT, 3, bounds=True), "JOINTS_0": g.accessor(joints, UBYTE, 4),
        "WEIGHTS_0": g.accessor(weights, FLOAT, 4)}, "indices": g.accessor(idx, USHORT, 1)}]}]
    identity = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1)
    up_inverse = (1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, -1, 0, 1)  # column-major translate(0, -1, 0)
    g.doc["skins"] = [{"name": "Rig", "joints": [1, 2], "inverseBindMatrices": g.accessor([identity, up_inverse],
                                                                                             FLOAT, 16)}]
    g.doc["nodes"] = [{"name": "Column", "mesh": 0, "skin": 0}, {"name": "Lower", "children": [2]},
                      {"name": "Upper", "translation": [0.0, 1.0, 0.0]}]
    g.doc["scenes"] = [{"nodes": [0, 1]}]
    g.doc["scene"] = 0
    return g.glb()


def draco():
    doc = {"asset": {"version": "2.0"}, "extensionsUsed": ["KHR_draco_mesh_compression"],
           "extensionsRequired": ["KHR_draco_mesh_compression"],
           "meshes": [{"name": "Squashed", "primitives": [{"attributes": {"POSITION": 0}, "extensions": {
               "KHR_draco_mesh_compression": {"bufferView": 0, "attributes": {"POSITION": 0}}}}]}],
           "accessors": [{"componentType": FLOAT, "count": 3, "type": "VEC3"}],
           "bufferViews": [{"buffer": 0, "byteLength": 4}],
           "buffers": [{"byteLength": 4, "uri": "data:application/octet-stream;base64,AAAAAA=="}]}
    return (json.dumps(doc, indent=1) + "\n").encode()


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "tests", "data", "models")
    os.makedirs(out, exist_ok=True)
    text, blob, checker, glow = panels(False)
    files = {"Panels.gltf": text, "Panels.bin": blob, "checker.png": checker, "glow.jpg": glow,
             "PanelsEmbedded.gltf": panels(True)[0], "Packed.glb": packed(), "Bend.glb": bend(),
             "Draco.gltf": draco()}
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
