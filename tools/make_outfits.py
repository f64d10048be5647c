#!/usr/bin/env python3
"""Writes the outfit variants, the extra weapon sets and bullets, their shop icons and the shop
catalogue.

Usage: make_outfits.py [ASSET_ROOT]   (default: the repository's assets/)

- Outfits: Resources/Prefabs/Player/<id>.json from A001.json: the same rig and bone names and
  the same skinned body, its sections (shirt and sleeves, trousers, hair, shoes) in the
  outfit's colours, plus extra shapes (headgear, packs, pads) attached under bones found by
  name. A001 is the source and is not rewritten, so the outfits can be regenerated from a new
  A001. A001Parts.json is A001 in the look of rigid parts on the bones (Models/Character.glb's
  parts), a template of its own outside the catalogue.
- Weapons: Resources/Prefabs/Weapons/<id>.json for the sets listed in WEAPONS, built from the
  primitive meshes; the sets WG001, WG002, WT001 and WM001 are kept as they are and only read.
- Bullets: Resources/Prefabs/Bullets/<name>.json for the projectiles the new sets fire.
- Icons: Resources/Sprites/Shop/<id>.png, rendered from each item's own template (outfits
  from the front in their rigid-part look, weapons from the side), flat-shaded primitives
  drawn back to front.
- Catalogue: Resources/Prefabs/UI/SkinProperty/<category>_<rank>_<id>.json, one SkinSO per
  item. The catalogue loads in file-name order, so the names order the shop: outfits, guns,
  throwables, melee, each by rising price. Stale entries of this tool are removed.

Prices follow what the stages pay (a stage pays 30 gems at the start and about 500 at stage
20), so a player who wins every stage can afford something new every two or three stages.
"""
import copy
import glob
import json
import math
import os
import struct
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_ui_art as art  # noqa: E402  (the PNG writer and the signed-distance canvas)

# The rigid-part look: per bone, the parts it carries as (object name, part of Character.glb,
# section of the skinned body whose colour it takes), first among the bone's children.
RIGID_PARTS = {
    "mixamorig:Hips": [("HipsMesh", "Pelvis", "Trousers")],
    "mixamorig:Spine": [("SpineMesh", "Torso", "Shirt")],
    "mixamorig:Head": [("HeadMesh", "Head", "Skin"), ("Hair", "Hair", "Hair"), ("Eyes", "Eyes", "Eyes")],
    "mixamorig:LeftArm": [("mixamorig:LeftArmMesh", "SleeveLeft", "Shirt"),
                          ("mixamorig:LeftArmHand", "HandLeft", "Skin")],
    "mixamorig:RightArm": [("mixamorig:RightArmMesh", "SleeveRight", "Shirt"),
                           ("mixamorig:RightArmHand", "HandRight", "Skin")],
    "mixamorig:LeftUpLeg": [("mixamorig:LeftUpLegMesh", "Leg", "Trousers"), ("mixamorig:LeftUpLegFoot", "Shoe", "Shoes")],
    "mixamorig:RightUpLeg": [("mixamorig:RightUpLegMesh", "Leg", "Trousers"),
                             ("mixamorig:RightUpLegFoot", "Shoe", "Shoes")],
}


def part(bone, name, mesh, pos, scale, color, rot=None, emissive=None):
    return {"bone": bone, "name": name, "mesh": mesh, "pos": pos, "scale": scale, "rot": rot, "color": color,
            "emissive": emissive}


HEAD, SPINE, HIPS = "mixamorig:Head", "mixamorig:Spine", "mixamorig:Hips"
LARM, RARM = "mixamorig:LeftArm", "mixamorig:RightArm"

