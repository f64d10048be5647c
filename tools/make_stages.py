#!/usr/bin/env python3
"""Writes the stage content: the stage root templates with their trigger zones, markers, aim
windows and enemies (assets/Resources/Prefabs/Stage/Stage<N>.json), and the stage files
assets/StreamingAssets/Map/default/1.txt .. 20.txt that place them with ground and scenery.

A stage file is a list of (template key, position, Euler rotation, scale) stored times 1000
with a key table naming the templates. Commands name markers, enemies and cars by path, so
everything a zone refers to lives in the stage's own root template.
Run from the repository root: python3 tools/make_stages.py
"""
import json
import os

OUT = os.path.join("assets", "StreamingAssets", "Map", "default")
PREFABS = os.path.join("assets", "Resources", "Prefabs", "Stage")

ENEMY = "Prefabs/Enemies/Enemy"
BOSS = "Prefabs/Enemies/Boss"
EXPLOSIVE = "Prefabs/Stage/Explosive"
CAR = "Prefabs/Vehicles/Car"

KEYS = {
    1: "Prefabs/Stage/Stage1",
    2: "Prefabs/Stage/Ground",
    3: "Prefabs/Stage/Crate",
    4: "Prefabs/Stage/Tree",
    5: "Prefabs/Stage/Building",
    6: "Prefabs/Stage/FinishGate",
    7: "Prefabs/Stage/Stage2",
    8: "Prefabs/Stage/Platform",
    9: "Prefabs/Stage/Explosive",
}

# Solid pieces placed by the stage file rather than inside a root, whose plain renderers the
# root hides: (key, position, scale).
PLACED = {1: [], 2: []}

# ---------------------------------------------------------------- root template pieces


def cmd(anim, **kw):
    c = {"anim": anim}
    c.update(kw)
    return c


def zone(name, x, commands=None, slow=1.0, enter=0.0, width=1.0, y=1.5, height=3.0, **kw):
    """A trigger zone across the route at x."""
    comp = {"type": "Commander", "interpolateEnter": enter, "timeSlowDown": slow}
    if commands is not None:
        comp["commands"] = commands
    comp.update(kw)
    return {"name": name, "position": [x, y, 0],
            "components": [{"type": "BoxCollider", "isTrigger": True, "size": [width, height, 8]}, comp]}


def marker(name, x, y=0.0, z=0.0):
    return {"name": name, "position": [x, y, z]}


def window(name, x, y=3.0, slide=(0, -1, 0), duration=0.5):
    """An aim window's stage object; it slides by `slide` when the window opens."""
    return {"name": name, "position": [x, y, 0],
            "components": [{"type": "MetaTarget", "targetMove": [x + slide[0], y + slide[1], slide[2]],
                            "duration": duration}]}


def placed(name, template, x, y=0.0, z=0.0, yaw=-90.0, **extra):
    node = {"template": template, "name": name, "position": [x, y, z], "rotation": [0, yaw, 0]}
    node.update(extra)
    return node


def platform_box(stage, x, y, width=3.0, depth=3.0, thickness=0.2):
    """Solid ground an enemy can stand on above the route; its top is at y."""
    PLACED[stage].append((8, (x, y - thickness / 2, 0), (width, thickness, depth)))


def explosive(stage, x, z):
    PLACED[stage].append((9, (x, 0, z), (1, 1, 1)))


def root(name, children, in_game_shop=False):
    start = [{"name": "AgentStand", "position": [0, 0.05, 0], "components": [{"type": "Commander"}]},
             # The character is placed inside the start zone, so its first physics step stands it idle.
             zone("StartZone", 0, [cmd("START_GAME")], width=2.0)]
    return {"name": name,
            "components": [{"type": "Commanders", "agentStand": "AgentStand", "inGameShop": in_game_shop,
                            "weather": "Sun"}],
            "children": start + children}


# How the laser leaves a running character for each aim kind: (height of the sight above the
# feet, rise per unit ahead), measured on the A001 rig. A mirrored character aims the same way
# towards -x.
SIGHT = {"AIM_FRONT": (1.64, 0.051), "AIM_45": (1.76, 0.30), "AIM_UP": (1.80, 0.42), "AIM_BACK": (1.82, 0.53)}
# An enemy shot plays in slow motion while the character crosses the zone that orders it.
SHOT_SLOW = 0.3
SHOT_WIDTH = 3.0
BRIDGE = 2.4  # top of the bridges enemies stand on; the character runs underneath
AIM_AT = 1.2  # height above its feet at which an enemy is aimed at


def enemy_on_bridge(stage, name, x, template=ENEMY, width=3.0):
    platform_box(stage, x, BRIDGE, width=width, depth=3.0, thickness=0.2)
    return placed(name, template, x, BRIDGE, 0)


