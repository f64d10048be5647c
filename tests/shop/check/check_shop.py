#!/usr/bin/env python3
"""Checks the reports and save records of the shop and menu end-to-end runs.

Usage: check_shop.py MODE ARGS...
  road REPORT DATA_DIR SCREENSHOT   the shop road bought A003 and WG002 with 1000 gems, equipped
                                    both, and went on to play
  music REPORT...                   each report: music switched off, and its source muted
  selected REPORT STAGE             the stage select started STAGE
  repaired REPORT DATA_DIR           a record with equipment the catalogue lacks played with the
                                    defaults, and its save stored them
  bot REPORT ASSETS                 the shopping bot: every purchase was the cheapest item not
                                    owned that the gems covered, equipped at once; the gems add up
"""
import glob
import json
import os
import struct
import sys

failures = 0


def check(ok, what):
    global failures
    print(("ok   " if ok else "FAIL ") + what)
    if not ok:
        failures += 1


def load(path):
    with open(path) as f:
        return json.load(f)


def states(report):
    return [s["state"] for s in report["states"]]


def in_order(seq, wanted):
    it = iter(seq)
    return all(any(s == w for s in it) for w in wanted)


def record(data_dir):
    return json.loads(load(os.path.join(data_dir, "prefs.json"))["data"])


def catalogue(assets):
    out = {}
    for f in sorted(glob.glob(os.path.join(assets, "Resources", "Prefabs", "UI", "SkinProperty", "*.json"))):
        p = load(f)["skinProperty"]
        out[p["id"]] = (p["price"], p["skinType"], os.path.basename(f))
    return out


START_GEMS = 1000  # the road's record holds this many gems (run_shop_check.sh)


def road(report_path, data_dir, shot):
    r = load(report_path)
    g = r["game"]
    check(in_order(states(r), ["MAINMENU", "SHOP", "MAINMENU", "GAMEPLAY"]), "menu, shop, menu, play: %s" % states(r))
    check(g["equippedOutfit"] == "A003" and g["equippedWeapon"] == "WG002",
          "wears A003 and holds WG002: %s %s" % (g["equippedOutfit"], g["equippedWeapon"]))
    check(g["owned"].count("A003") == 1 and g["owned"].count("WG002") == 1, "owns each once: %s" % g["owned"])
    items = catalogue(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "assets"))
    spent = items["A003"][0] + items["WG002"][0]
    check(g["cash"] == START_GEMS - spent, "paid %d of %d: %s left" % (spent, START_GEMS, g["cash"]))
    disk = record(data_dir)
    check(disk["equippedOutfit"] == "A003" and disk["equippedWeapon"] == "WG002" and disk["cash"] == g["cash"] and
          disk["collectedSkin"].count("A003") == 1, "the record on disk says so: %s" % disk)
    with open(shot, "rb") as f:
        head = f.read(24)
    check(head[:8] == b"\x89PNG\r\n\x1a\n" and struct.unpack(">II", head[16:24]) == (540, 960),
          "a 540x960 screenshot of the run")


def music(*reports):
    for path in reports:
        g = load(path)["game"]
        check(g["settings"]["music"] is False and g["music"]["muted"] is True and g["soundMuted"] is False,
              "%s: music off and silent, sound on: %s %s" % (os.path.basename(path), g["settings"], g["music"]))


def selected(report_path, stage):
    r = load(report_path)
    g = r["game"]
    check(in_order(states(r), ["STAGESELECT", "GAMEPLAY"]), "stage select, then play: %s" % states(r))
    check(g["isStageSelect"] and g["levelSelected"] == int(stage), "stage %s started: %s" % (stage, g["levelSelected"]))


def repaired(report_path, data_dir):
    r = load(report_path)
    g = r["game"]
    check([s["result"] for s in r["stages"]] == ["WIN"], "the stage was played and won: %s" % r["stages"])
    check(g["equippedOutfit"] == "A001" and g["equippedWeapon"] == "WG001",
          "played with the defaults: %s %s" % (g["equippedOutfit"], g["equippedWeapon"]))
    disk = record(data_dir)
    check(disk["equippedOutfit"] == "A001" and disk["equippedWeapon"] == "WG001" and "WG001" in disk["collectedSkin"],
          "the saved record is repaired: %s" % disk)


def bot(report_path, assets):
    r = load(report_path)
    g = r["game"]
    items = catalogue(assets)
    owned = ["A001", "WG001"]
    cash = 20
    slot = {"Outfit": "A001", "Weapon": "WG001"}
    bought = 0
    stages = r["stages"]
    for n, s in enumerate(stages):
        # The run ends on the last stage's end screen: its gems are not paid out, nothing is bought.
        if s["result"] != "WIN" or n == len(stages) - 1:
            check("bought" not in s, "stage %d: no purchase after a loss or the last stage" % s["stage"])
            continue
        cash += s["gems"]
        affordable = [(p, f, i) for i, (p, _, f) in items.items() if i not in owned and p <= cash]
        want = min(affordable)[2] if affordable else None
        got = s.get("bought")
        check(got == want, "stage %d: bought %s, the cheapest affordable with %d gems is %s" % (s["stage"], got, cash, want))
        if got:
            bought += 1
            cash -= items[got][0]
            owned.append(got)
            slot["Outfit" if items[got][1] == "Outfit" else "Weapon"] = got
    check(bought >= 1, "%d purchase(s)" % bought)
    check(g["owned"] == owned, "owned %s, expected %s" % (g["owned"], owned))
    check(g["equippedOutfit"] == slot["Outfit"] and g["equippedWeapon"] == slot["Weapon"],
          "equipped %s %s, expected %s" % (g["equippedOutfit"], g["equippedWeapon"], slot))
    check(g["cash"] == cash, "gems add up: %d, expected %d" % (g["cash"], cash))


def main():
    modes = {"road": (road, 3), "selected": (selected, 2), "bot": (bot, 2), "repaired": (repaired, 2)}
    if len(sys.argv) >= 3 and sys.argv[1] == "music":
        music(*sys.argv[2:])
    elif len(sys.argv) >= 2 and sys.argv[1] in modes and len(sys.argv) == 2 + modes[sys.argv[1]][1]:
        modes[sys.argv[1]][0](*sys.argv[2:])
    else:
        print(__doc__)
        return 2
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