# id: (price in gems, (shirt, trousers, hair and shoes), extra shapes)
OUTFITS = {
    "A002": (160, ("#E53935", "#263238", "#212121"), [
        part(HEAD, "CapDome", "Sphere", [0, 0.22, 0], [0.29, 0.16, 0.29], "#C62828"),
        part(HEAD, "CapBrim", "Box", [0, 0.2, 0.13], [0.22, 0.025, 0.16], "#B71C1C")]),
    "A003": (300, ("#43A047", "#5D4037", "#FFB300"), [
        part(HEAD, "Headband", "Cylinder", [0, 0.2, 0], [0.285, 0.04, 0.285], "#FFEB3B"),
        part(SPINE, "Backpack", "Box", [0, 0.22, -0.17], [0.3, 0.34, 0.14], "#33691E")]),
    "A004": (520, ("#8E24AA", "#ECEFF1", "#D84315"), [
        part(HEAD, "Mohawk", "Box", [0, 0.3, -0.01], [0.05, 0.14, 0.26], "#D84315")]),
    "A005": (720, ("#FDD835", "#1A237E", "#000000"), [
        part(HEAD, "Helmet", "Sphere", [0, 0.2, 0], [0.31, 0.26, 0.31], "#F9A825"),
        part(HEAD, "Visor", "Box", [0, 0.14, 0.13], [0.24, 0.07, 0.04], "#263238", emissive="#00E5FF")]),
    "A006": (980, ("#212121", "#212121", "#212121"), [
        part(HEAD, "Mask", "Box", [0, 0.09, 0.12], [0.27, 0.08, 0.05], "#212121"),
        part(HEAD, "Band", "Cylinder", [0, 0.2, 0], [0.28, 0.05, 0.28], "#D50000"),
        part(HEAD, "Tail", "Box", [0, 0.19, -0.17], [0.04, 0.03, 0.14], "#D50000", rot=[-25, 0, 0])]),
    "A007": (1340, ("#00897B", "#4E342E", "#6D4C41"), [
        part(HEAD, "HatBrim", "Cylinder", [0, 0.22, 0], [0.46, 0.02, 0.46], "#795548"),
        part(HEAD, "HatCrown", "Cylinder", [0, 0.29, 0], [0.26, 0.13, 0.26], "#6D4C41"),
        part(SPINE, "Scarf", "Cylinder", [0, 0.44, 0], [0.3, 0.07, 0.26], "#FF7043")]),
    "A008": (1680, ("#90A4AE", "#546E7A", "#ECEFF1"), [
        part(HEAD, "Viking", "Sphere", [0, 0.2, 0], [0.3, 0.24, 0.3], "#9E9E9E"),
        part(HEAD, "HornLeft", "Cone", [-0.14, 0.24, 0], [0.07, 0.16, 0.07], "#FFF8E1", rot=[0, 0, 40]),
        part(HEAD, "HornRight", "Cone", [0.14, 0.24, 0], [0.07, 0.16, 0.07], "#FFF8E1", rot=[0, 0, -40]),
        part(LARM, "PadLeft", "Sphere", [0, 0.02, 0], [0.18, 0.12, 0.18], "#757575"),
        part(RARM, "PadRight", "Sphere", [0, 0.02, 0], [0.18, 0.12, 0.18], "#757575")]),
    "A009": (2020, ("#3949AB", "#283593", "#FFFFFF"), [
        part(HEAD, "Wizard", "Cone", [0, 0.22, 0], [0.32, 0.34, 0.32], "#303F9F"),
        part(HEAD, "Beard", "Cone", [0, 0.08, 0.1], [0.2, 0.16, 0.08], "#FFFFFF", rot=[180, 0, 0])]),
    "A010": (2460, ("#F4511E", "#3E2723", "#FFCA28"), [
        part(HEAD, "CrownBand", "Cylinder", [0, 0.27, 0], [0.24, 0.06, 0.24], "#FFD600", emissive="#FFAB00"),
        part(HEAD, "CrownTip1", "Cone", [0, 0.3, 0.1], [0.06, 0.1, 0.06], "#FFD600"),
        part(HEAD, "CrownTip2", "Cone", [0.09, 0.3, -0.05], [0.06, 0.1, 0.06], "#FFD600"),
        part(HEAD, "CrownTip3", "Cone", [-0.09, 0.3, -0.05], [0.06, 0.1, 0.06], "#FFD600"),
        part(SPINE, "Cape", "Box", [0, 0.16, -0.14], [0.36, 0.5, 0.03], "#B71C1C", rot=[-8, 0, 0])]),
    "A011": (3100, ("#ECEFF1", "#B0BEC5", "#263238"), [
        part(HEAD, "Astro", "Sphere", [0, 0.14, 0], [0.4, 0.4, 0.4], "#FFFFFF"),
        part(HEAD, "Glass", "Sphere", [0, 0.14, 0.07], [0.3, 0.24, 0.28], "#263238", emissive="#4FC3F7"),
        part(SPINE, "Tank", "Capsule", [0, 0.22, -0.17], [0.2, 0.16, 0.14], "#CFD8DC")]),
    "A012": (4200, ("#1B5E20", "#33691E", "#FF6F00"), [
        part(HEAD, "Beret", "Sphere", [0.03, 0.25, 0], [0.3, 0.09, 0.3], "#1B5E20", rot=[0, 0, -12]),
        part(SPINE, "Vest", "Box", [0, 0.2, 0], [0.42, 0.36, 0.26], "#4E5B31"),
        part(HIPS, "Belt", "Box", [0, 0.08, 0], [0.36, 0.06, 0.24], "#3E2723"),
        part(LARM, "BandLeft", "Cylinder", [0, 0.1, 0], [0.13, 0.05, 0.13], "#FF6F00", rot=[0, 0, 90])]),
}

