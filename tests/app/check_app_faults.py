#!/usr/bin/env python3
"""End-to-end runs of slowfire over broken content and odd command lines.

Usage: check_app_faults.py MODE SLOWFIRE ASSETS OUTDIR

Each run gets a copy of ASSETS (broken on purpose where a case says so) through --assets and a
fresh data folder. Modes:
  stages     a stage file the stage checker refuses (scale 0, a huge rotation, an empty record)
             ends as ERROR with the checker's fault; the bot's summary counts it apart from the
             losses and the run exits with status 3
  nodisplay  with no display and no --headless the bot plays (other options honoured); an
             --input run with no limit says what to add and exits 2
  content    broken screen, outfit or start content: each case either falls back (another
             outfit) and plays, or ends at once with a clear message and exit status 4
  magazine   a weapon set of 2,147,483,647 rounds: the bot still plays its first stage through
  sigterm    SIGTERM inside a frame that runs for many seconds (the check of a stage of 2000
             whole stage roots) ends the process as the signal does (status 143), without
             waiting for the frame
Exit 0 passed, 1 failed.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time

FAILED = []


def fail(message):
    FAILED.append(message)
    print("FAIL: " + message)


COPIES = []


def broken_copy(assets, out, name, edit):
    root = os.path.join(out, "assets-" + name)
    shutil.rmtree(root, ignore_errors=True)
    shutil.copytree(assets, root)
    edit(root)
    COPIES.append(root)
    return root


def run(slowfire, out, name, args, env=None, timeout=300):
    data = os.path.join(out, "data-" + name)
    shutil.rmtree(data, ignore_errors=True)
    report = os.path.join(out, name + ".json")
    if os.path.exists(report):
        os.remove(report)
    cmd = [slowfire, "--data-dir", data, "--report", report] + args
    try:
        done = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=timeout,
                              env=env)
    except subprocess.TimeoutExpired as e:
        return None, "did not end within %d s: %s\n%s" % (timeout, " ".join(args), e.output or ""), None
    parsed = None
    if os.path.exists(report):
        with open(report) as f:
            parsed = json.load(f)
    return done.returncode, done.stdout, parsed


def stage_file(root, n):
    return os.path.join(root, "StreamingAssets", "Map", "default", "%d.txt" % n)


def edit_stage_root(key, value):
    def edit(root):
        path = stage_file(root, 1)
        with open(path) as f:
            stage = json.load(f)
        stage["objs"][0][key] = value
        with open(path, "w") as f:
            json.dump(stage, f)
    return edit


def write_stage(text):
    def edit(root):
        with open(stage_file(root, 1), "w") as f:
            f.write(text)
    return edit


def check_stages(slowfire, assets, out):
    cases = [
        ("scale0", edit_stage_root("s", {"x": 0, "y": 0, "z": 0}), "scale 0"),
        ("rotation", edit_stage_root("r", {"x": 0, "y": 3e38, "z": 0}), "zones out of order"),
        ("emptyrecord", write_stage("{}"), "no \"objs\" array"),
    ]
    root = broken_copy(assets, out, "fifostage", fifo("StreamingAssets", "Map", "default", "1.txt"))
    checked = subprocess.run([slowfire, "--check-stages", stage_file(root, 1)], stdout=subprocess.PIPE,
                             stderr=subprocess.STDOUT, text=True, timeout=60)
    if checked.returncode != 1 or "cannot be read" not in checked.stdout:
        fail("fifostage: --check-stages does not refuse a pipe:\n%s" % checked.stdout)
    for name, edit, fault in cases:
        root = broken_copy(assets, out, name, edit)
        # The checker refuses the file; the game must say the same of it.
        checked = subprocess.run([slowfire, "--check-stages", stage_file(root, 1)], stdout=subprocess.PIPE,
                                 stderr=subprocess.STDOUT, text=True, timeout=120)
        if checked.returncode != 1 or fault not in checked.stdout:
            fail("%s: --check-stages does not refuse it with \"%s\":\n%s" % (name, fault, checked.stdout))
        status, printed, report = run(slowfire, out, name, ["--headless", "--autoplay", "--stages", "1-2", "--seed",
                                                            "7", "--seconds", "900", "--assets", root])
        results = [s["result"] for s in report["stages"]] if report else None
        if results != ["ERROR", "WIN"]:
            fail("%s: stage results %s, expected ERROR then WIN" % (name, results))
        error_line = [l for l in printed.splitlines() if l.startswith("slowfire: stage 1: ERROR")]
        if not error_line or fault not in error_line[0]:
            fail("%s: no ERROR line naming \"%s\":\n%s" % (name, fault, printed))
        if "1 won, 0 lost, 1 error(s)" not in printed:
            fail("%s: the summary does not count the error apart from the losses:\n%s" % (name, printed))
        if status != 3:
            fail("%s: exit status %s, expected 3" % (name, status))


def no_display_env():
    env = dict(os.environ)
    for key in ("DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"):
        env.pop(key, None)
    return env


def check_no_display(slowfire, assets, out):
    env = no_display_env()
    status, printed, report = run(slowfire, out, "nodisplay", ["--seed", "7", "--frames", "900"], env=env)
    states = [s["state"] for s in report["states"]] if report else []
    if status != 0 or "the bot plays stages 1-20" not in printed or "GAMEPLAY" not in states:
        fail("a run with options and no display did not have the bot play (status %s, states %s):\n%s" %
             (status, states, printed))
    if report and report.get("seed") != 7:
        fail("--seed was not honoured: the report's seed is %s" % report.get("seed"))
    # An input script ends only at a limit, and nobody can close a window that is not there.
    script = os.path.join(out, "one-tap.jsonl")
    with open(script, "w") as f:
        f.write('{"t": 1, "tap": [0.5, 0.5]}\n')
    status, printed, report = run(slowfire, out, "nodisplay-input", ["--input", script], env=env, timeout=60)
    if status != 2 or "add --seconds S or --frames N" not in printed:
        fail("an --input run with no display and no limit: status %s:\n%s" % (status, printed))
    # --headless still asks for a run without the bot.
    status, printed, report = run(slowfire, out, "headless", ["--headless", "--frames", "300"], env=env)
    states = [s["state"] for s in report["states"]] if report else []
    if status != 0 or "GAMEPLAY" in states:
        fail("--headless --frames 300 played (status %s, states %s)" % (status, states))


def resource(root, *parts):
    return os.path.join(root, "Resources", "Prefabs", *parts)


def remove(*parts):
    return lambda root: os.remove(os.path.join(root, *parts))


def write(text, *parts):
    def edit(root):
        with open(os.path.join(root, *parts), "w") as f:
            f.write(text)
    return edit


def truncate(*parts):
    def edit(root):
        path = os.path.join(root, *parts)
        with open(path) as f:
            text = f.read()
        with open(path, "w") as f:
            f.write(text[:len(text) // 2])
    return edit


def edit_start_scene(change):
    def edit(root):
        path = os.path.join(root, "Scenes", "Start.json")
        with open(path) as f:
            scene = json.load(f)
        change(scene)
        with open(path, "w") as f:
            json.dump(scene, f)
    return edit


def without_child(name):
    return edit_start_scene(lambda s: s.update(children=[c for c in s["children"] if c["name"] != name]))


def without_component(kind):
    def change(scene):
        for c in scene["children"]:
            c["components"] = [k for k in c.get("components", []) if k["type"] != kind]
    return edit_start_scene(change)


def fifo(*parts):
    # A named pipe where a file should be: opening it for reading would wait for a writer for ever.
    def edit(root):
        path = os.path.join(root, *parts)
        os.remove(path)
        os.mkfifo(path)
    return edit


def every_outfit_missing(root):
    folder = resource(root, "Player")
    for name in os.listdir(folder):
        os.remove(os.path.join(folder, name))


def check_content(slowfire, assets, out):
    ui = ("Resources", "Prefabs", "UI")
    scene = ("Scenes", "Start.json")
    no_player = '{"name": "A001", "components": [{"type": "Transform"}]}'
    # (case, how the copy is broken, exit status, what the output says)
    cases = [
        ("nowin", remove(*ui, "UIWin.json"), 4, "Prefabs/UI/UIWin"),
        ("cutmenu", truncate(*ui, "UIMainMenu.json"), 4, "Prefabs/UI/UIMainMenu"),
        ("noa001", remove("Resources", "Prefabs", "Player", "A001.json"), 0, "repaired (outfit A002"),
        ("brokena001", write(no_player, "Resources", "Prefabs", "Player", "A001.json"), 0,
         'using "A002" for "A001"'),
        ("nooutfit", every_outfit_missing, 4, "no outfit template builds a character"),
        ("noscene", remove(*scene), 4, "cannot go on: the start scene"),
        ("garbagescene", write("\x00garbage{", *scene), 4, "cannot go on: the start scene"),
        ("emptyscene", write("", *scene), 4, "cannot go on: the start scene"),
        ("fifoscene", fifo(*scene), 4, "cannot go on: the start scene"),
        ("bracesscene", write("{}", *scene), 4, "cannot go on: the start scene has no LoadManager"),
        ("nocanvas", without_child("Canvas"), 4, "has no UI root (canvas)"),
        ("nouimanager", without_component("UIManager"), 4, "cannot go on: the start scene has no UIManager"),
    ]
    for name, edit, expected, said in cases:
        root = broken_copy(assets, out, name, edit)
        status, printed, report = run(slowfire, out, name, ["--headless", "--autoplay", "--stages", "1-1", "--seed",
                                                            "7", "--seconds", "300", "--assets", root], timeout=120)
        if status != expected or said not in printed:
            fail("%s: exit status %s (expected %d), output without \"%s\":\n%s" %
                 (name, status, expected, said, printed[-3000:]))
            continue
        results = [r["result"] for r in report["stages"]] if report else []
        if expected == 0 and results != ["WIN"]:
            fail("%s: the fallback did not play the stage through: %s" % (name, results))
        if expected != 0 and results:
            fail("%s: a broken start still played: %s" % (name, results))


def check_magazine(slowfire, assets, out):
    def edit(root):
        path = os.path.join(root, "Resources", "Prefabs", "Weapons", "WG001.json")
        with open(path) as f:
            weapon = json.load(f)
        weapon["components"][0]["MAX_AMMO"] = 2147483647
        with open(path, "w") as f:
            json.dump(weapon, f)
    root = broken_copy(assets, out, "magazine", edit)
    status, printed, report = run(slowfire, out, "magazine", ["--headless", "--autoplay", "--stages", "1-1", "--seed",
                                                              "7", "--assets", root], timeout=120)
    results = [s["result"] for s in report["stages"]] if report else None
    if status != 0 or results != ["WIN"]:
        fail("a magazine of 2147483647 rounds: status %s, results %s:\n%s" % (status, results, printed))
    if "MAX_AMMO 2147483647 is outside 0..999; using 999" not in printed:
        fail("the clamped magazine is not logged:\n" + printed)


def check_sigterm(slowfire, assets, out):
    def edit(root):
        path = stage_file(root, 1)
        with open(path) as f:
            stage = json.load(f)
        stage["objs"] = [stage["objs"][0]] * 2000
        with open(path, "w") as f:
            json.dump(stage, f)
    root = broken_copy(assets, out, "sigterm", edit)
    data = os.path.join(out, "data-sigterm")
    shutil.rmtree(data, ignore_errors=True)
    game = subprocess.Popen([slowfire, "--headless", "--debug", "--assets", root, "--data-dir", data],
                            stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    seen = []
    for line in game.stdout:
        seen.append(line)
        if "LoadStage:" in line:
            break
    # The stage arrives a frame later and its check then holds that frame for many seconds.
    time.sleep(1.0)
    game.send_signal(signal.SIGTERM)
    try:
        game.wait(timeout=10)
    except subprocess.TimeoutExpired:
        game.kill()
        game.wait()
        fail("SIGTERM inside a long frame: the process did not end")
        return
    if game.returncode != -signal.SIGTERM and game.returncode != 128 + signal.SIGTERM:
        fail("SIGTERM inside a long frame: exit status %d, expected %d (the frame was not cut short):\n%s" %
             (game.returncode, 128 + signal.SIGTERM, "".join(seen)))


def main():
    mode, slowfire, assets, out = sys.argv[1:5]
    os.makedirs(out, exist_ok=True)
    modes = {"stages": check_stages, "nodisplay": check_no_display, "content": check_content, "magazine": check_magazine,
             "sigterm": check_sigterm}
    if mode not in modes:
        print("unknown mode " + mode)
        return 2
    modes[mode](slowfire, assets, out)
    if FAILED:
        return 1
    # The copies are kept for a look when something failed.
    for root in COPIES:
        shutil.rmtree(root, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
