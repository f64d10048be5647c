#!/usr/bin/env python3
"""startup.py SLOWFIRE [RUNS]: start-up figures of the game, as one BENCH_JSON line.

- exec to main: the monotonic clock just before the process is spawned against the one main()
  prints at its entry (SLOWFIRE_PRINT_MAIN_CLOCK), median over 5 x RUNS starts;
- headless frames to an interactive main menu: the report's MAINMENU entry on the virtual
  clock (1/30 s a frame);
- windowed start-up under Xvfb: real seconds from the first frame to MAINMENU, from the report;
- RSS: the peak resident set (wait4's ru_maxrss) of a headless run of 120 frames (the menu is
  up for the last two thirds of it) and of a windowed run of 4 s under Xvfb (likewise).
Each figure is the median over RUNS (default 5) with its lowest and highest value.
"""
import json
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

if sys.argv[1] == "--rss-of":
    # Inside xvfb-run: the game's own peak, not Xvfb's or the wrapper's.
    proc = subprocess.Popen(sys.argv[2:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    print(usage.ru_maxrss)
    sys.exit(0)

binary = os.path.abspath(sys.argv[1])
runs = int(sys.argv[2]) if len(sys.argv) > 2 else 5
work = tempfile.mkdtemp(prefix="slowfire-startup-")


def spread(values):
    values = sorted(values)
    return {"median": statistics.median(values), "min": values[0], "max": values[-1], "runs": len(values)}


def run(args, wrap=(), env=None):
    """Runs the game (under `wrap`, if any); its report (or None) and its peak RSS in KiB."""
    data = tempfile.mkdtemp(dir=work)
    report = os.path.join(data, "report.json")
    game = args + ["--data-dir", data, "--report", report]
    printed = subprocess.run(list(wrap) + [sys.executable, os.path.abspath(__file__), "--rss-of"] + game,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, env=env).stdout
    try:
        kib = int(printed.split()[-1])
    except (ValueError, IndexError):
        kib = 0
    try:
        with open(report) as f:
            return json.load(f), kib
    except (OSError, ValueError):
        return None, kib


def menu_time(report):
    for s in (report or {}).get("states", []):
        if s.get("state") == "MAINMENU":
            return s["realTime"]
    return None


out = {}
env = dict(os.environ, SLOWFIRE_PRINT_MAIN_CLOCK="1")
execs = []
for _ in range(5 * runs):
    before = time.monotonic_ns()
    printed = subprocess.run([binary], stdout=subprocess.PIPE, env=env).stdout
    execs.append((int(printed) - before) / 1e6)
out["exec_ms"] = spread(execs)

frames, rss = [], []
for _ in range(runs):
    report, kib = run([binary, "--headless", "--frames", "120"])
    if menu_time(report) is not None:
        frames.append(round(menu_time(report) * 30))
    rss.append(kib / 1024)
if frames:
    out["headless_menu_frames"] = spread(frames)
out["headless_rss_mib"] = spread(rss)

if shutil.which("xvfb-run"):
    seconds, rss = [], []
    env = dict(os.environ)
    env.pop("SDL_VIDEODRIVER", None)
    for _ in range(runs):
        report, kib = run([binary, "--seconds", "4"], ["xvfb-run", "-a", "-s", "-screen 0 1080x1920x24"], env)
        if menu_time(report) is not None and report.get("mode") == "windowed":
            seconds.append(menu_time(report))
            rss.append(kib / 1024)
    if seconds:
        out["windowed_menu_s"] = spread(seconds)
        out["windowed_rss_mib"] = spread(rss)

shutil.rmtree(work, ignore_errors=True)
print("BENCH_JSON " + json.dumps(out))