# The sets this tool does not write (their meshes are made elsewhere); only their price is set here.
KEPT_WEAPONS = {"WG001": 0, "WG002": 240, "WT001": 400, "WM001": 620}


def model(name, mesh, pos, scale, color, rot=None, emissive=None):
    return {"name": name, "mesh": mesh, "pos": pos, "scale": scale, "rot": rot, "color": color, "emissive": emissive}


def glb(name, part, color):
    """A weapon model drawn from the generated Models/Weapons.glb, in the Weapon object's space."""
    return model(name, "Models/Weapons.glb#" + part, [0, 0, 0], [1, 1, 1], color)


# id: (price, category, magazine size, damage, bullet, [(piece, weapon type, placement, models)], muzzle z)
# The muzzle sits at the end of each model's barrel (height 0.04 above the grip).
WEAPONS = {
    "WG003": (860, "Gun", 10, 2, "RifleBullet", [("Rifle", "GUN", "RIGHT_GUNPOINT", [
        glb("Model", "Rifle", "#4E342E")])], 0.66),
    "WG004": (1500, "Gun", 6, 3, "HeavyBullet", [("Revolver", "GUN", "RIGHT_GUNPOINT", [
        glb("Model", "Revolver", "#90A4AE")])], 0.31),
    "WG005": (2240, "Gun", 14, 1, "SmallBullet", [
        (side, "GUN", place, [glb("Model", "Smg", "#37474F")])
        for side, place in (("SmgRight", "RIGHT_GUNPOINT"), ("SmgLeft", "LEFT_GUNPOINT"))], 0.35),
    # No generated model fits the blaster; it stays built from primitives with its glowing coils.
    "WG006": (3600, "Gun", 8, 4, "PlasmaBullet", [("Blaster", "GUN", "RIGHT_GUNPOINT", [
        model("Body", "Capsule", [0, 0.04, 0.12], [0.1, 0.2, 0.1], "#ECEFF1", rot=[90, 0, 0]),
        model("Coil1", "Cylinder", [0, 0.04, 0.3], [0.12, 0.03, 0.12], "#00E5FF", rot=[90, 0, 0], emissive="#00E5FF"),
        model("Coil2", "Cylinder", [0, 0.04, 0.38], [0.1, 0.03, 0.1], "#00E5FF", rot=[90, 0, 0], emissive="#00E5FF"),
        model("Nozzle", "Cone", [0, 0.04, 0.4], [0.08, 0.14, 0.08], "#B0BEC5", rot=[90, 0, 0]),
        model("Grip", "Box", [0, -0.08, 0.0], [0.06, 0.16, 0.08], "#455A64", rot=[-15, 0, 0])])], 0.56),
    "WG007": (5600, "Gun", 12, 2, "GoldBullet", [
        (side, "GUN", place, [glb("Model", "Pistol", "#FFD600")])
        for side, place in (("GoldRight", "RIGHT_GUNPOINT"), ("GoldLeft", "LEFT_GUNPOINT"))], 0.3),
    "WT002": (1140, "Throwable", 4, 4, "Grenade", [("Grenade", "THROWABLE", "RIGHT_THROWABLEPOINT", [
        glb("Model", "Grenade", "#558B2F")])], 0.2),
    "WT003": (2720, "Throwable", 8, 2, "Shuriken", [("Shuriken", "THROWABLE", "RIGHT_THROWABLEPOINT", [
        glb("Model", "Shuriken", "#B0BEC5")])], 0.2),
    "WM002": (1860, "Melee", 6, 3, "Slash", [("Axe", "MELEE", "RIGHT_MELEEPOINT", [
        glb("Handle", "AxeHandle", "#795548"), glb("Head", "AxeHead", "#B0BEC5")])], 0.6),
    "WM003": (4900, "Melee", 5, 4, "HeavySlash", [("Hammer", "MELEE", "RIGHT_MELEEPOINT", [
        glb("Handle", "HammerHandle", "#4E342E"), glb("Head", "HammerHead", "#616161")])], 0.7),
}

