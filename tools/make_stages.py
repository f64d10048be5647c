#!/usr/bin/env python3
"""Writes the stage files assets/StreamingAssets/Map/default/1.txt .. 20.txt.

A stage is a list of (template key, position, Euler rotation, scale); the file stores them
times 1000 with a key table naming the templates, which is the form the game reads.
Run from the repository root: python3 tools/make_stages.py
"""
import json
import os

OUT = os.path.join("assets", "StreamingAssets", "Map", "default")

KEYS = {
    1: "Prefabs/Stage/StageRoot",
    2: "Prefabs/Stage/Ground",
    3: "Prefabs/Stage/Crate",
    4: "Prefabs/Stage/Tree",
    5: "Prefabs/Stage/Building",
    6: "Prefabs/Stage/FinishGate",
}


def vec(v):
    return {"x": round(v[0] * 1000), "y": round(v[1] * 1000), "z": round(v[2] * 1000)}


def obj(key, pos, rot=(0, 0, 0), scale=(1, 1, 1)):
    return {"k": key, "p": vec(pos), "s": vec(scale), "r": vec(rot)}


def stage_one():
    objs = [obj(1, (0, 0, 0))]
    for i in range(8):
        objs.append(obj(2, (-10 + 20 * i + 10, 0, 0)))
    for x in (20, 47, 83, 112):
        objs.append(obj(3, (x, 0, 2.5), (0, 15, 0)))
    for i, x in enumerate(range(5, 150, 12)):
        objs.append(obj(4, (x, 0, -6 if i % 2 else 7)))
    for x in (30, 75, 120):
        objs.append(obj(5, (x, 0, 14), (0, 10 * (x % 3), 0)))
    objs.append(obj(6, (138, 0, 0)))
    return objs


def write(number, label, objs):
    table = "|".join(f"{k};{v}" for k, v in KEYS.items())
    record = {"l": label, "objs": objs, "ds": table}
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, f"{number}.txt"), "w") as f:
        json.dump(record, f, separators=(",", ":"))
        f.write("\n")


def main():
    for n in range(1, 21):
        write(n, f"Stage {n}", stage_one())


if __name__ == "__main__":
    main()
