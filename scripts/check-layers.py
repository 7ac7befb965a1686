#!/usr/bin/env python3
"""Checks that includes and library links follow the layer order in docs/layers.txt.

Usage: check-layers.py [--root DIR] [--rules FILE]

Fails (exit 1) on:
  - an include of a project header from a module that may not use that header's module
    (upwards or sideways against the written order);
  - a library that links a project library it may not use, or one the rules do not know;
  - a platform library's header (SDL, OpenGL, Bullet, SQLite, httplib) included outside
    that library's backend files, or its CMake target linked by another module;
  - rules that contradict the tiers themselves (an engine module allowed to use the game,
    a cycle, a folder that does not exist).
Every finding is printed as "file:line: what is wrong"; the last line says how many.
"""

import argparse
import fnmatch
import os
import re
import sys

# Lower tiers never use higher ones. Tests, benchmarks and fuzz targets may use anything
# below them, but none of them is used by the product.
TIERS = {"engine": 0, "sdk": 1, "src": 2, "tools": 3, "app": 4}
TEST_ROOTS = ("tests", "bench", "fuzz")
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
PROJECT_INCLUDE_ROOTS = tuple(TIERS) + TEST_ROOTS


class Rules:
    def __init__(self):
        self.modules = {}  # name -> folder
        self.uses = {}  # name -> set of direct uses
        self.line_of = {}  # name -> line in the rules file
        self.backends = []  # dicts: name, headers, targets, files, line
        self.errors = []

    def closure(self, name):
        seen, stack = set(), list(self.uses.get(name, ()))
        while stack:
            m = stack.pop()
            if m in seen:
                continue
            seen.add(m)
            stack.extend(self.uses.get(m, ()))
        return seen


def tier_of_path(path):
    top = path.split("/", 1)[0]
    return TIERS.get(top)


def parse_rules(path):
    rules = Rules()
    section, backend = None, None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            where = f"{path}:{number}"
            if line.startswith("["):
                header = line.strip("[]").split()
                if header[0] == "modules":
                    section, backend = "modules", None
                elif header[0] == "backend" and len(header) == 2:
                    section = "backend"
                    backend = {"name": header[1], "headers": [], "targets": [], "files": [],
                               "line": where}
                    rules.backends.append(backend)
                else:
                    rules.errors.append(f"{where}: unknown section {line}")
                continue
            if section == "modules":
                left, _, right = line.partition(":")
                parts = left.split()
                if len(parts) != 2:
                    rules.errors.append(f"{where}: expected 'name folder : uses...'")
                    continue
                name, folder = parts
                if name in rules.modules:
                    rules.errors.append(f"{where}: module {name} listed twice")
                rules.modules[name] = folder.rstrip("/")
                rules.uses[name] = set(right.split())
                rules.line_of[name] = where
            elif section == "backend":
                key, _, values = line.partition(" ")
                if key not in ("headers", "targets", "files"):
                    rules.errors.append(f"{where}: unknown backend key {key}")
                    continue
                backend[key].extend(values.split())
            else:
                rules.errors.append(f"{where}: text outside a section")
    return rules


def validate_rules(rules, root):
    errors = list(rules.errors)
    for name, folder in rules.modules.items():
        where = rules.line_of[name]
        if tier_of_path(folder) is None:
            errors.append(f"{where}: {name}'s folder {folder} is outside engine/ sdk/ src/ tools/ app/")
        elif not os.path.isdir(os.path.join(root, folder)):
            errors.append(f"{where}: {name}'s folder {folder} does not exist")
        for used in rules.uses[name]:
            if used not in rules.modules:
                errors.append(f"{where}: {name} uses {used}, which no line defines")
                continue
            mine, theirs = tier_of_path(folder), tier_of_path(rules.modules[used])
            if mine is not None and theirs is not None and theirs > mine:
                errors.append(f"{where}: {name} ({folder}) may not use {used} "
                              f"({rules.modules[used]}): it stands above")
        if name in rules.closure(name):
            errors.append(f"{where}: {name} uses itself through a cycle")
    return errors