# name: (speed in units per second, damage, mesh, scale, colour, spins, spin speed in turns per second)
BULLETS = {
    "RifleBullet": (80, 2, "Capsule", [0.09, 0.16, 0.09], "#FFEE58", False, 0),
    "HeavyBullet": (60, 3, "Sphere", [0.26, 0.26, 0.26], "#FF7043", False, 0),
    "SmallBullet": (65, 1, "Sphere", [0.14, 0.14, 0.14], "#FFF59D", False, 0),
    "PlasmaBullet": (45, 4, "Sphere", [0.34, 0.34, 0.34], "#00E5FF", False, 0),
    "GoldBullet": (55, 2, "Sphere", [0.22, 0.22, 0.22], "#FFD600", False, 0),
    "Grenade": (35, 4, "Sphere", [0.22, 0.26, 0.22], "#558B2F", True, 8),
    "Shuriken": (55, 2, "Box", [0.04, 0.3, 0.3], "#B0BEC5", True, 30),
    "Slash": (50, 3, "Box", [0.5, 0.06, 0.2], "#E1F5FE", False, 0),
    "HeavySlash": (40, 4, "Box", [0.7, 0.1, 0.3], "#FFE082", False, 0),
}

CATEGORY_ORDER = {"Outfit": 0, "Gun": 1, "Throwable": 2, "Melee": 3}
ICON_SIZE = 128
ICON_CARD = (0.86, 0.89, 0.95, 1)  # the light card behind a weapon's icon
ICON_OUTLINE = (0.06, 0.08, 0.14, 1)
WEAPON_GROW = 2.0  # pixels every weapon part grows by, so a blade is never a hairline
WEAPON_OUTLINE = 2.5  # pixels of dark outline round the grown parts


def body_material(outfit):
    """The material of the outfit's skinned body (the "Figure" object under its root)."""
    body = next((c for c in outfit.get("children", []) if c.get("name") == "Figure"), None)
    comps = [c for c in (body or {}).get("components", []) if c.get("type") == "SkinnedMeshRenderer"]
    if not comps or not isinstance(comps[0].get("material"), dict):
        raise SystemExit("make_outfits: %s has no skinned Figure under its root" % outfit.get("name"))
    return comps[0]["material"]


def recolour(outfit, colours):
    shirt, trousers, dark = colours
    wanted = {"Shirt": shirt, "Trousers": trousers, "Hair": dark, "Shoes": dark}
    sections = body_material(outfit).setdefault("sections", [])
    for section in sections:
        if section.get("name") in wanted:
            section["color"] = wanted.pop(section["name"])
    sections.extend({"name": name, "color": colour} for name, colour in wanted.items())


def rigid_look(outfit):
    """The outfit with its skinned body replaced by rigid parts on the bones, each in the colour
    of its section."""
    colours = {sec["name"]: sec["color"] for sec in body_material(outfit).get("sections", [])}
    look = copy.deepcopy(outfit)
    look["children"] = [c for c in look["children"] if c.get("name") != "Figure"]
    for bone, parts in RIGID_PARTS.items():
        node = find(look, bone)
        if node is None:
            raise SystemExit("make_outfits: %s has no bone %s" % (outfit.get("name"), bone))
        if any(section not in colours for _, _, section in parts):
            raise SystemExit("make_outfits: %s's body lists no colour for a section of %s" % (outfit.get("name"), bone))
        node["children"] = [{"name": name, "components": [{
            "type": "SkinnedMeshRenderer", "mesh": "Models/Character.glb#" + part,
            "material": {"color": colours[section]}}]} for name, part, section in parts] + node.get("children", [])
    return look


