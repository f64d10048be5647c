#!/usr/bin/env python3
"""Fails when a source file includes a folder its layer may not include.

Usage: check_includes.py SRC_DIR   (prints the include graph with --graph)

Every folder of src/ is a layer; LAYERS below says, for each, which other folders it may
include. Calls go down the stack and news goes up through the hub, so no entry names a folder
above its own. The frame loop, the scene, tweens and device input form one ring inside the
engine: the loop owns the other three and they reach it back through Engine::Current(), so
they may include one another. Inside a folder, its front (FRONTS below) is included only by
the units it forwards to.
"""
import os
import re
import sys

RING = ["platform/scene", "platform/loop", "platform/tween", "platform/device"]
BASE = ["platform/log", "platform/math", "platform/io"]
ENGINE = BASE + RING + ["platform/physics", "platform/animation", "platform/audio",
                        "platform/render", "platform/ui", "platform/sdk"]

LAYERS = {
    # the engine, bottom to top
    "platform/log": [],
    "platform/math": [],
    "platform/io": ["platform/log"],
    **{r: BASE + RING for r in RING},
    "platform/physics": BASE + RING,
    "platform/animation": BASE + RING,
    "platform/audio": BASE + RING,
    "platform/render": BASE + RING,
    "platform/ui": BASE + RING + ["platform/animation", "platform/render"],
    "platform/sdk": BASE + RING,
    "platform/app": ENGINE,
    # the game, bottom to top
    "core": ENGINE,
    "content": ENGINE + ["core"],
    "combat": ENGINE + ["core", "content"],
    "scripting": ENGINE + ["core", "content", "combat"],
    "flow": ENGINE + ["core", "content", "combat", "scripting"],
    "services": ENGINE + ["core", "content", "combat", "scripting", "flow"],
    "screens": ENGINE + ["core", "content", "combat", "scripting", "flow", "services"],
    "shop": ENGINE + ["core", "content", "combat", "scripting", "flow", "services", "screens"],
    "app": ENGINE + ["platform/app", "core", "content", "combat", "scripting", "flow", "services", "screens",
                     "shop", "app"],
}

# A folder's front is included inside its own folder only by the units it forwards to and the
# folder's registration; the folder's other files reach it through a narrow interface declared
# beside them (screens: ScreenFlow.h) or through the hub.
FRONTS = {
    "screens/UIManager.h": ("screens/UIManager", "screens/ScreenDirector", "screens/ScreenTable",
                            "screens/RegisterScreens"),
}

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def layer_of(path):
    """The layer a path under src/ belongs to: platform/<folder> or the top folder."""
    parts = path.split("/")
    if parts[0] == "platform" and len(parts) > 2:
        return "platform/" + parts[1]
    return parts[0] if len(parts) > 1 else None


def resolve(src, rel, written):
    """The path under src/ an include names. A quoted include is looked up beside the file
    first, as the compiler does, so "../screens/X.h" from combat/ is screens/X.h; None when it
    leaves src/."""
    beside = os.path.normpath(os.path.join(os.path.dirname(rel), written)).replace(os.sep, "/")
    if written.startswith(".") or os.path.exists(os.path.join(src, beside)):
        return None if beside.startswith("../") or beside == ".." else beside
    return os.path.normpath(written).replace(os.sep, "/")


def main():
    args = [a for a in sys.argv[1:] if not a.startswith("--")]
    if len(args) != 1:
        print(__doc__)
        return 2
    src = args[0]
    graph = {}
    bad = []
    for root, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith((".h", ".cpp")):
                continue
            full = os.path.join(root, name)
            rel = os.path.relpath(full, src).replace(os.sep, "/")
            own = layer_of(rel)
            if own is None:
                continue
            if own not in LAYERS:
                bad.append(f"{rel}: folder {own} has no entry in the layer table")
                continue
            with open(full, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    resolved = resolve(src, rel, m.group(1))
                    target = layer_of(resolved) if resolved else None
                    front = FRONTS.get(resolved)
                    if front and layer_of(resolved) == own and not rel.startswith(front):
                        bad.append(f"{rel}:{number}: includes the front {resolved}; use its narrow interface")
                    if target is None or target == own or target not in LAYERS:
                        continue
                    graph.setdefault(own, set()).add(target)
                    if target not in LAYERS[own]:
                        bad.append(f"{rel}:{number}: {own} includes {m.group(1)} ({target} is not below it)")
    if "--graph" in sys.argv:
        for k in sorted(graph):
            print(f"{k} -> {' '.join(sorted(graph[k]))}")
    for line in bad:
        print(line)
    if bad:
        print(f"{len(bad)} include(s) run the wrong way")
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