def aim_window(tag, enemy_x, enemy_path, aim="AIM_FRONT", length=6.0, slow=0.3, shoot_gap=6.0, extra=None,
               flip=False, enemy_y=BRIDGE):
    """An aim window in slow motion around the place from which the laser meets the enemy, then
    a zone where the enemy fires (skipped when the character has hit it)."""
    h, rise = SIGHT[aim]
    reach = (enemy_y + AIM_AT - h) / rise + 0.5
    sign = -1 if flip else 1
    centre = enemy_x - sign * reach
    win = window(f"Window{tag}", centre)
    z = zone(f"Aim{tag}", centre, [cmd(aim), cmd("OPEN_AIM")] + (extra or []), slow=slow, enter=0.2, width=length,
             metaTarget=f"Window{tag}", isFlip=flip)
    # The enemy fires once the character has passed under it: a shot from behind and above
    # catches a character running away, where one from ahead passes over its head.
    s = zone(f"Shoot{tag}", enemy_x + sign * shoot_gap, [cmd("ENEMY_SHOOT", destination=enemy_path)],
             slow=SHOT_SLOW, width=SHOT_WIDTH, isFlip=flip)
    return [win, z, s]


def stage_one_root():
    k = []
    for tag, x in (("A", 50), ("B", 100), ("C", 150)):
        k.append(enemy_on_bridge(1, f"Enemy{tag}", x))
        k += aim_window(tag, x, f"Enemy{tag}")
        k.append(zone(f"Reload{tag}", x - 45, [cmd("RELOAD")]))
    k.append(zone("FinishZone", 170, [cmd("FINISH_GAME")], enter=0.2))
    return root("Stage1", k, in_game_shop=True)


def stage_two_root():
    """Every command kind at least once: leaps, flips, slides, all aims, explosives, a car ride
    and a boss fight with mirrored zones."""
    k = []
    # Warm-up: kinds that change the character's pose only.
    k.append(zone("Setup", 5, [cmd("RELOAD"), cmd("RUN"), cmd("SLIDE_BACK"), cmd("SLIDE_BOTTOM_RIGHT"),
                               cmd("SLIDE_BOTTOM_LEFT"), cmd("PLAY_ANIM", strValue="RUN"),
                               cmd("SETOBJECT_TRUE", setObject="Sign"), cmd("SETOBJECT_FALSE", setObject="Banner")]))
    k.append({"name": "Sign", "active": False, "position": [8, 3, 3]})
    k.append({"name": "Banner", "position": [8, 3, -3]})
    # 1: an enemy on a bridge far ahead, aimed at straight ahead.
    k.append(enemy_on_bridge(2, "Enemy1", 60))
    k += aim_window("1", 60, "Enemy1")
    # 2: a jump, then an enemy shot at 45 degrees.
    k.append(zone("JumpZone", 70, [cmd("JUMP", destination="JumpLand", fValue=3, fTime=0.6, strValue="IsJump")]))
    k.append(marker("JumpLand", 78))
    k.append(zone("Reload2", 79, [cmd("RELOAD")]))
    k.append(enemy_on_bridge(2, "Enemy2", 90))
    k += aim_window("2", 90, "Enemy2", aim="AIM_45")
    # 3: a high leap with the aim down onto an enemy on a bridge ahead; a front flip after it.
    k.append(zone("LeapZone", 106, [cmd("JUMP", destination="LeapLand", fValue=8, fTime=2.0, strValue="IsJump"),
                                  cmd("AIM_DOWN"), cmd("OPEN_AIM")], slow=0.4, enter=0.2, metaTarget="Window3",
                  width=16, height=20, y=10))  # tall and long: the aim stays open for the whole leap
    k.append(window("Window3", 114))
    k.append(marker("LeapLand", 122))
    k.append(zone("Reload3", 133, [cmd("RELOAD")], width=0.5))
    k.append(enemy_on_bridge(2, "Enemy3", 125))
    k.append(zone("Close3", 123, [cmd("CLOSE_AIM")], width=0.5))
    k.append(zone("Shoot3", 131, [cmd("ENEMY_SHOOT", destination="Enemy3")], slow=SHOT_SLOW, width=SHOT_WIDTH))
    k.append(zone("FlipZone", 135, [cmd("FRONTFLIP", destination="FlipLand", fValue=3, fTime=0.8,
                                        strValue="IsFrontflip")]))
    k.append(marker("FlipLand", 143))
    # 4: a slide, then an enemy shot with the aim up; an explosive under it.
    k.append(zone("Slide", 145, [cmd("SLIDE_FRONT", strValue="IsSlide_Front")]))
    k.append(zone("SlideEnd", 150, [cmd("RUN"), cmd("RELOAD")]))
    k.append(enemy_on_bridge(2, "Enemy4", 160))
    explosive(2, 160, 2.2)
    k += aim_window("4", 160, "Enemy4", aim="AIM_UP", length=4)
    # 5: a back flip, then an enemy shot with the aim back.
    k.append(zone("BackflipZone", 170, [cmd("BACKFLIP", destination="BackLand", fValue=3, fTime=0.8,
                                            strValue="IsBackflip"), cmd("RELOAD")]))
    k.append(marker("BackLand", 177))
    k.append(enemy_on_bridge(2, "Enemy5", 185))
    k += aim_window("5", 185, "Enemy5", aim="AIM_BACK", length=4)
    # 6: the car ride to its end point and the dismount.
    k.append(placed("Car", CAR, 200, 0, 0, yaw=0))
    k.append(zone("CarZone", 196, [cmd("CAR", destination="Car/Seat", fValue=2, fTime=0.6, strValue="IsJump",
                                       vehicleCar="Car", carScript="Car"), cmd("RELOAD")]))
    # 7: the boss fight: the character runs back and forth between two mirrored turn zones.
    arena = 270
    boss = arena + 20
    # The gate lies past the left turn zone, which therefore turns the character only when it
    # comes back mirrored.
    k.append(zone("BossGate", boss - 8, [cmd("BOSS"), cmd("RELOAD")]))
    k.append(enemy_on_bridge(2, "Boss", boss, template=BOSS, width=4.0))
    h, rise = SIGHT["AIM_UP"]
    reach = (BRIDGE + AIM_AT * 1.4 - h) / rise + 0.5
    k.append(window("WindowBoss", boss, BRIDGE + 4))
    k.append(zone("BossAimRight", boss - reach, [cmd("AIM_UP"), cmd("OPEN_AIM")], slow=0.3, enter=0.2, width=4,
                  metaTarget="WindowBoss"))
    k.append(zone("BossShootRight", boss + 6, [cmd("ENEMY_SHOOT", destination="Boss")], slow=SHOT_SLOW,
                  width=SHOT_WIDTH))
    k.append(zone("TurnRight", boss + 10, [cmd("RUNFLIP"), cmd("RELOAD")], isWantFlip=True, isFlip=True))
    k.append(zone("BossAimLeft", boss + reach, [cmd("AIM_UP"), cmd("OPEN_AIM")], slow=0.3, enter=0.2, width=4,
                  isFlip=True, metaTarget="WindowBoss"))
    k.append(zone("BossShootLeft", boss - 6, [cmd("ENEMY_SHOOT", destination="Boss")], slow=SHOT_SLOW,
                  width=SHOT_WIDTH, isFlip=True))
    k.append(zone("TurnLeft", boss - 10, [cmd("RUN"), cmd("RELOAD")], isWantFlip=True, isFlip=False))
    k.append(zone("FinishZone", arena + 60, [cmd("NONE"), cmd("FINISH_GAME")], enter=0.2))
    return root("Stage2", k)