def find(node, name):
    if node.get("name") == name:
        return node
    for child in node.get("children", []):
        hit = find(child, name)
        if hit:
            return hit
    return None


def shape_node(p):
    material = {"color": p["color"]}
    if p.get("emissive"):
        material["emissive"] = p["emissive"]
    n = {"name": p["name"], "position": p["pos"], "scale": p["scale"],
         "components": [{"type": "MeshRenderer", "mesh": p["mesh"], "material": material}]}
    if p.get("rot"):
        n["rotation"] = p["rot"]
    return n


def make_outfit(base, oid, colours, extras):
    outfit = copy.deepcopy(base)
    outfit["name"] = oid
    recolour(outfit, colours)
    for p in extras:
        bone = find(outfit, p["bone"])
        if bone is None:
            raise SystemExit("make_outfits: A001 has no bone %s for %s/%s" % (p["bone"], oid, p["name"]))
        bone.setdefault("children", []).append(shape_node(p))
    return outfit


def make_weapon(wid, ammo, damage, bullet, pieces, muzzle_z):
    children = []
    for piece, kind, placement, models in pieces:
        children.append({"name": piece, "components": [{
            "type": "Weapon", "firePoint": piece + "/Muzzle", "bullet": "Prefabs/Bullets/" + bullet,
            "weaponType": kind, "placement": placement}],
            "children": [shape_node(m) for m in models] + [{"name": "Muzzle", "position": [0, 0.04, muzzle_z]}]})
    return {"name": wid, "components": [{"type": "Weapons", "_ammo": ammo, "damage": damage, "MAX_AMMO": ammo,
                                         "weapons": [p[0] for p in pieces]}], "children": children}


def make_bullet(name, speed, damage, mesh, scale, color, spins, spin):
    b = {"type": "Bullet", "velocity": speed, "damage": damage, "fromPlayer": True}
    if spins:
        b["isRotating"] = True
        b["rotatingSpeed"] = spin
    return {"name": name, "tag": "Bullet", "layer": "Bullet", "components": [
        {"type": "RigidBody", "mass": 1, "useGravity": False, "angularDrag": 0},
        {"type": "SphereCollider", "isTrigger": True, "radius": 0.15}, b],
        "children": [{"name": "Mesh", "scale": scale, "components": [
            {"type": "MeshRenderer", "mesh": mesh, "material": {"color": color, "emissive": color}}]}]}


# ---------------------------------------------------------------------------- icon renderer

def rot_matrix(deg):
    """Euler(x, y, z) = Ry * Rx * Rz, left-handed (Y up, Z forward, X right)."""
    x, y, z = (math.radians(a) for a in deg)
    cx, sx, cy, sy, cz, sz = math.cos(x), math.sin(x), math.cos(y), math.sin(y), math.cos(z), math.sin(z)
    rx = [[1, 0, 0], [0, cx, -sx], [0, sx, cx]]
    ry = [[cy, 0, sy], [0, 1, 0], [-sy, 0, cy]]
    rz = [[cz, -sz, 0], [sz, cz, 0], [0, 0, 1]]
    return mul(ry, mul(rx, rz))


def mul(a, b):
    return [[sum(a[i][k] * b[k][j] for k in range(3)) for j in range(3)] for i in range(3)]


def apply(m, v):
    return [sum(m[i][k] * v[k] for k in range(3)) for i in range(3)]


# The Resources folder model paths are read from, set by main().
RESOURCES = ""
_models = {}