def module_of(rules, path, folders_by_length):
    """The module whose folder holds path (the longest match), or None."""
    for folder, name in folders_by_length:
        if path == folder or path.startswith(folder + "/"):
            return name
    return None


def project_files(root):
    for top in PROJECT_INCLUDE_ROOTS:
        base = os.path.join(root, top)
        for dirpath, dirnames, filenames in os.walk(base):
            dirnames[:] = sorted(d for d in dirnames if not d.startswith("."))
            for filename in sorted(filenames):
                full = os.path.join(dirpath, filename)
                yield os.path.relpath(full, root).replace(os.sep, "/")


def matches_any(path, patterns):
    return any(fnmatch.fnmatchcase(path, p) for p in patterns)


def backend_for_header(rules, header):
    for backend in rules.backends:
        if matches_any(header, backend["headers"]):
            return backend
    return None


def resolve_quoted(root, including, target):
    """A quoted include as a path from the root: from the root first, then beside the file."""
    if target.split("/", 1)[0] in PROJECT_INCLUDE_ROOTS and os.path.exists(os.path.join(root, target)):
        return target
    beside = os.path.normpath(os.path.join(os.path.dirname(including), target)).replace(os.sep, "/")
    if os.path.exists(os.path.join(root, beside)):
        return beside
    return target


def is_test_path(path):
    return path.split("/", 1)[0] in TEST_ROOTS


def check_includes(rules, root, folders_by_length):
    errors = []
    exposing = {}  # project header -> backend it includes
    orphans = set()  # files outside every module, reported once
    includes = []  # (file, line number, kind, target)
    for path in project_files(root):
        if not path.endswith(SOURCE_EXTENSIONS):
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                m = INCLUDE_RE.match(line)
                if m:
                    includes.append((path, number, m.group(1), m.group(2)))

    for path, number, kind, target in includes:
        backend = backend_for_header(rules, target)
        if backend is None:
            continue
        if not matches_any(path, backend["files"]):
            errors.append(f"{path}:{number}: includes {backend['name']} header <{target}> outside "
                          f"its backend files ({' '.join(backend['files'])})")
        elif path.endswith((".h", ".hpp")):
            exposing[path] = backend

    for path, number, kind, target in includes:
        if kind == "<" and backend_for_header(rules, target):
            continue
        resolved = resolve_quoted(root, path, target) if kind == '"' else target
        if resolved.split("/", 1)[0] not in PROJECT_INCLUDE_ROOTS:
            continue
        mine = module_of(rules, path, folders_by_length)
        theirs = module_of(rules, resolved, folders_by_length)
        if resolved in exposing:
            backend = exposing[resolved]
            if not matches_any(path, backend["files"]):
                errors.append(f"{path}:{number}: includes {resolved}, which exposes "
                              f"{backend['name']} headers outside their backend files")
        if is_test_path(path):
            if resolved.split("/", 1)[0] == "app" and not path.startswith(("tests/app/", "fuzz/")):
                errors.append(f"{path}:{number}: only the app's own tests and fuzz targets "
                              f"include app/ ({resolved})")
            continue
        if is_test_path(resolved):
            errors.append(f"{path}:{number}: product code includes test code {resolved}")
            continue
        if mine is None:
            if tier_of_path(path) is not None and path not in orphans:
                orphans.add(path)
                errors.append(f"{path}:{number}: {path} belongs to no module of docs/layers.txt")
            continue
        if theirs is None:
            errors.append(f"{path}:{number}: includes {resolved}, which belongs to no module")
            continue
        if theirs != mine and theirs not in rules.closure(mine):
            errors.append(f"{path}:{number}: {mine} may not include {resolved} ({theirs}): "
                          f"not below it in docs/layers.txt")
    return errors


