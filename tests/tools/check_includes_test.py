#!/usr/bin/env python3
"""The include-direction check judges the file an include reaches, however it is written."""
import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "check_includes.py")

# (file under src/, the include it writes, whether the check must fail)
CASES = [
    ("combat/Gun.cpp", "screens/UIManager.h", True),
    ("combat/Gun.cpp", "../screens/UIManager.h", True),
    ("combat/Gun.cpp", "./../screens/UIManager.h", True),
    ("combat/sub/Gun.cpp", "../../screens/UIManager.h", True),
    ("platform/physics/Body.cpp", "../../core/GameState.h", True),
    ("combat/Gun.cpp", "../core/GameState.h", False),
    ("combat/Gun.cpp", "Gun.h", False),
    ("screens/Hud.cpp", "../combat/Gun.h", False),
]


def run_case(written_in, include):
    with tempfile.TemporaryDirectory() as src:
        for path in ["screens/UIManager.h", "core/GameState.h", "combat/Gun.h", written_in]:
            os.makedirs(os.path.join(src, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(src, path), "a", encoding="utf-8") as f:
                if path == written_in:
                    f.write(f'#include "{include}"\n')
        done = subprocess.run([sys.executable, CHECK, src], capture_output=True, text=True)
        return done.returncode, done.stdout


def main():
    failures = 0
    for written_in, include, must_fail in CASES:
        rc, out = run_case(written_in, include)
        if (rc != 0) != must_fail or (must_fail and include not in out):
            failures += 1
            print(f"FAIL {written_in} including \"{include}\": exit {rc}, expected "
                  f"{'a refusal' if must_fail else 'a pass'}\n{out}")
    print(f"{len(CASES) - failures} of {len(CASES)} cases as expected")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
