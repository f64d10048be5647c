#!/usr/bin/env python3
"""The shipped set of twenty stages as a whole, read from the stage root templates and stage
files under an asset root: the variety and the difficulty curve the stage descriptions promise.
Exits 1 with one line per broken promise.

  stage_set_test.py ASSETS
"""
import json
import os
import sys

KINDS = 26  # every ANIM_COMMAND value, NONE to AIM_45
BOSS_STAGES = [5, 10, 15, 20]


def stage(assets, n):
    with open(os.path.join(assets, "Resources", "Prefabs", "Stage", f"Stage{n}.json")) as f:
        root = json.load(f)
    with open(os.path.join(assets, "StreamingAssets", "Map", "default", f"{n}.txt")) as f:
        placed = json.load(f)
    s = {"kinds": set(), "enemies": 0, "gems": 0, "bossHP": [], "cars": 0, "slows": [], "gaps": []}
    s["airdrop"] = root["components"][0].get("inGameShop", False)
    table = dict(e.split(";", 1) for e in placed["ds"].split("|"))
    s["look"] = (table.get("2"), root["components"][0].get("postProcessProfile"))
    zones = {}
    for child in root["children"]:
        template = child.get("template", "")
        fields = {c["type"]: c for c in child.get("components", [])}
        if template.startswith("Prefabs/Enemies/"):
            enemy = fields.get("Enemy", {})
            s["enemies"] += 1
            s["gems"] += enemy.get("gem", 10)
            if template.endswith("/Boss"):
                s["bossHP"].append(enemy.get("_baseHP"))
        if template.endswith("/Car"):
            s["cars"] += 1
        zone = fields.get("Commander")
        if zone:
            zones[child["name"]] = child["position"][0]
            for c in zone.get("commands", []):
                s["kinds"].add(c["anim"])
            if zone.get("metaTarget"):
                s["slows"].append(zone.get("timeSlowDown", 0.5))
    # How soon an enemy fires: from its aim zone to the zone where it shoots.
    for name, x in zones.items():
        if name.startswith("Shoot") and "Aim" + name[5:] in zones:
            s["gaps"].append(x - zones["Aim" + name[5:]])
    return s


def main():
    assets = sys.argv[1]
    stages = {n: stage(assets, n) for n in range(1, 21)}
    faults = []

    def expect(ok, what):
        if not ok:
            faults.append(what)

    for n, s in stages.items():
        expect(len(s["kinds"]) >= 4, f"stage {n} uses {len(s['kinds'])} command kinds, fewer than 4")
        expect(bool(s["bossHP"]) == (n in BOSS_STAGES), f"stage {n}: boss {s['bossHP']}")
    used = set().union(*(s["kinds"] for s in stages.values()))
    expect(len(used) == KINDS, f"the set uses {len(used)} of the {KINDS} command kinds: {sorted(used)}")
    hp = [stages[n]["bossHP"][0] for n in BOSS_STAGES if stages[n]["bossHP"]]
    expect(len(hp) == 4 and hp == sorted(set(hp)), f"boss health does not rise from boss to boss: {hp}")
    expect(sum(s["cars"] > 0 for s in stages.values()) >= 3, "car rides in fewer than three stages")
    expect(sum(s["airdrop"] for s in stages.values()) >= 4, "the airdrop ends fewer than four stages")
    expect(len({s["look"] for s in stages.values()}) >= 4, "fewer than four looks")
    first = stages[1]
    expect(first["enemies"] <= 3 and first["slows"] and max(first["slows"]) < 1,
           f"stage 1 is no tutorial: {first['enemies']} enemies, aim time scales {first['slows']}")

    # The curve: harder stages pay more, slow time less in their aim windows, let enemies fire
    # sooner, and field more enemies (block by block of five, since content varies).
    gems = [stages[n]["gems"] for n in range(1, 21)]
    expect(all(a < b for a, b in zip(gems, gems[1:])), f"gems per stage do not rise: {gems}")
    slow = [max(stages[n]["slows"]) for n in range(1, 21)]
    expect(all(a <= b for a, b in zip(slow, slow[1:])), f"aim windows do not get less slow: {slow}")
    gap = [min(stages[n]["gaps"]) for n in range(1, 21) if stages[n]["gaps"]]
    expect(all(a >= b for a, b in zip(gap, gap[1:])), f"enemies do not fire sooner: {gap}")
    blocks = [sum(stages[n]["enemies"] for n in range(b, b + 5)) for b in (1, 6, 11, 16)]
    expect(all(a < b for a, b in zip(blocks, blocks[1:])), f"enemies per five stages do not rise: {blocks}")

    for f in faults:
        print("stage set: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
