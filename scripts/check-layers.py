#!/usr/bin/env python3
"""Checks the order of the folders of code/ by reading their #include lines.

Each folder may include itself and the folders listed for it below, nothing else. A file
directly in code/ belongs to the app ("App"). The order, lowest first:
    util < dsp < gfx < font < ui < (patches, fourtrack) < screens < App < shell
with platform (the services) beside the features: it uses util, dsp, gfx and font, and
reports up through callbacks and queues. An include is read as a path from code/, or,
when no such file exists, from the including file's own folder.

Prints one line per include that reaches above its folder ("file:line: folder includes
other") and exits 1 when there is any.
Usage: scripts/check-layers.py [repo root]
"""
import os
import re
import sys

LOWER = {
    "util": set(),
    "dsp": {"util"},
    "gfx": {"util", "dsp"},
    "font": {"util", "dsp", "gfx"},
    "ui": {"util", "dsp", "gfx", "font"},
    "platform": {"util", "dsp", "gfx", "font"},
    "patches": {"util", "dsp", "gfx", "font", "ui", "platform"},
    # The project file is a Lua table: the four-track reads it with the presets' Lua readers.
    "fourtrack": {"util", "dsp", "gfx", "font", "ui", "platform", "patches"},
    "screens": {"util", "dsp", "gfx", "font", "ui", "platform", "patches", "fourtrack"},
    "App": {"util", "dsp", "gfx", "font", "ui", "platform", "patches", "fourtrack", "screens"},
    "shell": {"util", "dsp", "gfx", "font", "ui", "platform", "patches", "fourtrack", "screens",
              "App"},
}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')


def folder_of(code, path):
    rel = os.path.relpath(path, code).split(os.sep)
    return "App" if len(rel) == 1 else rel[0]


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    code = os.path.normpath(os.path.join(root, "code"))
    problems = []
    for dirpath, _, names in os.walk(code):
        for name in sorted(names):
            if not name.endswith((".h", ".cpp", ".c", ".inc")):
                continue
            path = os.path.join(dirpath, name)
            here = folder_of(code, path)
            if here not in LOWER:
                problems.append(f"{os.path.relpath(path, root)}:1: folder {here} has no place "
                                "in the order (add it to scripts/check-layers.py)")
                continue
            with open(path, encoding="utf-8", errors="replace") as f:
                for number, line in enumerate(f, 1):
                    m = INCLUDE.match(line)
                    if not m:
                        continue
                    target = os.path.join(code, m.group(1))
                    if not os.path.exists(target):
                        target = os.path.join(dirpath, m.group(1))
                        if not os.path.exists(target):
                            continue  # a system or third-party header
                    there = folder_of(code, os.path.normpath(target))
                    if there != here and there not in LOWER[here]:
                        problems.append(f"{os.path.relpath(path, root)}:{number}: {here} "
                                        f"includes {m.group(1)} ({there} is not below {here})")
    for p in sorted(problems):
        print(p)
    if problems:
        print(f"check-layers: {len(problems)} include(s) reach above their folder")
        return 1
    print("check-layers: no include reaches above its folder")
    return 0


if __name__ == "__main__":
    sys.exit(main())
