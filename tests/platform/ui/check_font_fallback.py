#!/usr/bin/env python3
"""The game's start with broken shipped fonts: one truncated, it runs on the other; none usable,
it exits non-zero with a clear line instead of crashing.
    check_font_fallback.py SLOWFIRE ASSETS"""
import os
import subprocess
import sys
import tempfile

slowfire, assets = sys.argv[1], sys.argv[2]
fonts = os.path.join(assets, "Resources", "Fonts")


def asset_root(tmp, spoilt):
    """A copy of the asset root, linked but for the fonts; the spoilt ones are cut in half."""
    root = os.path.join(tmp, "assets")
    os.makedirs(os.path.join(root, "Resources", "Fonts"))
    for entry in os.listdir(assets):
        if entry != "Resources":
            os.symlink(os.path.join(assets, entry), os.path.join(root, entry))
    for entry in os.listdir(os.path.join(assets, "Resources")):
        if entry != "Fonts":
            os.symlink(os.path.join(assets, "Resources", entry), os.path.join(root, "Resources", entry))
    for name in os.listdir(fonts):
        with open(os.path.join(fonts, name), "rb") as f:
            data = f.read()
        if name in spoilt:
            data = data[: len(data) // 2]
        with open(os.path.join(root, "Resources", "Fonts", name), "wb") as f:
            f.write(data)
    return root


cases = [
    # (spoilt fonts, exit code wanted, line wanted on stderr)
    ({"DejaVuSans.ttf"}, 0, "unusable; using Fonts/DejaVuSans-Bold"),
    ({"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"}, 1, "no usable font in "),
]
failed = False
for spoilt, want_code, want_line in cases:
    with tempfile.TemporaryDirectory() as tmp:
        root = asset_root(tmp, spoilt)
        run = subprocess.run(
            [slowfire, "--headless", "--frames", "30", "--assets", root, "--data-dir", os.path.join(tmp, "data")],
            capture_output=True, text=True, timeout=120)
        ok = run.returncode == want_code and want_line in run.stderr
        print(("ok  " if ok else "FAIL"), sorted(spoilt), "exit", run.returncode)
        if not ok:
            print(run.stderr[-2000:])
            failed = True
sys.exit(1 if failed else 0)
