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
ZONE_HEIGHT = 3.0  # of the zones across the route, whose middle stands 1.5 above what the character runs on
ENEMY_BRIDGE = "Prefabs/Stage/Platform"
WARNING_SECONDS = 1.0  # real seconds an enemy's warning shows, at the least, before it fires
# Units from the far edge of a shoot zone to its enemy, at the least: the round lands while the
# enemy is still ahead even when the zone is entered a few frames late.
SHOT_LEAD = 1.0


def stage(assets, n):
    with open(os.path.join(assets, "Resources", "Prefabs", "Stage", f"Stage{n}.json")) as f:
        root = json.load(f)
    with open(os.path.join(assets, "StreamingAssets", "Map", "default", f"{n}.txt")) as f:
        placed = json.load(f)
    s = {"kinds": set(), "enemies": 0, "gems": 0, "bossHP": [], "cars": 0, "slows": [], "levelSeconds": [],
         "aims": set(), "shots": [], "heights": [], "warned": {}, "warnings": set(), "windows": []}
    s["airdrop"] = root["components"][0].get("inGameShop", False)
    table = dict(e.split(";", 1) for e in placed["ds"].split("|"))
    s["look"] = (table.get("2"), root["components"][0].get("postProcessProfile"))
    enemies = {}
    for child in root["children"]:
        template = child.get("template", "")
        fields = {c["type"]: c for c in child.get("components", [])}
        if template.startswith("Prefabs/Enemies/"):
            enemies[child["name"]] = child["position"][0]
            for part in child.get("children", []):
                if part["name"] == "Warning" and part.get("active", True) is False:
                    s["warnings"].add(child["name"] + "/Warning")
            enemy = fields.get("Enemy", {})
            s["enemies"] += 1
            s["gems"] += enemy.get("gem", 10)
            if template.endswith("/Boss"):
                s["bossHP"].append(enemy.get("_baseHP"))
        if template.endswith("/Car"):
            s["cars"] += 1
        zone = fields.get("Commander")
        box = fields.get("BoxCollider", {}).get("size")
        if zone and box and box[1] == ZONE_HEIGHT:
            s["heights"].append((child["position"][0], round(child["position"][1] - ZONE_HEIGHT / 2, 2)))
        if zone:
            kinds = [c["anim"] for c in zone.get("commands", [])]
            # Real seconds the character spends in the zone: a leap's tween, else its run across it.
            slow = zone.get("timeSlowDown", 0.5)
            leap = [c.get("fTime", 0) for c in zone.get("commands", []) if c["anim"] == "JUMP"]
            real = (leap[0] if leap else box[0] / 10) / slow if box else 0
            for c in zone.get("commands", []):
                if c["anim"] == "SETOBJECT_TRUE":
                    s["warned"][c.get("setObject")] = max(real, s["warned"].get(c.get("setObject"), 0))
            s["kinds"].update(kinds)
            if zone.get("metaTarget"):
                s["windows"].append(child["position"][0])
                slow = zone.get("timeSlowDown", 0.5)
                s["slows"].append(slow)
                s["aims"].update(k for k in kinds if k.startswith("AIM"))
                # A level aim's window: the real seconds the character takes to run through it
                # (the stage's first window is left out: it gives every stage time to aim).
                if "AIM_FRONT" in kinds:
                    s["levelSeconds"].append((child["position"][0], fields["BoxCollider"]["size"][0] / (10 * slow)))
            for c in zone.get("commands", []):
                if c["anim"] == "ENEMY_SHOOT":
                    s["shots"].append((child["name"], child["position"][0], zone.get("isFlip", False),
                                       c.get("destination"), box[0] if box else 0))
    # What the character runs on: the height of each stretch, and where (to 10 units) it begins.
    profile = []
    for x, y in sorted(s["heights"]):
        if not profile or profile[-1][0] != y:
            profile.append((y, round(x / 10)))
    s["profile"] = tuple(profile)
    s["templates"] = [p.strip() for p in table.values()]
    # Each shot as (zone, units from the zone's far edge to the enemy along the pass, ahead positive).
    s["ahead"] = [(name, (enemies[d] - x) * (-1 if flip else 1) - width / 2)
                  for name, x, flip, d, width in s["shots"] if d in enemies]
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
    # One hit a pass, of at least one point: a boss fight is over in three passes at most.
    hp = [stages[n]["bossHP"][0] for n in BOSS_STAGES if stages[n]["bossHP"]]
    expect(len(hp) == 4 and hp == sorted(hp) and max(hp) <= 3, f"boss health falls or needs over 3 passes: {hp}")
    expect(sum(s["cars"] > 0 for s in stages.values()) >= 3, "car rides in fewer than three stages")
    expect(sum(s["airdrop"] for s in stages.values()) >= 4, "the airdrop ends fewer than four stages")
    expect(len({s["look"] for s in stages.values()}) >= 4, "fewer than four looks")
    first = stages[1]
    expect(first["aims"] <= {"AIM_FRONT", "AIM_45"} and first["slows"] and max(first["slows"]) < 1,
           f"stage 1 is no tutorial: aims {sorted(first['aims'])}, aim time scales {first['slows']}")
    # Every enemy fires from well ahead of the character, never once it has been passed: the
    # whole shoot zone lies before the enemy by a margin.
    for n, s in stages.items():
        for name, ahead in s["ahead"]:
            expect(round(ahead, 3) >= SHOT_LEAD,
                   f"stage {n}: {name} ends {ahead:.2f} units short of its enemy, under {SHOT_LEAD}")
        expect(len(s["ahead"]) == len(s["shots"]), f"stage {n}: a shot names no enemy of the stage")

    # Routes differ in shape: each stage has its own height profile, and the set climbs and drops.
    by_profile = {}
    for n, s in stages.items():
        by_profile.setdefault(s["profile"], []).append(n)
    for profile, ns in by_profile.items():
        expect(len(ns) == 1, f"stages {ns} share one height profile {profile}")
    expect(sum(len(s["profile"]) > 2 for s in stages.values()) >= 10, "fewer than ten stages change height twice")
    # Solid stage pieces stop projectiles: their tag says so. The enemies' bridges are the one
    # exception, since an enemy's shot crosses the deck it stands on.
    for path in sorted(set().union(*(s["templates"] for s in stages.values())) - {ENEMY_BRIDGE}):
        with open(os.path.join(assets, "Resources", path + ".json")) as f:
            piece = json.load(f)
        solid = any(c["type"].endswith("Collider") and not c.get("isTrigger") for c in piece.get("components", []))
        if solid and piece.get("layer") == "Environment":
            expect(piece.get("tag") == "Environment", f"{path} is solid ground without the \"Environment\" tag")
    # A shot that can kill is announced: its enemy's warning shows before it fires, long enough.
    for n, s in stages.items():
        for name, _, _, enemy, _ in s["shots"]:
            key = f"{enemy}/Warning"
            expect(key in s["warnings"], f"stage {n}: {enemy} has no hidden warning marker")
            expect(s["warned"].get(key, 0) >= WARNING_SECONDS,
                   f"stage {n}: the warning of {enemy} shows {s['warned'].get(key, 0):.2f} real s before {name}")

    # The curve: harder stages pay more, leave less time in their level aim windows, and field
    # more enemies (block by block of five, since content varies).
    gems = [stages[n]["gems"] for n in range(1, 21)]
    expect(all(a < b for a, b in zip(gems, gems[1:])), f"gems per stage do not rise: {gems}")
    level = []
    for s in stages.values():
        windows = [sec for x, sec in s["levelSeconds"] if x != min(s["windows"])]
        if windows:
            level.append(round(min(windows), 2))
    expect(len(level) >= 10 and all(a >= b for a, b in zip(level, level[1:])),
           f"level aim windows do not get shorter: {level}")
    blocks = [sum(stages[n]["enemies"] for n in range(b, b + 5)) for b in (1, 6, 11, 16)]
    expect(all(a < b for a, b in zip(blocks, blocks[1:])), f"enemies per five stages do not rise: {blocks}")

    for f in faults:
        print("stage set: " + f)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