TARGET_CALL_RE = re.compile(r"\b(velmoth_library|velmoth_test|velmoth_bench|target_link_libraries|"
                            r"add_library|add_executable)\s*\(([^)]*)\)", re.S)
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "DEPS", "STATIC", "SHARED", "OBJECT",
                 "EXTRA_DIRS", "LABELS"}


def cmake_lists(root):
    for top in tuple(TIERS) + TEST_ROOTS:
        for dirpath, dirnames, filenames in os.walk(os.path.join(root, top)):
            dirnames.sort()
            if "CMakeLists.txt" in filenames:
                full = os.path.join(dirpath, "CMakeLists.txt")
                yield os.path.relpath(full, root).replace(os.sep, "/")


def check_links(rules, root):
    errors = []
    defined = set()
    links = []  # (file, line, target, linked)
    for path in cmake_lists(root):
        with open(os.path.join(root, path), encoding="utf-8") as f:
            text = re.sub(r"#[^\n]*", "", f.read())
        for m in TARGET_CALL_RE.finditer(text):
            call, args = m.group(1), m.group(2).split()
            if not args:
                continue
            number = text.count("\n", 0, m.start()) + 1
            name = args[0]
            if call in ("velmoth_library", "add_library", "add_executable", "velmoth_test",
                        "velmoth_bench"):
                defined.add(name)
            if call == "velmoth_library":
                folder = os.path.dirname(path)
                if name not in rules.modules:
                    if tier_of_path(folder) is not None:
                        errors.append(f"{path}:{number}: library {name} is not in docs/layers.txt")
                elif rules.modules[name] != folder:
                    errors.append(f"{path}:{number}: library {name} lives in {folder}, "
                                  f"docs/layers.txt says {rules.modules[name]}")
            if call in ("velmoth_library", "target_link_libraries"):
                start = 1
                if call == "velmoth_library":
                    start = args.index("DEPS") + 1 if "DEPS" in args else len(args)
                for linked in args[start:]:
                    if linked in LINK_KEYWORDS or linked.startswith("$"):
                        continue
                    links.append((path, number, name, linked))

    for path, number, name, linked in links:
        backend = next((b for b in rules.backends if linked in b["targets"]), None)
        if backend is not None:
            folder = rules.modules.get(name)
            # A module may link the library when some of its backend files live in it.
            allowed = folder is not None and any(
                os.path.dirname(p) == folder for p in backend["files"])
            if not allowed and not is_test_path(path):
                errors.append(f"{path}:{number}: {name} links {linked}; only {backend['name']}'s "
                              f"backend modules may")
            continue
        if linked not in rules.modules:
            continue
        if is_test_path(path):
            continue
        if name not in rules.modules:
            # An executable or helper target: it may link anything at or below its tier.
            mine = tier_of_path(path)
            theirs = tier_of_path(rules.modules[linked])
            if mine is not None and theirs is not None and theirs > mine:
                errors.append(f"{path}:{number}: {name} links {linked}, which stands above it")
            continue
        if linked != name and linked not in rules.closure(name):
            errors.append(f"{path}:{number}: {name} may not link {linked}: not below it in "
                          f"docs/layers.txt")
    return errors


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", default=os.path.join(os.path.dirname(__file__), ".."))
    parser.add_argument("--rules", default=None)
    args = parser.parse_args(argv)
    root = os.path.abspath(args.root)
    rules_path = args.rules or os.path.join(root, "docs", "layers.txt")
    rules = parse_rules(rules_path)
    errors = validate_rules(rules, root)
    folders_by_length = sorted(((folder, name) for name, folder in rules.modules.items()),
                               key=lambda item: -len(item[0]))
    errors += check_includes(rules, root, folders_by_length)
    errors += check_links(rules, root)
    for error in errors:
        print(error)
    if errors:
        print(f"layer check: {len(errors)} finding(s) against {os.path.relpath(rules_path, root)}")
        return 1
    print(f"layer check: {len(rules.modules)} modules, includes and links follow "
          f"{os.path.relpath(rules_path, root)}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