def model_triangles(key):
    """The triangles of a model mesh "Models/X.glb#Name", as the engine places them (the file's
    x negated); [] when the file or the mesh is missing."""
    path, _, name = key.partition("#")
    if path not in _models:
        try:
            with open(os.path.join(RESOURCES, path), "rb") as f:
                data = f.read()
            length = struct.unpack_from("<I", data, 12)[0]
            doc = json.loads(data[20:20 + length])
            start = 20 + length + 8  # the binary chunk follows its own length and type
            _models[path] = (doc, data[start:])
        except (OSError, ValueError, struct.error):
            _models[path] = None
    if not _models[path]:
        return []
    doc, blob = _models[path]
    pts = []
    for mesh in doc.get("meshes", []):
        if name and mesh.get("name") != name:
            continue
        for prim in mesh.get("primitives", []):
            acc = doc["accessors"][prim["attributes"]["POSITION"]]
            view = doc["bufferViews"][acc["bufferView"]]
            offset = view.get("byteOffset", 0) + acc.get("byteOffset", 0)
            stride = view.get("byteStride", 12)
            verts = [struct.unpack_from("<3f", blob, offset + i * stride) for i in range(acc["count"])]
            verts = [[-x, y, z] for x, y, z in verts]
            if "indices" in prim:
                iacc = doc["accessors"][prim["indices"]]
                iview = doc["bufferViews"][iacc["bufferView"]]
                fmt, size = {5121: ("B", 1), 5123: ("H", 2), 5125: ("I", 4)}[iacc["componentType"]]
                ioff = iview.get("byteOffset", 0) + iacc.get("byteOffset", 0)
                idx = struct.unpack_from("<%d%s" % (iacc["count"], fmt), blob, ioff)
            else:
                idx = range(len(verts))
            for t in range(0, len(idx) - 2, 3):
                pts.append([verts[idx[t]], verts[idx[t + 1]], verts[idx[t + 2]]])
    return pts


def primitive_points(mesh):
    """Sample points on the primitive's surface, in its own unit space."""
    pts = []
    if mesh == "Box":
        pts = [[x, y, z] for x in (-0.5, 0.5) for y in (-0.5, 0.5) for z in (-0.5, 0.5)]
    elif mesh in ("Sphere", "Capsule", "Cylinder", "Cone"):
        for i in range(16):
            a = 2 * math.pi * i / 16
            c, s = 0.5 * math.cos(a), 0.5 * math.sin(a)
            if mesh == "Cylinder":
                pts += [[c, -0.5, s], [c, 0.5, s]]
            elif mesh == "Cone":
                pts += [[c, 0, s]]
            else:
                for j in range(1, 8):
                    b = math.pi * j / 8 - math.pi / 2
                    r, h = math.cos(b), 0.5 * math.sin(b)
                    off = 0 if mesh == "Sphere" else (0.5 if h > 0 else -0.5)
                    pts.append([c * r, h + off, s * r])
        if mesh == "Cone":
            pts.append([0, 1, 0])
        if mesh == "Sphere":
            pts += [[0, 0.5, 0], [0, -0.5, 0]]
        if mesh == "Capsule":
            pts += [[0, 1, 0], [0, -1, 0]]
    return pts


def hull(points):
    pts = sorted(set((round(p[0], 5), round(p[1], 5)) for p in points))
    if len(pts) < 3:
        return pts

    def cross(o, a, b):
        return (a[0] - o[0]) * (b[1] - o[1]) - (a[1] - o[1]) * (b[0] - o[0])
    lower, upper = [], []
    for p in pts:
        while len(lower) >= 2 and cross(lower[-2], lower[-1], p) <= 0:
            lower.pop()
        lower.append(p)
    for p in reversed(pts):
        while len(upper) >= 2 and cross(upper[-2], upper[-1], p) <= 0:
            upper.pop()
        upper.append(p)
    return lower[:-1] + upper[:-1]


def hex_colour(h):
    h = h.lstrip("#")
    return tuple(int(h[i:i + 2], 16) / 255.0 for i in (0, 2, 4))


def collect_shapes(node, parent_m, parent_t, out, skip=()):
    """World-space (points, depth, colour) of every mesh under `node`."""
    if node.get("name") in skip:
        return
    scale = node.get("scale", [1, 1, 1])
    rot = rot_matrix(node.get("rotation", [0, 0, 0]))
    pos = node.get("position", [0, 0, 0])
    t = [a + b for a, b in zip(parent_t, apply(parent_m, pos))]
    m = mul(parent_m, rot)
    for comp in node.get("components", []):
        mesh = comp.get("mesh")
        if not mesh or comp.get("type") not in ("MeshRenderer", "SkinnedMeshRenderer"):
            continue
        def place(p):
            return [a + b for a, b in zip(t, apply(m, [p[0] * scale[0], p[1] * scale[1], p[2] * scale[2]]))]
        colour = comp.get("material", {}).get("color", "#FFFFFF")
        if ".glb" in mesh:
            # A model is drawn triangle by triangle, so its outline keeps its shape.
            out.extend(([place(p) for p in tri], colour, True) for tri in model_triangles(mesh))
            continue
        world = [place(p) for p in primitive_points(mesh)]
        if world:
            out.append((world, colour, False))
    ms = [[m[i][j] * scale[j] for j in range(3)] for i in range(3)]
    for child in node.get("children", []):
        collect_shapes(child, ms, t, out, skip)


