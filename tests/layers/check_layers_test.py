#!/usr/bin/env python3
"""The layer check passes on this tree and fails on each planted wrong include or link.

Copies the tree's sources, CMake files and rules into a temporary folder, plants one
fault at a time and expects the check to name the planted line.
"""

import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
CHECK = os.path.join(ROOT, "scripts", "check-layers.py")
COPIED = ("engine", "sdk", "src", "app", "tools", "tests", "bench", "fuzz")


def copy_tree(dest):
    for top in COPIED:
        source = os.path.join(ROOT, top)
        if os.path.isdir(source):
            shutil.copytree(source, os.path.join(dest, top),
                            ignore=shutil.ignore_patterns("build", ".*"))
    os.makedirs(os.path.join(dest, "docs"))
    shutil.copy(os.path.join(ROOT, "docs", "layers.txt"), os.path.join(dest, "docs"))


def first_source(root, folder):
    names = sorted(n for n in os.listdir(os.path.join(root, folder)) if n.endswith((".cpp", ".h")))
    if not names:
        raise AssertionError(f"{folder} has no source file to plant in")
    return f"{folder}/{names[0]}"


def run_check(root):
    done = subprocess.run([sys.executable, CHECK, "--root", root], capture_output=True, text=True)
    return done.returncode, done.stdout + done.stderr


def prepend(root, path, line):
    full = os.path.join(root, path)
    with open(full, encoding="utf-8") as f:
        text = f.read()
    with open(full, "w", encoding="utf-8") as f:
        f.write(line + "\n" + text)


def replace(root, path, old, new):
    full = os.path.join(root, path)
    with open(full, encoding="utf-8") as f:
        text = f.read()
    if old not in text:
        raise AssertionError(f"{path} has no {old!r} to replace")
    with open(full, "w", encoding="utf-8") as f:
        f.write(text.replace(old, new, 1))


def include_plant(folder, include):
    def plant(root):
        path = first_source(root, folder)
        prepend(root, path, include)
        return path
    return plant


def engine_core_links_game(root):
    replace(root, "engine/core/CMakeLists.txt", "velmoth_library(engine_core",
            "velmoth_library(engine_core DEPS game_core")
    return "engine/core/CMakeLists.txt"


def rules_allow_engine_to_use_game(root):
    replace(root, "docs/layers.txt", "engine_core       engine/core       :",
            "engine_core       engine/core       : game_core")
    return "docs/layers.txt"


CASES = [
    ("engine includes the game", include_plant("engine/core", '#include "src/core/C.h"')),
    ("engine module includes a module above it", include_plant("engine/core", '#include "engine/scene/World.h"')),
    ("engine module includes a sideways module", include_plant("engine/camera", '#include "engine/physics/Physics.h"')),
    ("game folder includes one above it", include_plant("src/core", '#include "src/gameplay/GBoard.h"')),
    ("game includes SDL", include_plant("src/util", "#include <SDL.h>")),
    ("game includes Bullet", include_plant("src/core", "#include <btBulletDynamicsCommon.h>")),
    ("engine module outside the backend includes SQLite", include_plant("engine/scene", "#include <sqlite3.h>")),
    ("product code includes test code", include_plant("src/util", '#include "tests/support/WorldFixture.h"')),
    ("engine library links a game library", engine_core_links_game),
    ("rules let the engine use the game", rules_allow_engine_to_use_game),
]


def main():
    failures = 0
    with tempfile.TemporaryDirectory() as base:
        clean = os.path.join(base, "clean")
        copy_tree(clean)
        code, output = run_check(clean)
        if code != 0:
            print(f"FAIL: the check does not pass on this tree:\n{output}")
            failures += 1
        else:
            print("ok: passes on this tree")
        for index, (name, plant) in enumerate(CASES):
            root = os.path.join(base, f"case{index}")
            shutil.copytree(clean, root)
            path = plant(root)
            code, output = run_check(root)
            if code == 0 or path not in output:
                print(f"FAIL: {name}: expected a finding naming {path}, got exit {code}:\n{output}")
                failures += 1
            else:
                finding = next(line for line in output.splitlines() if path in line)
                print(f"ok: {name}: {finding}")
    print(f"{len(CASES) + 1 - failures} passed, {failures} failed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
