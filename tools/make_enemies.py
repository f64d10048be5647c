#!/usr/bin/env python3
"""Writes the enemy and boss figures (assets/Resources/Prefabs/Enemies/*.json).

A figure stands on its root: the root holds the Enemy, its animator and the two hit volumes
(a box for the body, a capsule for the head, which counts double). Under it a small rig of
bones, each with a body, a collider on the Ragdoll layer and a joint to its parent bone. While
the animator runs, the bodies are kinematic and follow the animation; when the enemy dies the
animator stops and the bones fall as a ragdoll (or are thrown by an explosion).

Each figure is drawn by one skinned body over its bones (Models/Enemy.glb's EnemyBody and
BossBody); EnemyParts and BossParts keep the look of rigid parts on the bones, with the same
bones, colliders and game components.

Run from the repository root: python3 tools/make_enemies.py
"""
import json
import os

OUT = os.path.join("assets", "Resources", "Prefabs", "Enemies")

GUN = "#212121"
MODEL = "Models/Enemy.glb#"


# A fallen figure's bones rest on the ground with a little jitter in their joints; this lets them
# fall asleep there (m/s and rad/s) instead of being simulated until the stage ends.
CORPSE_SLEEP = 1.0


def body(mass):
    return {"type": "RigidBody", "mass": mass, "isKinematic": True, "useGravity": False, "angularDrag": 0.5,
            "sleepThreshold": CORPSE_SLEEP}


def joint(parent, twist=20, swing=30):
    return {"type": "CharacterJoint", "connectedBody": parent, "axis": [1, 0, 0], "swingAxis": [0, 0, 1],
            "lowTwistLimit": {"limit": -twist}, "highTwistLimit": {"limit": twist},
            "swing1Limit": {"limit": swing}, "swing2Limit": {"limit": swing}}


def mesh(name, part, color=None):
    """A part of tools/make_models.py's Enemy.glb, authored in the space of the bone it hangs on;
    without a colour the part is drawn in its own colours from the shared palette."""
    material = {"color": color} if color else {"color": "#FFFFFF", "texture": "Models/Palette"}
    return {"name": name, "components": [{"type": "SkinnedMeshRenderer", "mesh": MODEL + part, "material": material}]}


# The parts each kind of figure is drawn with; the boss is broader, bare-headed, in shades.
LOOKS = {
    "Enemy": {"jacket": "Jacket", "head": "Head", "arm_left": "ArmLeft", "arm_right": "ArmRight", "leg": "Leg"},
    "Boss": {"jacket": "BossJacket", "head": "BossHead", "arm_left": "BossArmLeft", "arm_right": "BossArmRight",
             "leg": "BossLeg"},
}


def bone(name, position, mass, collider, parent_path, children, twist=20, swing=30):
    comps = [body(mass), dict(collider, enabled=False, isTrigger=True)]
    if parent_path:
        comps.append(joint(parent_path, twist, swing))
    return {"name": name, "layer": "Ragdoll", "position": position, "components": comps, "children": children}