# Left out of an outfit's icon, which shows the head and the chest.
BUST_SKIP = ("Direction", "mixamorig:LeftArm", "mixamorig:RightArm", "mixamorig:LeftUpLeg", "mixamorig:RightUpLeg",
             "HipsMesh")


def render_icon(root, path, view):
    """view 'front': looking along +Z at a character's bust; 'side': looking along -X at a weapon
    set, the second piece of a pair drawn behind and below the first."""
    shapes = []
    ident = [[1, 0, 0], [0, 1, 0], [0, 0, 1]]
    if view == "front":
        collect_shapes(root, ident, [0, 0, 0], shapes, skip=BUST_SKIP)
    else:
        for i, piece in enumerate(root.get("children", [])):
            collect_shapes(piece, ident, [0.3 * i, -0.14 * i, 0.12 * i], shapes)
    flat = []
    for world, colour, triangle in shapes:
        if view == "front":
            pts = [(-p[0], p[1]) for p in world]
            depth = sum(p[2] for p in world) / len(world)  # larger z is nearer the viewer
        else:
            pts = [(p[2], p[1]) for p in world]
            depth = sum(p[0] for p in world) / len(world)
        if triangle:
            (ax, ay), (bx, by), (cx_, cy_) = pts
            if (bx - ax) * (cy_ - ay) - (by - ay) * (cx_ - ax) <= 0:
                continue  # faces away from the viewer
        flat.append((depth, pts, colour))
    if not flat:
        raise SystemExit("make_outfits: %s has no primitive meshes to draw an icon from" % root.get("name"))
    xs = [p[0] for _, pts, _ in flat for p in pts]
    ys = [p[1] for _, pts, _ in flat for p in pts]
    span = max(max(xs) - min(xs), max(ys) - min(ys), 1e-3)
    s = ICON_SIZE * 0.84 / span
    cx, cy = (max(xs) + min(xs)) / 2, (max(ys) + min(ys)) / 2
    canvas = art.Canvas(ICON_SIZE, ICON_SIZE)
    # Weapons are dark and often thin: they sit on a light card of their own, each part grown
    # to a readable thickness and outlined in dark, so they read on the shop's navy tiles.
    weapon = view == "side"
    if weapon:
        m = ICON_SIZE / 2
        canvas.paint(lambda x, y: art.sd_round_rect(x, y, m, m, m - 2, m - 2, ICON_SIZE * 0.14), ICON_CARD)
    drawn = []
    for depth, pts, colour in sorted(flat, key=lambda f: -f[0] if view == "front" else f[0]):
        poly = [(ICON_SIZE / 2 + (x - cx) * s, ICON_SIZE / 2 - (y - cy) * s) for x, y in pts]
        if len(pts) == 3:
            # Triangles grow by most of a pixel so neighbours overlap instead of leaving seams.
            mx, my = sum(p[0] for p in poly) / 3, sum(p[1] for p in poly) / 3
            grown = []
            for x, y in poly:
                d = math.hypot(x - mx, y - my) or 1
                grown.append((x + (x - mx) / d * 0.7, y + (y - my) * 0.7 / d))
            poly = grown
        poly = hull(poly)
        if len(poly) < 3:
            continue
        drawn.append((poly, colour, len(pts) == 3))
    grow = WEAPON_GROW if weapon else 0
    if weapon:
        for poly, _, _ in drawn:
            bbox = (min(p[0] for p in poly) - grow - 4, min(p[1] for p in poly) - grow - 4,
                    max(p[0] for p in poly) + grow + 4, max(p[1] for p in poly) + grow + 4)
            canvas.paint(lambda x, y, poly=poly: art.sd_polygon(x, y, poly) - grow - WEAPON_OUTLINE, ICON_OUTLINE, bbox)
    for poly, colour, triangle in drawn:
        r, g, b = hex_colour(colour)
        ys_ = [p[1] for p in poly]
        top, bottom = min(ys_) - grow, max(ys_) + grow
        if triangle:
            top, bottom = 0, ICON_SIZE  # one light over the whole model, so its triangles don't stripe

        def shade(x, y, r=r, g=g, b=b, top=top, bottom=bottom):
            k = 1.12 - 0.3 * (y - top) / max(bottom - top, 1)  # lit from above
            return (min(1, r * k), min(1, g * k), min(1, b * k), 1)
        bbox = (min(p[0] for p in poly) - grow - 1, top - 1, max(p[0] for p in poly) + grow + 1, bottom + 1)
        canvas.paint(lambda x, y, poly=poly: art.sd_polygon(x, y, poly) - grow, shade, bbox)
    canvas.save(path)