# ---------------------------------------------------------------- stage files


def vec(v):
    return {"x": round(v[0] * 1000), "y": round(v[1] * 1000), "z": round(v[2] * 1000)}


def obj(key, pos, rot=(0, 0, 0), scale=(1, 1, 1)):
    return {"k": key, "p": vec(pos), "s": vec(scale), "r": vec(rot)}


def ground(objs, length):
    for i in range(length // 20 + 2):
        objs.append(obj(2, (-10 + 20 * i + 10, 0, 0)))


def stage_one():
    objs = [obj(1, (0, 0, 0))]
    ground(objs, 180)
    for x in (20, 47, 83, 112):
        objs.append(obj(3, (x, 0, 2.5), (0, 15, 0)))
    for i, x in enumerate(range(5, 150, 12)):
        objs.append(obj(4, (x, 0, -6 if i % 2 else 7)))
    for x in (30, 75, 120):
        objs.append(obj(5, (x, 0, 14), (0, 10 * (x % 3), 0)))
    objs.append(obj(6, (170, 0, 0)))
    return objs


def stage_two():
    objs = [obj(7, (0, 0, 0))]
    ground(objs, 340)
    for i, x in enumerate(range(5, 340, 14)):
        objs.append(obj(4, (x, 0, -7 if i % 2 else 8)))
    for x in (60, 140, 220):
        objs.append(obj(5, (x, 0, 15)))
    objs.append(obj(6, (330, 0, 0)))
    return objs


def placed_pieces(stage):
    return [obj(key, pos, (0, 0, 0), scale) for key, pos, scale in PLACED[stage]]


def write_stage(number, label, objs):
    table = "|".join(f"{k};{v}" for k, v in KEYS.items())
    record = {"l": label, "objs": objs, "ds": table}
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, f"{number}.txt"), "w") as f:
        json.dump(record, f, separators=(",", ":"))
        f.write("\n")


def write_template(name, tree):
    os.makedirs(PREFABS, exist_ok=True)
    with open(os.path.join(PREFABS, f"{name}.json"), "w") as f:
        json.dump(tree, f, indent=1)
        f.write("\n")


def main():
    write_template("Stage1", stage_one_root())
    write_template("Stage2", stage_two_root())
    write_stage(1, "Stage 1", stage_one() + placed_pieces(1))
    write_stage(2, "Stage 2", stage_two() + placed_pieces(2))
    # Until they get their own layouts, the other stages replay stage 1's.
    for n in range(3, 21):
        write_stage(n, f"Stage {n}", stage_one())


if __name__ == "__main__":
    main()
