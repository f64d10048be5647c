#!/usr/bin/env python3
"""Writes the stage content from the stage descriptions in tools/stages/:

  looks.json   the looks a stage can wear: ground, scenery pieces, backdrop, sky and fog
               (a RenderSettings), the stage root's post-processing profile
  NN.json      one stage: its look, its difficulty and its route, a list of segments in order

For each stage N it writes the stage root template with its trigger zones, markers, aim windows
and enemies (assets/Resources/Prefabs/Stage/Stage<N>.json) and the stage file
assets/StreamingAssets/Map/default/<N>.txt that places the root with ground, scenery and the
bridges the enemies stand on.

The route runs along +x from the start point at 0; each segment starts where the last one
ended. Segments (the "do" of a route entry):
  setup     pose-only kinds, and SETOBJECT on two signs        kinds: [...]
  reload    a reload zone
  enemy     one enemy on a bridge, an aim window and its shot   aim, window, slow, gap, explosive
  group     several enemies back to back in slow motion         aims: [...]
  blast     enemies close together behind an explosive in the   enemies, window, slow, gap
            laser's line: one shot into it takes out the group
  jump / frontflip / backflip / slide
  leap      a high leap over a gap, aiming down at an enemy     slow
  car       the car ride (15 s) and the dismount
  boss      the boss fight in mirrored zones                    hp, slow (else "bossSlow", else "slow")
  finish    the finish zone (FINISH_GAME)
A segment's own values override the stage's "difficulty" ones. The difficulty figures: "window"
(units of route an aim window spans), "slow" (its time scale: the nearer 1, the less time a
player has), "gap" (units from an enemy to the zone where it fires), "shotSlow" (time scale there),
"gem" (gems per enemy, three times that for a boss), "spacing" (units between segments).
scripts/difficulty measures what the figures make of the stages.
Run from the repository root: python3 tools/make_stages.py
"""
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DESCRIPTIONS = os.path.join(HERE, "stages")
OUT = os.path.join("assets", "StreamingAssets", "Map", "default")
PREFABS = os.path.join("assets", "Resources", "Prefabs", "Stage")

ENEMY = "Prefabs/Enemies/Enemy"
BOSS = "Prefabs/Enemies/Boss"
CAR = "Prefabs/Vehicles/Car"

# Fixed keys of every key table; a look adds its ground (2) and scenery (20 and up).
KEY_ROOT, KEY_GROUND, KEY_CRATE, KEY_GATE, KEY_PLATFORM, KEY_EXPLOSIVE, KEY_BAR, KEY_BACKDROP, KEY_SKY = 1, 2, 3, 6, 8, 9, 10, 11, 12
FIXED_KEYS = {KEY_CRATE: "Prefabs/Stage/Crate", KEY_GATE: "Prefabs/Stage/FinishGate",
              KEY_PLATFORM: "Prefabs/Stage/Platform", KEY_EXPLOSIVE: "Prefabs/Stage/Explosive",
              KEY_BAR: "Prefabs/Stage/SlideBar"}

# How the laser leaves a running character for each aim kind: (height of the sight above the
# feet, rise per unit ahead), measured on the A001 rig. A mirrored character aims the same way
# towards -x.
SIGHT = {"AIM_FRONT": (1.64, 0.051), "AIM_45": (1.76, 0.30), "AIM_UP": (1.80, 0.42), "AIM_BACK": (1.82, 0.53)}
SHOT_WIDTH = 3.0
BRIDGE = 2.4  # top of the bridges enemies stand on; the character runs underneath
AIM_AT = 1.2  # height above its feet at which an enemy is aimed at
BLAST_AIM_AT = 0.6   # height above the bridge at which the laser crosses an explosive (its middle)
BLAST_SIDE = 3.2     # units from the route (+z, away from the camera) to the blast group's bridge
BLAST_SPACING = 1.6  # units between the enemies of a blast group; all stand within its radius
DEFAULTS = {"window": 6.0, "slow": 0.3, "gap": 6.0, "shotSlow": 0.3, "gem": 10, "spacing": 8.0}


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
    return {"name": name, "position": [round(x, 3), y, 0],
            "components": [{"type": "BoxCollider", "isTrigger": True, "size": [width, height, 8]}, comp]}