def write_json(path, data):
    with open(path, "w") as f:
        json.dump(data, f, indent=1)
        f.write("\n")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    res = os.path.join(root, "Resources")
    global RESOURCES
    RESOURCES = res
    players = os.path.join(res, "Prefabs", "Player")
    weapons_dir = os.path.join(res, "Prefabs", "Weapons")
    bullets_dir = os.path.join(res, "Prefabs", "Bullets")
    icons = os.path.join(res, "Sprites", "Shop")
    os.makedirs(icons, exist_ok=True)
    with open(os.path.join(players, "A001.json")) as f:
        base = json.load(f)

    entries = []  # (category, price, id, magazine, damage)
    render_icon(rigid_look(base), os.path.join(icons, "A001.png"), "front")
    entries.append(("Outfit", 0, "A001", 0, 0))
    parts_look = rigid_look(base)
    parts_look["name"] = "A001Parts"
    write_json(os.path.join(players, "A001Parts.json"), parts_look)
    for oid, (price, colours, extras) in OUTFITS.items():
        outfit = make_outfit(base, oid, colours, extras)
        write_json(os.path.join(players, oid + ".json"), outfit)
        render_icon(rigid_look(outfit), os.path.join(icons, oid + ".png"), "front")
        entries.append(("Outfit", price, oid, 0, 0))

    for name, fields in BULLETS.items():
        write_json(os.path.join(bullets_dir, name + ".json"), make_bullet(name, *fields))
    for wid, price in KEPT_WEAPONS.items():
        with open(os.path.join(weapons_dir, wid + ".json")) as f:
            kept = json.load(f)
        render_icon(kept, os.path.join(icons, wid + ".png"), "side")
        sets = [c for c in kept["components"] if c.get("type") == "Weapons"][0]
        kind = [c for c in kept["children"][0]["components"] if c.get("type") == "Weapon"][0]["weaponType"]
        entries.append(({"GUN": "Gun", "THROWABLE": "Throwable", "MELEE": "Melee"}[kind], price, wid,
                        sets["MAX_AMMO"], sets["damage"]))
    for wid, (price, kind, ammo, damage, bullet, pieces, muzzle) in WEAPONS.items():
        weapon = make_weapon(wid, ammo, damage, bullet, pieces, muzzle)
        write_json(os.path.join(weapons_dir, wid + ".json"), weapon)
        render_icon(weapon, os.path.join(icons, wid + ".png"), "side")
        entries.append((kind, price, wid, ammo, damage))

    out = os.path.join(res, "Prefabs", "UI", "SkinProperty")
    os.makedirs(out, exist_ok=True)
    for stale in glob.glob(os.path.join(out, "*.json")):
        os.remove(stale)
    entries.sort(key=lambda e: (CATEGORY_ORDER[e[0]], e[1], e[2]))
    rank = {}
    for kind, price, sid, ammo, damage in entries:
        rank[kind] = rank.get(kind, 0) + 1
        folder = "Player" if kind == "Outfit" else "Weapons"
        entry = {"skinProperty": {"id": sid, "skinObj": "Prefabs/%s/%s" % (folder, sid), "price": price,
                                  "max_ammo": ammo, "damage": damage, "icon": "Sprites/Shop/" + sid, "skinType": kind}}
        write_json(os.path.join(out, "%d_%02d_%s.json" % (CATEGORY_ORDER[kind], rank[kind], sid)), entry)
    return 0


if __name__ == "__main__":
    sys.exit(main())
