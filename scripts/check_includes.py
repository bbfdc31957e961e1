#!/usr/bin/env python3
"""Holds every #include of the tree against the declared dependency lists.

Each target (a library, test or benchmark executable) owns the sources of its folder. An
include of a file that another target owns is an arrow, and the including target must declare
that target in its DEPS; a third-party header needs its dep:: target. A declared dependency
that no source of the target includes is reported too, so the lists say exactly what is used.

Usage: check_includes.py BUILD/sprout_targets.txt [SOURCE_ROOT]
The notes file is written by CMake at configure time (cmake/sprout_library.cmake).
"""
import os
import re
import sys

SOURCE_SUFFIXES = (".cpp", ".cc", ".h", ".hpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')

# Third-party headers by the dep:: target that brings them (a prefix ending in / names a folder).
THIRD_PARTY = {
    "dep::lua": ["lua.h", "lauxlib.h", "lualib.h", "luajit.h", "lua.hpp"],
    "dep::sqlite": ["sqlite3.h"],
    "dep::curl": ["curl/"],
    "dep::zip": ["zip.h"],
    "dep::zlib": ["zlib.h"],
    "dep::deflate": ["libdeflate.h"],
    "dep::ssl": ["openssl/"],
    "dep::json": ["nlohmann/"],
    "dep::glm": ["glm/"],
    "dep::fmt": ["fmt/"],
    "dep::sndfile": ["sndfile.h"],
    "dep::sdl2": ["SDL.h", "SDL2/"],
    "dep::png": ["png.h"],
    "dep::jpeg": ["jpeglib.h", "jerror.h"],
    "dep::freetype": ["ft2build.h", "freetype/"],
    "dep::pugixml": ["pugixml.hpp"],
    "dep::httplib": ["httplib.h"],
    "dep::cli11": ["CLI/"],
    "dep::box2d": ["box2d/"],
    "dep::cairo": ["cairo.h", "cairo/"],
    "GTest::gtest": ["gtest/"],
    "GTest::gmock": ["gmock/"],
    "benchmark::benchmark": ["benchmark/"],
}


def third_party_target(header):
    for target, patterns in THIRD_PARTY.items():
        for p in patterns:
            if (p.endswith("/") and header.startswith(p)) or header == p:
                return target
    return None


class Target:
    def __init__(self, line):
        name, folder, excludes, deps, implicit = line.split("|")
        self.name = name
        self.dir = os.path.normpath(folder)
        self.excludes = [os.path.join(self.dir, e) for e in excludes.split(",") if e]
        self.deps = [d for d in deps.split(",") if d]
        self.implicit = [d for d in implicit.split(",") if d]
        self.files = []

    def covers(self, path):
        inside = path.startswith(self.dir + os.sep)
        return inside and not any(path.startswith(e + os.sep) for e in self.excludes)


def read_targets(notes_path):
    with open(notes_path) as f:
        return [Target(line.rstrip("\n")) for line in f if line.strip()]


def owner_of(path, targets):
    """The target whose folder holds `path` most closely, or None."""
    best = None
    for t in targets:
        if t.covers(path) and (best is None or len(t.dir) > len(best.dir)):
            best = t
    return best


def assign_files(targets):
    seen = set()
    for t in targets:
        if not os.path.isdir(t.dir):
            continue
        for folder, _, names in os.walk(t.dir):
            for n in names:
                path = os.path.join(folder, n)
                if n.endswith(SOURCE_SUFFIXES) and path not in seen:
                    seen.add(path)
                    owner = owner_of(path, targets)
                    if owner is not None:
                        owner.files.append(path)


def check(targets, root):
    errors = []
    by_name = {t.name: t for t in targets}
    includes = 0
    for t in targets:
        used = set()
        for path in sorted(t.files):
            with open(path, errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                includes += 1
                kind, header = m.groups()
                where = f"{os.path.relpath(path, root)}:{number}: #include {kind}{header}{'>' if kind == '<' else kind}"
                needed = None
                if kind == '"':
                    for candidate in (os.path.join(root, header), os.path.join(os.path.dirname(path), header)):
                        candidate = os.path.normpath(candidate)
                        if os.path.isfile(candidate):
                            owner = owner_of(candidate, targets)
                            needed = owner.name if owner else None
                            break
                    else:
                        needed = third_party_target(header)
                else:
                    needed = third_party_target(header)
                if needed is None or needed == t.name:
                    continue
                used.add(needed)
                if needed not in t.deps and needed not in t.implicit:
                    errors.append(f"{where}: the arrow {t.name} -> {needed} is not declared"
                                  f" (add {needed} to the DEPS of {t.name})")
        if not t.files:
            continue  # a folder whose code is not written yet: its list is the plan
        for dep in t.deps:
            checkable = dep in by_name or dep in THIRD_PARTY
            if checkable and dep not in used:
                errors.append(f"{os.path.relpath(t.dir, root)}: {t.name} declares {dep} but includes nothing of it"
                              f" (remove it from the DEPS of {t.name})")
    return errors, includes


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root = os.path.normpath(argv[2] if len(argv) > 2 else os.path.join(os.path.dirname(__file__), ".."))
    targets = read_targets(argv[1])
    assign_files(targets)
    errors, includes = check(targets, root)
    for e in errors:
        print(e, file=sys.stderr)
    if errors:
        print(f"include check: {len(errors)} problem(s) in {len(targets)} targets", file=sys.stderr)
        return 1
    print(f"include check: {includes} includes of {len(targets)} targets cross only declared arrows")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