def figure(name, shirt, enemy, scale=None, extra_children=(), skinned=True):
    """skinned: drawn by one skinned body over the bones, its skin recolouring the jacket
    section; otherwise each bone carries its rigid parts (the look kept as <name>Parts)."""
    hips = "Hips"
    torso = "Hips/Torso"
    look = LOOKS[name]

    def parts(*meshes):
        return [] if skinned else list(meshes)
    rig = bone("Hips", [0, 0.95, 0], 10, {"type": "BoxCollider", "size": [0.46, 0.28, 0.3]}, None, [
        bone("Torso", [0, 0.36, 0], 12, {"type": "BoxCollider", "size": [0.56, 0.5, 0.34]}, hips, [
            # The jacket's joint, scaled by the idle animation: the figure breathes.
            mesh("Body", look["jacket"], shirt) if not skinned else {"name": "Body"},
            bone("Head", [0, 0.44, 0], 4, {"type": "SphereCollider", "radius": 0.22}, torso, [
                *parts(mesh("Face", look["head"])),
            ], twist=30, swing=40),
            bone("LeftArm", [-0.36, 0.1, 0], 3,
                 {"type": "CapsuleCollider", "center": [0, -0.25, 0], "radius": 0.08, "height": 0.6},
                 torso, parts(mesh("LeftSleeve", look["arm_left"])), swing=60),
            bone("RightArm", [0.36, 0.1, 0], 3,
                 {"type": "CapsuleCollider", "center": [0, -0.1, 0.12], "radius": 0.08, "height": 0.5},
                 torso, [
                     *parts(mesh("RightSleeve", look["arm_right"])),
                     # The fire point stays where it was when the gun was a scaled unit box.
                     {"name": "EnemyGun", "position": [-0.11, 0.14, 0.35],
                      "components": [{"type": "MeshRenderer", "mesh": MODEL + "Gun", "material": {"color": GUN}}],
                      "children": [{"name": "FirePoint", "position": [0, 0, 0.21]}]},
                 ], swing=60),
        ]),
        bone("LeftLeg", [-0.13, -0.12, 0], 5,
             {"type": "CapsuleCollider", "center": [0, -0.4, 0], "radius": 0.1, "height": 0.85},
             hips, parts(mesh("LeftTrouser", look["leg"])), swing=45),
        bone("RightLeg", [0.13, -0.12, 0], 5,
             {"type": "CapsuleCollider", "center": [0, -0.4, 0], "radius": 0.1, "height": 0.85},
             hips, parts(mesh("RightTrouser", look["leg"])), swing=45),
    ])
    root = {
        "name": name, "tag": "Enemy", "layer": "Enemy",
        "components": [
            dict(enemy, firepoint="Hips/Torso/RightArm/EnemyGun/FirePoint", distanceTrigger=25,
                 bullet="Prefabs/Bullets/EnemyBullet"),
            {"type": "LookAt", "lookWeight": 1, "bodyWeight": 0.3, "headWeight": 1, "eyesWeight": 0,
             "clampWeight": 0.5},
            {"type": "Animator", "controller": "Animators/Enemy", "headBone": "Hips/Torso/Head",
             "spineBone": "Hips/Torso"},
            # The hit volumes: a shot on the box hits the body, on the capsule the head.
            {"type": "BoxCollider", "center": [0, 0.9, 0], "size": [0.7, 1.3, 0.5]},
            {"type": "CapsuleCollider", "center": [0, 1.75, 0], "radius": 0.3, "height": 0.7},
            dict({"type": "ChangeEnemySkin", "render": "Figure" if skinned else "Hips/Torso/Body",
                  "skins": ["Materials/EnemyRed", "Materials/EnemyGreen", "Materials/EnemyBlue"]},
                 **({"section": "Jacket"} if skinned else {})),
        ],
        "children": [rig] + ([skinned_body(name)] if skinned else []) + list(extra_children),
    }
    if scale:
        root["scale"] = scale
    return root


def skinned_body(name):
    """The figure as one skinned mesh over the bones (a mesh of Enemy.glb named for the look),
    drawn in the file's colours section by section."""
    return {"name": "Figure", "components": [{"type": "SkinnedMeshRenderer", "mesh": MODEL + name + "Body",
                                            "rootBone": "Hips", "material": {"fromModel": True}}]}


def health_bar():
    return {"name": "HealthBar", "position": [0, 2.4, 0], "children": [
        {"name": "Back", "scale": [1.24, 0.16, 0.04],
         "components": [{"type": "MeshRenderer", "mesh": "Box", "material": {"color": "#212121"}}]},
        {"name": "Fill", "position": [-0.6, 0, -0.03], "children": [
            {"name": "Bar", "position": [0.6, 0, 0], "scale": [1.2, 0.12, 0.04],
             "components": [{"type": "MeshRenderer", "mesh": "Box",
                             "material": {"color": "#E53935", "emissive": "#401010"}}]}]}]}


def main():
    enemy_args = (("Enemy", "#5C6BC0", {"type": "Enemy", "gem": 10, "_baseHP": 3, "isBoss": False}), {})
    boss_args = (("Boss", "#6D4C41",
                  {"type": "Enemy", "gem": 50, "_baseHP": 10, "isBoss": True, "healthBar": "HealthBar/Fill"}),
                 {"scale": [1.4, 1.4, 1.4], "extra_children": [health_bar()]})
    enemy = figure(*enemy_args[0], **enemy_args[1])
    boss = figure(*boss_args[0], **boss_args[1])
    rigid = []
    for f, build in ((enemy, enemy_args), (boss, boss_args)):
        look = figure(*build[0], **dict(build[1], skinned=False))
        look["name"] = f["name"] + "Parts"
        rigid.append(look)
    for f in [enemy, boss] + rigid:
        with open(os.path.join(OUT, f["name"] + ".json"), "w") as out:
            json.dump(f, out, indent=1)
            out.write("\n")


if __name__ == "__main__":
    main()