def marker(name, x, y=0.0, z=0.0):
    return {"name": name, "position": [round(x, 3), y, z]}


def window(name, x, y=3.0, slide=(0, -1, 0), duration=0.5):
    """An aim window's stage object; it slides by `slide` when the window opens."""
    x = round(x, 3)
    return {"name": name, "position": [x, y, 0],
            "components": [{"type": "MetaTarget", "targetMove": [x + slide[0], y + slide[1], slide[2]],
                            "duration": duration}]}


class Stage:
    """One stage being laid out: the root's children, the pieces the stage file places, and
    the cursor along the route."""

    def __init__(self, number, desc, looks):
        self.number = number
        self.desc = desc
        self.look = looks[desc["look"]]
        self.diff = dict(DEFAULTS, **desc.get("difficulty", {}))
        self.children = []
        self.pieces = []  # (key, position, rotation, scale)
        self.x = 4.0
        self.count = 0

    def value(self, seg, name):
        return seg.get(name, self.diff[name])

    def tag(self):
        self.count += 1
        return str(self.count)

    def bridge(self, x, width=3.0, z=0.0):
        """Solid ground an enemy stands on above the route; its top is at BRIDGE."""
        self.pieces.append((KEY_PLATFORM, (x, BRIDGE - 0.1, z), (0, 0, 0), (width, 0.2, 3.0)))

    def enemy(self, name, x, template=ENEMY, width=3.0, z=0.0, **fields):
        if width > 0:
            self.bridge(x, width)
        node = {"template": template, "name": name, "position": [round(x, 3), BRIDGE, z], "rotation": [0, -90, 0]}
        if fields:
            node["components"] = [dict({"type": "Enemy"}, **fields)]
        self.children.append(node)

    # ------------------------------------------------------------ segments

    def seg_setup(self, seg):
        t = self.tag()
        kinds = seg.get("kinds", ["RUN"])
        cmds = []
        for k in kinds:
            if k == "PLAY_ANIM":
                cmds.append(cmd(k, strValue="RUN"))
            elif k == "SETOBJECT_TRUE":
                cmds.append(cmd(k, setObject=f"Sign{t}"))
                self.children.append({"name": f"Sign{t}", "active": False, "position": [self.x + 3, 3, 3]})
            elif k == "SETOBJECT_FALSE":
                cmds.append(cmd(k, setObject=f"Banner{t}"))
                self.children.append({"name": f"Banner{t}", "position": [self.x + 3, 3, -3]})
            else:
                cmds.append(cmd(k))
        self.children.append(zone(f"Setup{t}", self.x, cmds))
        self.x += 4

    def seg_reload(self, seg):
        self.children.append(zone(f"Reload{self.tag()}", self.x, [cmd("RELOAD")]))
        self.x += 3

    def encounter(self, aim, seg, extra=None, name=None):
        """An aim window in slow motion around the place from which the laser meets the enemy,
        then a zone where the enemy fires (skipped when the character has hit it). The enemy
        fires once the character has passed under it: a shot from behind and above catches a
        character running away, where one from ahead passes over its head."""
        t = self.tag()
        length, gap = self.value(seg, "window"), self.value(seg, "gap")
        h, rise = SIGHT[aim]
        reach = (BRIDGE + AIM_AT - h) / rise + 0.5
        ex = self.x + reach + length / 2 + 0.5
        name = name or f"Enemy{t}"
        self.enemy(name, ex, gem=self.value(seg, "gem"))
        centre = ex - reach
        self.children.append(window(f"Window{t}", centre))
        self.children.append(zone(f"Aim{t}", centre, [cmd(aim), cmd("OPEN_AIM")] + (extra or []),
                                  slow=self.value(seg, "slow"), enter=0.2, width=length, metaTarget=f"Window{t}"))
        self.children.append(zone(f"Shoot{t}", ex + gap, [cmd("ENEMY_SHOOT", destination=name)],
                                  slow=self.value(seg, "shotSlow"), width=SHOT_WIDTH))
        if seg.get("explosive"):
            self.pieces.append((KEY_EXPLOSIVE, (ex, 0, 2.2), (0, 0, 0), (1, 1, 1)))
        self.x = ex + gap + SHOT_WIDTH / 2 + 0.5

    def seg_enemy(self, seg):
        self.seg_reload(seg)
        self.encounter(seg.get("aim", "AIM_FRONT"), seg, extra=[cmd("CLOSE_AIM")] if seg.get("close") else None)

    def seg_group(self, seg):
        """Enemies back to back: the route stays in slow motion from one window to the next. Each
        window starts with a full magazine, since shots that carry on past one enemy empty it."""
        for aim in seg["aims"]:
            self.seg_reload(seg)
            self.encounter(aim, seg)

    def seg_blast(self, seg):
        """An explosive on a bridge across the route with a group of enemies close beside it, on a
        bridge of their own off the route: the laser meets only the explosive, and one shot into
        it takes out the group. The blast throws them away from the route, so their bodies never
        land where the character runs. The aim window is centred where the level sight
        (AIM_FRONT, the only kind whose window keeps the character out of the blast's reach)
        crosses the middle of the explosive; each enemy fires from one zone past the group if
        still alive."""
        self.seg_reload(seg)
        t = self.tag()
        length, gap = self.value(seg, "window"), self.value(seg, "gap")
        h, rise = SIGHT["AIM_FRONT"]
        reach = (BRIDGE + BLAST_AIM_AT - h) / rise + 0.5
        xe = self.x + reach + length / 2 + 0.5
        self.bridge(xe, 3.0)
        self.pieces.append((KEY_EXPLOSIVE, (xe, BRIDGE, 0), (0, 0, 0), (1, 1, 1)))
        names = [f"Blast{t}_{i + 1}" for i in range(seg.get("enemies", 3))]
        first = xe - (len(names) - 1) * BLAST_SPACING / 2
        self.bridge(xe, len(names) * BLAST_SPACING + 1.0, BLAST_SIDE)
        for i, name in enumerate(names):
            self.enemy(name, first + i * BLAST_SPACING, width=0, z=BLAST_SIDE, gem=self.value(seg, "gem"))
        last = first + (len(names) - 1) * BLAST_SPACING
        centre = xe - reach
        self.children.append(window(f"Window{t}", centre))
        self.children.append(zone(f"Aim{t}", centre, [cmd("AIM_FRONT"), cmd("OPEN_AIM")],
                                  slow=self.value(seg, "slow"), enter=0.2, width=length, metaTarget=f"Window{t}"))
        self.children.append(zone(f"Shoot{t}", last + gap, [cmd("ENEMY_SHOOT", destination=n) for n in names],
                                  slow=self.value(seg, "shotSlow"), width=SHOT_WIDTH))
        self.x = last + gap + SHOT_WIDTH / 2 + 0.5

    def leap(self, kind, param, seg, land=8.0, power=3, seconds=0.8, extra=()):
        t = self.tag()
        self.children.append(zone(f"{kind.title()}{t}", self.x,
                                  [cmd(kind, destination=f"Land{t}", fValue=seg.get("power", power),
                                       fTime=seg.get("time", seconds), strValue=param)] + list(extra)))
        self.children.append(marker(f"Land{t}", self.x + land))
        if seg.get("gapBelow", True):
            self.pieces.append((KEY_CRATE, (self.x + land / 2, 0, 2.5), (0, 20, 0), (1, 1, 1)))
        self.x += land + 2

    def seg_jump(self, seg):
        self.leap("JUMP", "IsJump", seg, seconds=0.6)
        self.seg_reload(seg)

    def seg_frontflip(self, seg):
        self.leap("FRONTFLIP", "IsFrontflip", seg)

    def seg_backflip(self, seg):
        self.leap("BACKFLIP", "IsBackflip", seg, land=7.0, extra=[cmd("RELOAD")])
        self.x += 1

    def seg_slide(self, seg):
        t = self.tag()
        self.children.append(zone(f"Slide{t}", self.x, [cmd("SLIDE_FRONT", strValue="IsSlide_Front")]))
        self.pieces.append((KEY_BAR, (self.x + 2.5, 1.7, 0), (0, 0, 0), (1, 1, 1)))
        self.children.append(zone(f"SlideEnd{t}", self.x + 5, [cmd("RUN"), cmd("RELOAD")]))
        self.x += 8

    def seg_leap(self, seg):
        """A high leap over a gap with the aim down onto an enemy on a bridge ahead."""
        self.seg_reload(seg)
        t = self.tag()
        x0 = self.x + 9  # the leap zone reaches 8 back: it must not cover what comes before it
        self.children.append(zone(f"Leap{t}", x0, [cmd("JUMP", destination=f"LeapLand{t}", fValue=8, fTime=2.0,
                                                       strValue="IsJump"), cmd("AIM_DOWN"), cmd("OPEN_AIM")],
                                  slow=self.value(seg, "slow"), enter=0.2, metaTarget=f"Window{t}", width=16, height=20,
                                  y=10))
        self.children.append(window(f"Window{t}", x0 + 8))
        self.children.append(marker(f"LeapLand{t}", x0 + 16))
        self.enemy(f"Enemy{t}", x0 + 19, gem=self.value(seg, "gem"))
        self.children.append(zone(f"Close{t}", x0 + 17, [cmd("CLOSE_AIM")], width=0.5))
        self.children.append(zone(f"Shoot{t}", x0 + 25, [cmd("ENEMY_SHOOT", destination=f"Enemy{t}")],
                                  slow=self.diff["shotSlow"], width=SHOT_WIDTH))
        self.children.append(zone(f"Reload{t}", x0 + 27, [cmd("RELOAD")], width=0.5))
        self.x = x0 + 29

    def seg_car(self, seg):
        t = self.tag()
        self.children.append({"template": CAR, "name": f"Car{t}", "position": [self.x + 4, 0, 0], "rotation": [0, 0, 0]})
        self.children.append(zone(f"CarZone{t}", self.x, [cmd("CAR", destination=f"Car{t}/Seat", fValue=2, fTime=0.6,
                                                             strValue="IsJump", vehicleCar=f"Car{t}",
                                                             carScript=f"Car{t}"), cmd("RELOAD")]))
        # The car drives 60 units and the dismount lands 6 ahead of it.
        self.x += 4 + 66 + 4

    def seg_boss(self, seg):
        """The character runs back and forth between two mirrored turn zones until the boss dies."""
        t = self.tag()
        boss = self.x + 20
        name = f"Boss{t}"
        # The gate lies past the left turn zone, which therefore turns the character only when
        # it comes back mirrored; both lie before the aim zone, whose slow motion they would undo.
        self.children.append(zone(f"BossGate{t}", boss - 14, [cmd("BOSS"), cmd("RELOAD")]))
        self.enemy(name, boss, template=BOSS, width=4.0, _baseHP=seg["hp"], gem=seg.get("gem", 3 * self.diff["gem"]))
        h, rise = SIGHT["AIM_UP"]
        reach = (BRIDGE + AIM_AT * 1.4 - h) / rise + 0.5
        self.children.append(window(f"WindowBoss{t}", boss, BRIDGE + 4))
        # The aim zones reach back a little so that time has slowed before the laser meets the boss.
        slow, width = seg.get("slow", self.diff.get("bossSlow", self.diff["slow"])), 6
        self.children.append(zone(f"BossAimRight{t}", boss - reach - 1, [cmd("AIM_UP"), cmd("OPEN_AIM")], slow=slow,
                                  enter=0.1, width=width, metaTarget=f"WindowBoss{t}"))
        self.children.append(zone(f"BossShootRight{t}", boss + 6, [cmd("ENEMY_SHOOT", destination=name)],
                                  slow=self.diff["shotSlow"], width=SHOT_WIDTH))
        self.children.append(zone(f"TurnRight{t}", boss + 16, [cmd("RUNFLIP"), cmd("RELOAD")], isWantFlip=True,
                                  isFlip=True))
        self.children.append(zone(f"BossAimLeft{t}", boss + reach + 1, [cmd("AIM_UP"), cmd("OPEN_AIM")], slow=slow,
                                  enter=0.1, width=width, isFlip=True, metaTarget=f"WindowBoss{t}"))
        self.children.append(zone(f"BossShootLeft{t}", boss - 6, [cmd("ENEMY_SHOOT", destination=name)],
                                  slow=self.diff["shotSlow"], width=SHOT_WIDTH, isFlip=True))
        self.children.append(zone(f"TurnLeft{t}", boss - 16, [cmd("RUN"), cmd("RELOAD")], isWantFlip=True,
                                  isFlip=False))
        self.x = boss + 40

    def seg_finish(self, seg):
        self.children.append(zone("FinishZone", self.x, ([cmd("NONE")] if seg.get("idle") else []) +
                                  [cmd("FINISH_GAME")], enter=0.2))
        self.pieces.append((KEY_GATE, (self.x, 0, 0), (0, 0, 0), (1, 1, 1)))
        self.x += 10

    # ------------------------------------------------------------ the whole stage

    def build(self):
        for seg in self.desc["route"]:
            getattr(self, "seg_" + seg["do"])(seg)
            self.x += seg.get("after", self.diff["spacing"])
        start = [{"name": "AgentStand", "position": [0, 0.05, 0], "components": [{"type": "Commander"}]},
                 # The character is placed inside the start zone, so its first physics step stands it idle.
                 zone("StartZone", 0, [cmd("START_GAME")], width=2.0)]
        root_fields = {"type": "Commanders", "agentStand": "AgentStand",
                       "inGameShop": bool(self.desc.get("inGameShop", False)), "weather": self.look.get("weather", "Sun")}
        if self.look.get("profile"):
            root_fields["postProcessProfile"] = self.look["profile"]
        return {"name": f"Stage{self.number}", "components": [root_fields], "children": start + self.children}

    def scenery(self):
        """Ground under the whole route, the look's pieces on both sides, and its backdrop."""
        length = self.x + 20
        objs = []
        for i in range(int(length // 20) + 2):
            objs.append(obj(KEY_GROUND, (-10 + 20 * i + 10, 0, 0)))
        pieces = self.look["scenery"]
        for i, x in enumerate(range(5, int(length), self.look.get("every", 12))):
            key = 20 + i % len(pieces)
            # The camera looks across the route from -z, so scenery stands beyond it.
            depth = self.look.get("depths", [9, 15])[i % 2]
            objs.append(obj(key, (x, 0, depth), (0, (x * 37) % 360, 0)))
        if self.look.get("backdrop"):
            for i in range(int(length // 60) + 2):
                objs.append(obj(KEY_BACKDROP, (-30 + 60 * i, 0, 45)))
        if self.look.get("sky"):
            objs.append(obj(KEY_SKY, (0, 0, 0)))
        return objs

    def keys(self):
        keys = {KEY_ROOT: f"Prefabs/Stage/Stage{self.number}", KEY_GROUND: self.look["ground"]}
        keys.update(FIXED_KEYS)
        if self.look.get("backdrop"):
            keys[KEY_BACKDROP] = self.look["backdrop"]
        if self.look.get("sky"):
            keys[KEY_SKY] = self.look["sky"]
        for i, path in enumerate(self.look["scenery"]):
            keys[20 + i] = path
        return keys


def vec(v):
    return {"x": round(v[0] * 1000), "y": round(v[1] * 1000), "z": round(v[2] * 1000)}


def obj(key, pos, rot=(0, 0, 0), scale=(1, 1, 1)):
    return {"k": key, "p": vec(pos), "s": vec(scale), "r": vec(rot)}


def write_json(path, data, compact=False):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if compact:
            json.dump(data, f, separators=(",", ":"))
        else:
            json.dump(data, f, indent=1)
        f.write("\n")


def main():
    with open(os.path.join(DESCRIPTIONS, "looks.json")) as f:
        looks = json.load(f)
    for n in range(1, 21):
        with open(os.path.join(DESCRIPTIONS, f"{n:02d}.json")) as f:
            desc = json.load(f)
        stage = Stage(n, desc, looks)
        root = stage.build()
        objs = [obj(KEY_ROOT, (0, 0, 0))] + stage.scenery()
        objs += [obj(k, p, r, s) for k, p, r, s in stage.pieces]
        table = "|".join(f"{k};{v}" for k, v in sorted(stage.keys().items()))
        write_json(os.path.join(PREFABS, f"Stage{n}.json"), root)
        write_json(os.path.join(OUT, f"{n}.txt"), {"l": desc.get("label", f"Stage {n}"), "objs": objs, "ds": table},
                   compact=True)
        print(f"stage {n:2d}: {desc['look']:8s} route {stage.x:6.1f} units, {len(objs)} objects", file=sys.stderr)


if __name__ == "__main__":
    main()
