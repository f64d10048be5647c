#!/usr/bin/env python3
"""Writes the outfit variants and the shop catalogue.

Usage: make_outfits.py [ASSET_ROOT]   (default: the repository's assets/)

- Outfits: Resources/Prefabs/Player/A002.json ... from A001.json, the same rig and bone names
  with other material colours (shirt and sleeves, trousers, hair and shoes). A001 is the
  template and is not rewritten.
- Catalogue: Resources/Prefabs/UI/SkinProperty/<id>.json, one SkinSO per outfit and weapon set.
  The catalogue loads in file-name order, so the names order the shop: outfits first, then the
  guns, the throwable and the melee set, each by rising price.
"""
import copy
import json
import os
import sys

SHIRT, TROUSERS, DARK = "#1E88E5", "#37474F", "#3E2723"

# id: (shirt, trousers, hair and shoes)
OUTFITS = {
    "A002": ("#E53935", "#263238", "#212121"),
    "A003": ("#43A047", "#5D4037", "#FFB300"),
    "A004": ("#8E24AA", "#ECEFF1", "#D84315"),
}

# (file name, id, price in gems, magazine size, damage, icon, category)
CATALOGUE = [
    ("0_A001", "A001", 0, 0, 0, "Star", "Outfit"),
    ("0_A002", "A002", 150, 0, 0, "Star", "Outfit"),
    ("0_A003", "A003", 300, 0, 0, "Star", "Outfit"),
    ("0_A004", "A004", 500, 0, 0, "Star", "Outfit"),
    ("1_WG001", "WG001", 0, 6, 1, "AmmoGun", "Gun"),
    ("1_WG002", "WG002", 250, 8, 1, "AmmoGun", "Gun"),
    ("2_WT001", "WT001", 400, 6, 2, "AmmoThrowable", "Throwable"),
    ("3_WM001", "WM001", 600, 6, 1, "AmmoMelee", "Melee"),
]


def recolour(node, colours):
    shirt, trousers, dark = colours
    table = {SHIRT: shirt, TROUSERS: trousers, DARK: dark}
    for comp in node.get("components", []):
        mat = comp.get("material")
        if isinstance(mat, dict) and mat.get("color") in table:
            mat["color"] = table[mat["color"]]
    for child in node.get("children", []):
        recolour(child, colours)


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets")
    res = os.path.join(root, "Resources")
    players = os.path.join(res, "Prefabs", "Player")
    with open(os.path.join(players, "A001.json")) as f:
        base = json.load(f)
    for oid, colours in OUTFITS.items():
        outfit = copy.deepcopy(base)
        outfit["name"] = oid
        recolour(outfit, colours)
        with open(os.path.join(players, oid + ".json"), "w") as f:
            json.dump(outfit, f, indent=1)
            f.write("\n")

    out = os.path.join(res, "Prefabs", "UI", "SkinProperty")
    os.makedirs(out, exist_ok=True)
    for name, sid, price, ammo, damage, icon, kind in CATALOGUE:
        folder = "Player" if kind == "Outfit" else "Weapons"
        entry = {"skinProperty": {"id": sid, "skinObj": "Prefabs/%s/%s" % (folder, sid), "price": price,
                                  "max_ammo": ammo, "damage": damage, "icon": "Sprites/UI/" + icon,
                                  "skinType": kind}}
        with open(os.path.join(out, name + ".json"), "w") as f:
            json.dump(entry, f, indent=1)
            f.write("\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
