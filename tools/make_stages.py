#!/usr/bin/env python3
"""Writes the stage content from the stage descriptions in tools/stages/:

  looks.json   the looks a stage can wear: ground, scenery pieces, backdrop, sky and fog
               (a RenderSettings), the stage root's post-processing profile
  NN.json      one stage: its look, its difficulty and its route, a list of segments in order

For each stage N it also draws a side view of the route (tools/stages/plots/NN.png: what the
character runs on, obstacles, enemies, aim windows along the bottom). For each stage N it writes
the stage root template with its trigger zones, markers, aim windows
and enemies (assets/Resources/Prefabs/Stage/Stage<N>.json) and the stage file
assets/StreamingAssets/Map/default/<N>.txt that places the root with ground, scenery and the
bridges the enemies stand on.

The route runs along +x from the start point at 0; each segment starts where the last one
ended. Segments (the "do" of a route entry):
  setup     pose-only kinds, and SETOBJECT on two signs        kinds: [...]
  reload    a reload zone
  enemy     one enemy on a bridge, an aim window and its shot   aim, window, aimSeconds, gap, explosive
  group     several enemies back to back in slow motion         aims: [...]
  blast     enemies close together behind an explosive in the   enemies, window, aimSeconds
            laser's line: one shot into it takes out the group
  jump / frontflip / backflip / slide   (crates on the route under a jump or a flip, a bar to slide under)
  height    a leap up onto a roof or a bridge, or down from one     to (units above the ground), kind
  leap      a high leap over a gap, aiming down at an enemy     slow (else from "aimSeconds")
  car       the car ride (15 s) with enemies over its road      aims: [...] (five AIM_45 unless told)
  boss      the boss fight in mirrored zones                    hp, slow (else "bossSlow", else from
                                                                "aimSeconds")
  finish    the finish zone (FINISH_GAME)
A segment's own values override the stage's "difficulty" ones. The difficulty figures:
"aimSeconds" (real seconds the laser lies on an enemy in its window: the window's time scale is
set from it), "window" (the most units of route an aim window spans), "gap" (units ahead of a far
enemy, one of the level sight, at which the character is when it fires; the others fire as the
character comes under them), "shotSlow" (time scale where an enemy fires), "gem" (gems per enemy,
three times that for a boss), "spacing" (units between encounters; moves are 4 apart), "slow"
(the leaps' and the boss's time scale when given). Every enemy fires from ahead of the character;
zones never overlap (leaving one restores the time scale); the next encounter may start before a
far enemy has been reached.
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
PLOTS = os.path.join("tools", "stages", "plots")  # a side view of each route

ENEMY = "Prefabs/Enemies/Enemy"
BOSS = "Prefabs/Enemies/Boss"
CAR = "Prefabs/Vehicles/Car"

# Fixed keys of every key table; a look adds its ground (2) and scenery (20 and up).
KEY_ROOT, KEY_GROUND, KEY_CRATE, KEY_GATE, KEY_PLATFORM, KEY_EXPLOSIVE, KEY_BAR, KEY_BACKDROP, KEY_SKY = 1, 2, 3, 6, 8, 9, 10, 11, 12
KEY_ROOF = 13
# The enemies' bridges (Platform) are no "Environment": an enemy's shot crosses the deck it stands
# on. What the character runs on (Roof) is, so that shots stop at it.
FIXED_KEYS = {KEY_CRATE: "Prefabs/Stage/Crate", KEY_GATE: "Prefabs/Stage/FinishGate", KEY_ROOF: "Prefabs/Stage/Roof",
              KEY_PLATFORM: "Prefabs/Stage/Platform", KEY_EXPLOSIVE: "Prefabs/Stage/Explosive",
              KEY_BAR: "Prefabs/Stage/SlideBar"}

# How the laser leaves a running character for each aim kind: (height of the sight above the
# feet, rise per unit ahead), measured on the A001 rig. A mirrored character aims the same way
# towards -x.
SIGHT = {"AIM_FRONT": (1.64, 0.051), "AIM_45": (1.76, 0.30), "AIM_UP": (1.80, 0.42), "AIM_BACK": (1.82, 0.53)}
# Where the laser of the steep aim kinds lies on an enemy on a bridge, as units ahead of the
# running character (from, to), measured with the bot's probe on the A001 rig; the level sight
# (AIM_FRONT) follows SIGHT. A window opens SWEEP_IN units before its band: the laser comes on
# 0.05 s after the window and the gun swings onto the aim in about 0.1 s more (game time, at
# ten units a second). The window's time scale is the stage's "slow" for AIM_45 and shrinks
# with a narrower band, so that every kind leaves the laser on its enemy about as long.
BAND = {"AIM_45": (6.6, 3.7), "AIM_UP": (4.7, 2.8), "AIM_BACK": (3.6, 2.5)}
# The same from the seat of the car, whose shooting pose holds the gun lower.
CAR_BAND = {"AIM_45": (5.1, 3.2)}
SWEEP_IN = 1.2
# Game seconds the laser lies on the enemy below a leap, and on the boss in a pass.
LEAP_ON_TARGET = 0.25
BOSS_ON_TARGET = 0.3
LEAP_AIM_SECONDS = 1.2  # the least real seconds on the enemy below a leap: the dive leaves no second try
TURN = 12.0  # units from the boss to the turn zones, just beyond the far pass's zones
# Crates stacked on the route under a leap of each kind (the arc clears them by two units).
OBSTACLE = {"JUMP": 1, "FRONTFLIP": 2, "BACKFLIP": 1}
# The boss's look-at: head and body turned to the character on both sides of it.
BOSS_LOOK = {"lookWeight": 1, "bodyWeight": 0.7, "headWeight": 1, "clampWeight": 0.2}
MOVES = ("setup", "reload", "jump", "frontflip", "backflip", "slide", "height")
MOVE_SPACING = 4.0
HEIGHT_SETTLE = 3.0  # units run after landing on a new height before the next encounter
LEVEL_SETTLE = 30.0  # units run after a landing before a level sight's window
RUN_SPEED = 10.0  # units the character runs in a second of game time
SHOT_WIDTH = 1.5
# A near enemy fires from a narrow zone just after its window: the rounds fired as the laser
# left it land first.
NEAR_WIDTH = 0.6
# Units from the far edge of a shoot zone to its enemy, at the least. The character enters the
# zone some two units short of the enemy and an enemy's round flies at 25 units a second, so the
# shot lands with the enemy still half a unit or more ahead, a few frames late as well: no shot
# comes from an enemy passed.
SHOT_LEAD = 1.0
RAISED_DEPTH = 5.0  # across the route, of the roofs and bridges the character runs on
BRIDGE = 2.4  # top of the bridges enemies stand on; the character runs underneath
AIM_AT = 1.2  # height above its feet at which an enemy is aimed at
AIM_TOP = 1.6  # the laser meets an enemy from this height above its feet (its head) ...
AIM_LOW = 0.3  # ... down to this one (its shins)
WARNING_HEIGHT = 2.4  # above an enemy's feet, of the red marker shown while it is about to fire
LEVEL_TOP = 1.1  # where a level aim's window opens, by the same measure
BLAST_AIM_AT = 0.6   # height above the bridge at which the laser crosses an explosive (its middle)
BLAST_SIDE = 3.2     # units from the route (+z, away from the camera) to the blast group's bridge
BLAST_SPACING = 1.6  # units between the enemies of a blast group; all stand within its radius
DEFAULTS = {"window": 6.0, "slow": 0.3, "aimSeconds": 1.5, "gap": 6.0, "shotSlow": 0.3, "gem": 10, "spacing": 8.0}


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
        self.bridges = []  # (x, width) of the bridges on the route
        self.reserved = []  # (from, to) along the route of the zones placed
        self.clear = []  # (from, to): no bridge there, it would stand in a level sight's way
        self.landed = 0.0  # where the character last came down from a leap, a flip or the car
        self.shots = []    # (x of a zone where an enemy fires, its width, x of that enemy, mirrored pass)
        self.y = 0.0  # height of the route the character runs on at the cursor
        self.raised_from = 0.0  # where the raised stretch under the cursor begins
        self.raised_kind = "roof"
        self.profile = [(0.0, 0.0)]  # (x, height) where the route's height changes

    def add(self, node):
        """A child of the root, lifted to the height of the route at the cursor."""
        if self.y:
            node["position"][1] = round(node["position"][1] + self.y, 3)
            for c in node.get("components", []):
                if c["type"] == "MetaTarget":
                    c["targetMove"][1] = round(c["targetMove"][1] + self.y, 3)
        self.children.append(node)

    def piece(self, p):
        key, pos, rot, scale = p
        self.pieces.append((key, (pos[0], pos[1] + self.y, pos[2]), rot, scale))

    def raise_route(self, edge, height, kind):
        """The route's height becomes `height` from `edge` on; the stretch that ends there gets
        what it stands on: a roof (a block down to the ground) or a bridge (a deck)."""
        if self.y > 0:
            lo, hi, h = self.raised_from, edge, self.y
            if self.raised_kind == "bridge":
                self.pieces.append((KEY_ROOF, ((lo + hi) / 2, h - 0.2, 0), (0, 0, 0), (hi - lo, 0.4, RAISED_DEPTH)))
            else:
                self.pieces.append((KEY_ROOF, ((lo + hi) / 2, h / 2, 0), (0, 0, 0), (hi - lo, h, RAISED_DEPTH)))
        self.y, self.raised_from, self.raised_kind = height, edge, kind
        self.profile.append((round(edge, 2), height))

    def value(self, seg, name):
        return seg.get(name, self.diff[name])

    def tag(self):
        self.count += 1
        return str(self.count)

    def bridge(self, x, width=3.0, z=0.0):
        """Solid ground an enemy stands on above the route; its top is at BRIDGE."""
        if z == 0.0:
            self.bridges.append((x, width))
        self.piece((KEY_PLATFORM, (x, BRIDGE - 0.1, z), (0, 0, 0), (width, 0.2, 3.0)))

    def enemy(self, name, x, template=ENEMY, width=3.0, z=0.0, rotation=(0, -90, 0), look=None, warning=False,
              **fields):
        if width > 0:
            self.bridge(x, width)
        node = {"template": template, "name": name, "position": [round(x, 3), BRIDGE, z], "rotation": list(rotation)}
        comps = ([dict({"type": "Enemy"}, **fields)] if fields else []) + ([dict({"type": "LookAt"}, **look)] if look else [])
        if comps:
            node["components"] = comps
        if warning:
            # Hidden when the stage root hides its renderers, so it keeps its own; the zone where
            # the enemy's window opens shows it and the zone where it fires hides it again.
            node["children"] = [{"name": "Warning", "active": False, "position": [0, WARNING_HEIGHT, 0],
                                 "scale": [0.35, 0.35, 0.35],
                                 "components": [{"type": "MeshRenderer", "mesh": "Sphere",
                                                 "material": {"color": "#FF1744", "emissive": "#FF1744"}}]}]
        self.add(node)

    # ------------------------------------------------------------ segments

    def spot(self, extent):
        """Moves the cursor to the first place from which the route is free for `extent` units
        and keeps that stretch."""
        while not self.free(self.x - 0.5, self.x + extent):
            self.x += 0.5
        self.reserve(self.x - 0.5, self.x + extent)

    def seg_setup(self, seg):
        self.spot(1.0)
        t = self.tag()
        kinds = seg.get("kinds", ["RUN"])
        cmds = []
        for k in kinds:
            if k == "PLAY_ANIM":
                cmds.append(cmd(k, strValue="RUN"))
            elif k == "SETOBJECT_TRUE":
                cmds.append(cmd(k, setObject=f"Sign{t}"))
                self.add({"name": f"Sign{t}", "active": False, "position": [self.x + 3, 3, 3]})
            elif k == "SETOBJECT_FALSE":
                cmds.append(cmd(k, setObject=f"Banner{t}"))
                self.add({"name": f"Banner{t}", "position": [self.x + 3, 3, -3]})
            else:
                cmds.append(cmd(k))
        self.add(zone(f"Setup{t}", self.x, cmds))
        self.x += 4

    def seg_reload(self, seg):
        self.spot(1.0)
        self.add(zone(f"Reload{self.tag()}", self.x, [cmd("RELOAD")]))
        self.x += 3

    def encounter(self, aim, seg, extra=None, name=None):
        """An aim window in slow motion that opens where the laser first meets the enemy's head
        and closes before the laser leaves its feet (or after "window" units), then a zone where
        the enemy fires (skipped when the character has hit it): "gap" units before the
        character reaches it, or right after the window when that is nearer. The enemy fires
        from ahead, so the shot and its tracer come from where the player looks. The next
        segment starts right after the window, so a far enemy's approach holds the next
        encounters; no zone overlaps another."""
        t = self.tag()
        length = self.value(seg, "window")
        speed = seg.get("speed", RUN_SPEED)
        band = seg.get("band", BAND)
        if aim in band:
            on, off = band[aim]
            sweep = SWEEP_IN * speed / RUN_SPEED
            length = min(length, on - off + sweep)
            first, span = on + sweep, on - off
        else:
            # The level sight lies on an enemy from some 46 units to 23; its window sits in the
            # middle, where a small change of the body's pose still leaves it on target.
            h, rise = SIGHT[aim]
            first = (BRIDGE + LEVEL_TOP - h) / rise + 0.5
            span = length - SWEEP_IN
        # The time scale that keeps the laser on the enemy for "aimSeconds" of real time.
        slow = min(1.0, max(0.08, span / (speed * self.value(seg, "aimSeconds"))))
        # A near enemy fires just after its window closes, a far one "gap" units ahead of it;
        # either way the shot lands before the character reaches the enemy.
        fire = SHOT_LEAD + NEAR_WIDTH / 2 if aim in band else max(self.value(seg, "gap"), SHOT_LEAD + SHOT_WIDTH / 2)
        width = NEAR_WIDTH if aim in band else SHOT_WIDTH
        ex = self.x + first + 1.0
        level = aim not in band
        if level and self.landed:
            # After a leap, a flip or the car the body's pitch settles over a second of running;
            # at forty units the level sight would sweep past its enemy meanwhile.
            self.x = max(self.x, self.landed + LEVEL_SETTLE)
        while not (self.free_bridge(ex) and self.free(ex - first - 2.5, ex - first + length) and
                   (not level or self.open_sight(ex - first + 10.0, ex - 2.0)) and
                   self.free(ex - fire - width / 2, ex - fire + width / 2)):
            ex += 0.5
        name = name or f"Enemy{t}"
        harmless = seg.get("harmless", False)
        self.enemy(name, ex, gem=self.value(seg, "gem"), warning=not harmless)
        start = ex - first
        centre = start + length / 2
        # The reload lies clear of the window: the character's body touches a zone until it is a
        # good step past it, and leaving a zone slides the time back to normal.
        self.add(zone(f"Reload{t}", start - 2.0, [cmd("RELOAD")], width=0.5))
        self.add(window(f"Window{t}", centre))
        warn = [] if harmless else [cmd("SETOBJECT_TRUE", setObject=f"{name}/Warning")]
        self.add(zone(f"Aim{t}", centre, [cmd(aim), cmd("OPEN_AIM")] + warn + (extra or []),
                                  slow=round(slow, 3), enter=0.2, width=length, metaTarget=f"Window{t}"))
        shoot = ex - fire
        if harmless:
            # Targets only: a rider's pose and the car's changing speed leave no fair shot to dodge.
            self.reserve(start - 2.5, start + length)
            self.x = start + length + 0.5
            return
        self.add(zone(f"Shoot{t}", shoot, [cmd("ENEMY_SHOOT", destination=name),
                                           cmd("SETOBJECT_FALSE", setObject=f"{name}/Warning")],
                      slow=self.value(seg, "shotSlow"), width=width))
        self.reserve(start - 2.5, start + length)
        if level:
            # The level sight crosses bridge height 11 to 15 units ahead and an enemy's height
            # beyond: no other bridge may stand before this enemy while its window is open.
            self.clear.append((start + 10.0, ex - 2.0))
        self.reserve(shoot - SHOT_WIDTH / 2, shoot + SHOT_WIDTH / 2)
        self.shots.append((shoot, width, ex, False))
        if seg.get("explosive"):
            self.piece((KEY_EXPLOSIVE, (ex, 0, 2.2), (0, 0, 0), (1, 1, 1)))
        self.x = start + length + 0.5

    def free_bridge(self, x, width=3.0):
        if any(a < x + width / 2 and x - width / 2 < b for a, b in self.clear):
            return False
        return not any(abs(x - bx) < (width + bw) / 2 + 0.5 for bx, bw in self.bridges)

    def open_sight(self, lo, hi):
        """No bridge stands between lo and hi."""
        return not any(lo < bx + bw / 2 and bx - bw / 2 < hi for bx, bw in self.bridges)

    def free(self, lo, hi):
        """No zone yet lies between lo and hi along the route."""
        return not any(lo < b and a < hi for a, b in self.reserved)

    def reserve(self, lo, hi):
        self.reserved.append((lo, hi))

    def clear_ahead(self):
        """Moves the cursor past every zone and bridge placed so far: for the pieces that need the
        route to themselves (leaps, a boss fight, the finish, whose gate would stand in a level
        sight's way)."""
        self.x = max([self.x] + [b + 0.5 for a, b in self.reserved] + [bx + bw / 2 + 2.0 for bx, bw in self.bridges])

    def seg_enemy(self, seg):
        self.encounter(seg.get("aim", "AIM_FRONT"), seg, extra=[cmd("CLOSE_AIM")] if seg.get("close") else None)

    def seg_group(self, seg):
        """Enemies back to back: the route stays in slow motion from one window to the next. Each
        window starts with a full magazine, since shots that carry on past one enemy empty it."""
        for aim in seg["aims"]:
            self.encounter(aim, seg)

    def seg_blast(self, seg):
        """An explosive on a bridge across the route with a group of enemies close beside it, on a
        bridge of their own off the route: the laser meets only the explosive, and one shot into
        it takes out the group. The blast throws them away from the route, so their bodies never
        land where the character runs. The aim window is centred where the level sight
        (AIM_FRONT, the only kind whose window keeps the character out of the blast's reach)
        crosses the middle of the explosive."""
        self.seg_reload(seg)
        t = self.tag()
        length = self.value(seg, "window")
        h, rise = SIGHT["AIM_FRONT"]
        reach = (BRIDGE + BLAST_AIM_AT - h) / rise + 0.5
        xe = self.x + reach + length / 2 + 0.5
        names = [f"Blast{t}_{i + 1}" for i in range(seg.get("enemies", 3))]
        while not (self.free_bridge(xe) and self.free(xe - reach - length / 2 - 2.5, xe - reach + length / 2 + 0.5) and
                   self.open_sight(xe - reach - length / 2 + 10.0, xe - 2.0)):
            xe += 0.5
        self.reserve(xe - reach - length / 2 - 2.5, xe - reach + length / 2 + 0.5)
        self.clear.append((xe - reach - length / 2 + 10.0, xe - 2.0))
        self.bridge(xe, 3.0)
        self.piece((KEY_EXPLOSIVE, (xe, BRIDGE, 0), (0, 0, 0), (1, 1, 1)))
        first = xe - (len(names) - 1) * BLAST_SPACING / 2
        self.bridge(xe, len(names) * BLAST_SPACING + 1.0, BLAST_SIDE)
        for i, name in enumerate(names):
            self.enemy(name, first + i * BLAST_SPACING, width=0, z=BLAST_SIDE, gem=self.value(seg, "gem"))
        last = first + (len(names) - 1) * BLAST_SPACING
        centre = xe - reach
        self.add(window(f"Window{t}", centre))
        slow = min(1.0, (length - SWEEP_IN) / (RUN_SPEED * self.value(seg, "aimSeconds")))
        self.add(zone(f"Aim{t}", centre, [cmd("AIM_FRONT"), cmd("OPEN_AIM")],
                                  slow=round(slow, 3), enter=0.2, width=length, metaTarget=f"Window{t}"))
        # The group does not fire: at this range a pose a degree off keeps the round from the
        # explosive, and the shot should not decide the stage. It is the bonus of a good eye.
        self.x = centre + length / 2 + 0.5

    def leap(self, kind, param, seg, land=8.0, power=3, seconds=0.8, extra=()):
        self.spot(1.0)
        t = self.tag()
        self.add(zone(f"{kind.title()}{t}", self.x,
                                  [cmd(kind, destination=f"Land{t}", fValue=seg.get("power", power),
                                       fTime=seg.get("time", seconds), strValue=param)] + list(extra)))
        self.add(marker(f"Land{t}", self.x + land))
        self.landed = self.x + land
        if seg.get("gapBelow", True):
            # The obstacle the leap clears: crates on the route under the top of the arc.
            for k in range(OBSTACLE.get(kind, 1)):
                self.piece((KEY_CRATE, (self.x + land / 2, k, 0), (0, 0, 0), (1, 1, 1)))
        self.x += land + 2

    def seg_jump(self, seg):
        self.leap("JUMP", "IsJump", seg, seconds=0.6)
        self.seg_reload(seg)

    def seg_frontflip(self, seg):
        self.leap("FRONTFLIP", "IsFrontflip", seg)

    def seg_backflip(self, seg):
        self.leap("BACKFLIP", "IsBackflip", seg, land=7.0, extra=[cmd("RELOAD")])
        self.x += 1

    def seg_height(self, seg):
        """A leap up onto a roof or a bridge ("to" units above the ground, "kind" roof or bridge),
        or down from one; the raised stretch runs on until the next change of height."""
        # Past every zone, and far enough past the bridges that the edge of a roof ahead stands
        # clear of them.
        self.x = max([self.x] + [b + 0.5 for a, b in self.reserved] + [bx + bw / 2 - 3.0 for bx, bw in self.bridges])
        self.spot(1.0)
        t = self.tag()
        to = float(seg["to"])
        up = to > self.y
        kind, param = ("JUMP", "IsJump") if up else ("FRONTFLIP", "IsFrontflip")
        land = 8.0
        power = 2.5 + 0.6 * max(0.0, to - self.y)
        x = self.x
        self.add(zone(f"{'Climb' if up else 'Drop'}{t}", x, [cmd(kind, destination=f"Land{t}", fValue=round(power, 2),
                                                                fTime=0.8, strValue=param)]))
        self.add(marker(f"Land{t}", x + land, to - self.y))
        # Up, the edge lies under the top of the arc; down, just behind the take-off.
        self.raise_route(x + land / 2 if up else x + 2.0, to, seg.get("kind", "roof"))
        self.landed = x + land
        # The body's pose settles over a few units of running before the next window.
        self.x = x + land + HEIGHT_SETTLE
        self.reserve(x - 0.5, self.x)

    def seg_slide(self, seg):
        self.spot(5.5)
        t = self.tag()
        self.add(zone(f"Slide{t}", self.x, [cmd("SLIDE_FRONT", strValue="IsSlide_Front")]))
        self.piece((KEY_BAR, (self.x + 2.5, 1.7, 0), (0, 0, 0), (1, 1, 1)))
        self.add(zone(f"SlideEnd{t}", self.x + 5, [cmd("RUN"), cmd("RELOAD")]))
        self.landed = self.x + 5
        self.x += 8

    def seg_leap(self, seg):
        """A high leap over a gap with the aim down onto an enemy on a bridge ahead."""
        self.clear_ahead()
        self.seg_reload(seg)
        t = self.tag()
        x0 = self.x + 9  # the leap zone reaches 8 back: it must not cover what comes before it
        self.add(zone(f"Leap{t}", x0, [cmd("JUMP", destination=f"LeapLand{t}", fValue=8, fTime=2.0,
                                                       strValue="IsJump"), cmd("AIM_DOWN"), cmd("OPEN_AIM"),
                                                  cmd("SETOBJECT_TRUE", setObject=f"Enemy{t}/Warning")],
                                  slow=round(seg.get("slow", LEAP_ON_TARGET / max(LEAP_AIM_SECONDS, self.value(seg, "aimSeconds"))), 3), enter=0.2,
                                  metaTarget=f"Window{t}", width=16, height=20,
                                  y=10))
        self.add(window(f"Window{t}", x0 + 8))
        self.add(marker(f"LeapLand{t}", x0 + 16))
        self.landed = x0 + 16
        self.enemy(f"Enemy{t}", x0 + 19, gem=self.value(seg, "gem"), warning=True)
        self.add(zone(f"Close{t}", x0 + 17, [cmd("CLOSE_AIM")], width=0.5))
        # The enemy fires as the character lands in front of it.
        shoot = x0 + 17.25 + NEAR_WIDTH / 2
        self.add(zone(f"Shoot{t}", shoot, [cmd("ENEMY_SHOOT", destination=f"Enemy{t}"),
                                           cmd("SETOBJECT_FALSE", setObject=f"Enemy{t}/Warning")],
                                  slow=self.diff["shotSlow"], width=NEAR_WIDTH))
        self.shots.append((shoot, NEAR_WIDTH, x0 + 19, False))
        self.add(zone(f"Reload{t}", x0 + 27, [cmd("RELOAD")], width=0.5))
        self.x = x0 + 29
        self.reserve(x0 - 9, self.x)

    def seg_car(self, seg):
        if self.y:
            raise SystemExit(f"stage {self.number}: the car drives on the ground, not at height {self.y}")
        self.spot(1.0)
        t = self.tag()
        self.add({"template": CAR, "name": f"Car{t}", "position": [self.x + 4, 0, 0], "rotation": [0, 0, 0]})
        self.add(zone(f"CarZone{t}", self.x, [cmd("CAR", destination=f"Car{t}/Seat", fValue=2, fTime=0.6,
                                                             strValue="IsJump", vehicleCar=f"Car{t}",
                                                             carScript=f"Car{t}"), cmd("RELOAD")]))
        # The car drives 60 units and the dismount lands 6 ahead of it. Enemies stand over the
        # road it drives: a ride is a run of aim windows.
        # The car eases in and out over its 15 s, so the windows are spread over the ride's
        # time, not its length.
        car = self.x + 4
        end = car + 66 + 4
        aims = seg.get("aims", ["AIM_45"] * 5)
        for k, aim in enumerate(aims):
            u = (k + 0.5) / len(aims)
            eased = 4 * u ** 3 if u < 0.5 else 1 - (-2 * u + 2) ** 3 / 2
            # The car's speed there, in units per second of game time.
            speed = 60 / 15 * (12 * u ** 2 if u < 0.5 else 3 * (-2 * u + 2) ** 2 / 2 * 2)
            self.x = max(self.x, car + 60 * eased - 1.0)
            self.encounter(aim, dict(seg, speed=max(speed, 1.0), band=CAR_BAND, harmless=True))
        self.clear_ahead()
        # The dismount is a back flip of a second; the body is back to running some way on.
        self.x = max(self.x, end + 10)
        self.landed = end
        self.reserve(end - 10, self.x)

    def seg_boss(self, seg):
        """The character runs back and forth between two mirrored turn zones until the boss dies."""
        self.clear_ahead()
        t = self.tag()
        boss = self.x + 20
        name = f"Boss{t}"
        # The gate lies past the left turn zone, which therefore turns the character only when
        # it comes back mirrored; both lie before the aim zone, whose slow motion they would undo.
        self.add(zone(f"BossGate{t}", boss - TURN, [cmd("BOSS"), cmd("RELOAD")]))
        # The boss faces the camera and turns its head and body to the character, which comes
        # at it from both sides: on the mirrored returns it shows its face, not its back.
        self.enemy(name, boss, template=BOSS, width=4.0, rotation=(0, 180, 0), look=BOSS_LOOK, warning=True,
                   _baseHP=seg["hp"], gem=seg.get("gem", 3 * self.diff["gem"]))
        h, rise = SIGHT["AIM_UP"]
        reach = (BRIDGE + AIM_AT * 1.4 - h) / rise + 0.5
        self.add(window(f"WindowBoss{t}", boss, BRIDGE + 4))
        # The aim zones reach back a little so that time has slowed before the laser meets the boss.
        slow = seg.get("slow", self.diff.get("bossSlow", round(BOSS_ON_TARGET / self.value(seg, "aimSeconds"), 3)))
        width = 6
        warn = cmd("SETOBJECT_TRUE", setObject=f"{name}/Warning")
        unwarn = cmd("SETOBJECT_FALSE", setObject=f"{name}/Warning")
        self.add(zone(f"BossAimRight{t}", boss - reach - 1, [cmd("AIM_UP"), cmd("OPEN_AIM"), warn], slow=slow,
                                  enter=0.1, width=width, metaTarget=f"WindowBoss{t}"))
        # The boss fires on each pass just after its window, while the character comes towards it.
        lead = SHOT_LEAD + NEAR_WIDTH / 2
        self.add(zone(f"BossShootRight{t}", boss - lead, [cmd("ENEMY_SHOOT", destination=name), unwarn],
                                  slow=self.diff["shotSlow"], width=NEAR_WIDTH))
        self.shots += [(boss - lead, NEAR_WIDTH, boss, False), (boss + lead, NEAR_WIDTH, boss, True)]
        self.add(zone(f"TurnRight{t}", boss + TURN, [cmd("RUNFLIP"), cmd("RELOAD")], isWantFlip=True,
                                  isFlip=True))
        self.add(zone(f"BossAimLeft{t}", boss + reach + 1, [cmd("AIM_UP"), cmd("OPEN_AIM"), warn], slow=slow,
                                  enter=0.1, width=width, isFlip=True, metaTarget=f"WindowBoss{t}"))
        self.add(zone(f"BossShootLeft{t}", boss + lead, [cmd("ENEMY_SHOOT", destination=name), unwarn],
                                  slow=self.diff["shotSlow"], width=NEAR_WIDTH, isFlip=True))
        self.add(zone(f"TurnLeft{t}", boss - TURN - 1.5, [cmd("RUN"), cmd("RELOAD")], isWantFlip=True,
                                  isFlip=False))
        # A zone slows time on entering even when it acts only on the other pass, and then never
        # restores it: zones without commands, just beyond each pass's zones, put time back to 1.
        # They do nothing on leaving, which would end the aim of a window just opened.
        for k, dx in enumerate((lead + NEAR_WIDTH / 2 + 0.6, reach + 4.5)):
            self.add(zone(f"BossPace{t}_{k}R", boss + dx, width=0.5, executeOnExit=False))
            self.add(zone(f"BossPace{t}_{k}L", boss - dx, width=0.5, executeOnExit=False))
        self.x = boss + 40
        self.reserve(boss - 20, self.x)

    def seg_finish(self, seg):
        self.clear_ahead()
        self.add(zone("FinishZone", self.x, ([cmd("NONE")] if seg.get("idle") else []) +
                                  [cmd("FINISH_GAME")], enter=0.2))
        self.piece((KEY_GATE, (self.x, 0, 0), (0, 0, 0), (1, 1, 1)))
        self.x += 10

    # ------------------------------------------------------------ the whole stage

    def build(self):
        route = self.desc["route"]
        for i, seg in enumerate(route):
            getattr(self, "seg_" + seg["do"])(seg)
            # No run-up to the finish, nor after the car, whose ride ends in a slow roll.
            last = i + 1 < len(route) and route[i + 1]["do"] == "finish"
            # Moves on their own are short steps; "spacing" keeps apart the encounters.
            step = 0 if last or seg["do"] in ("car", "height") else MOVE_SPACING if seg["do"] in MOVES else self.diff["spacing"]
            self.x += seg.get("after", step)
        if self.y:
            self.raise_route(self.x + 10, 0.0, "roof")
        for shoot, width, enemy, mirrored in self.shots:
            lead = (shoot - enemy if mirrored else enemy - shoot) - width / 2
            if round(lead, 3) < SHOT_LEAD:
                raise SystemExit(f"stage {self.number}: the shoot zone at {shoot:.2f} ends {lead:.2f} units short of "
                                 f"its enemy at {enemy:.2f}, under {SHOT_LEAD}")
        start = [{"name": "AgentStand", "position": [0, 0.05, 0], "components": [{"type": "Commander"}]},
                 # The character is placed inside the start zone, so its first physics step stands it idle.
                 zone("StartZone", 0, [cmd("START_GAME")], width=2.0)]
        root_fields = {"type": "Commanders", "agentStand": "AgentStand",
                       "inGameShop": bool(self.desc.get("inGameShop", False)), "weather": self.look.get("weather", "Sun")}
        if self.look.get("profile"):
            root_fields["postProcessProfile"] = self.look["profile"]
        return {"name": f"Stage{self.number}", "components": [root_fields], "children": start + self.children + self.look_now()}

    def look_now(self):
        """The sky's settings (fog, far ground, light) under the root as well: the loader places
        one object a physics step and the sky comes last, so without them the stage's first
        pieces show under the start scene's sky. The sky object stays in the stage file: moving
        it would move every piece's step, and with it the physics of the whole run."""
        if not self.look.get("sky"):
            return []
        with open(os.path.join(PREFABS, "..", "..", self.look["sky"] + ".json")) as f:
            sky = json.load(f)
        return [{"name": "Look", "components": sky["components"]}]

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


# ------------------------------------------------------------ the side view of a route

PLOT_X, PLOT_Y, PLOT_TOP = 2, 14, 12.0  # pixels per unit along and up the route; units shown above the ground
PLOT_COLOURS = {"sky": (0.93, 0.95, 0.98), "ground": (0.45, 0.40, 0.33), "roof": (0.55, 0.55, 0.6),
                "deck": (0.35, 0.35, 0.4), "crate": (0.7, 0.5, 0.25), "bar": (0.2, 0.2, 0.2),
                "enemy": (0.85, 0.1, 0.1), "boss": (0.5, 0.0, 0.3), "window": (0.2, 0.45, 0.9),
                "explosive": (1.0, 0.6, 0.0), "car": (0.1, 0.6, 0.2), "run": (0.1, 0.1, 0.1)}


def plot(stage, path):
    """A side view of the route: what the character runs on, the obstacles, the enemies, and the
    aim windows as bars along the bottom; written as a PNG."""
    import struct
    import zlib
    length = stage.x + 20
    w, h = int(length * PLOT_X) + 1, int((PLOT_TOP + 2) * PLOT_Y)
    px = [[PLOT_COLOURS["sky"]] * w for _ in range(h)]

    def rect(x0, x1, y0, y1, colour):
        c0, c1 = max(0, int((x0 + 10) * PLOT_X)), min(w, int((x1 + 10) * PLOT_X) + 1)
        r0, r1 = max(0, int((PLOT_TOP - y1) * PLOT_Y)), min(h, int((PLOT_TOP - y0) * PLOT_Y) + 1)
        for r in range(r0, r1):
            px[r][c0:c1] = [colour] * max(0, c1 - c0)

    rect(-10, length, -2, 0, PLOT_COLOURS["ground"])
    for key, (x, y, z), _, (sx, sy, sz) in stage.pieces:
        if key == KEY_ROOF:
            rect(x - sx / 2, x + sx / 2, y - sy / 2, y + sy / 2, PLOT_COLOURS["roof" if sy > 0.5 else "deck"])
        elif key == KEY_PLATFORM and z == 0:
            rect(x - sx / 2, x + sx / 2, y - 0.1, y + 0.1, PLOT_COLOURS["deck"])
        elif key == KEY_CRATE and z == 0:
            rect(x - 0.5, x + 0.5, y, y + 1, PLOT_COLOURS["crate"])
        elif key == KEY_BAR:
            rect(x - 0.4, x + 0.4, y - 0.1, y + 0.1, PLOT_COLOURS["bar"])
        elif key == KEY_EXPLOSIVE:
            rect(x - 0.4, x + 0.4, y, y + 0.8, PLOT_COLOURS["explosive"])
    for node in stage.children:
        x, y = node["position"][0], node["position"][1]
        template = node.get("template", "")
        if template == ENEMY and node["position"][2] == 0:
            rect(x - 0.4, x + 0.4, y, y + 1.8, PLOT_COLOURS["enemy"])
        elif template == BOSS:
            rect(x - 0.6, x + 0.6, y, y + 2.4, PLOT_COLOURS["boss"])
        elif template == CAR:
            rect(x, x + 66, -1.2, -0.8, PLOT_COLOURS["car"])
        for c in node.get("components", []):
            if c["type"] == "Commander" and node["name"].startswith("Aim"):
                size = node["components"][0]["size"][0]
                rect(x - size / 2, x + size / 2, -2, -1.4, PLOT_COLOURS["window"])
    # The character's path: its height along the route.
    for (x0, y0), (x1, _) in zip(stage.profile, stage.profile[1:] + [(length, 0)]):
        rect(x0, x1, y0 + 0.9, y0 + 1.1, PLOT_COLOURS["run"])

    raw = bytearray()
    for row in px:
        raw.append(0)
        for r, g, b in row:
            raw += bytes((int(r * 255), int(g * 255), int(b * 255)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 2, 0, 0, 0)) +
                chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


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
        plot(stage, os.path.join(PLOTS, f"{n:02d}.png"))
        heights = " ".join(f"{h:g}@{x:.0f}" for x, h in stage.profile)
        print(f"stage {n:2d}: {desc['look']:8s} route {stage.x:6.1f} units, {len(objs)} objects, heights {heights}",
              file=sys.stderr)


if __name__ == "__main__":
    main()
