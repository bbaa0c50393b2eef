#!/usr/bin/env python3
"""Includes point down: each folder may include only the folders listed for it.

Usage: check_includes.py SOURCE_DIR. Prints every include that points up and fails when
there is one.
"""
import pathlib
import re
import sys

OWN = ["platform", "data", "review", "speech", "ui", "progress", "editor", "download", "output", "app", "cli"]

# The folders of ours that a folder's files may include (its own always).
ALLOWED = {
    "platform": set(),
    "data": {"platform"},
    "review": {"platform", "data"},
    "speech": {"platform", "data", "review"},
    "ui": {"platform", "data"},
    "editor": {"platform", "data", "review", "ui"},
    "download": {"platform", "data", "ui", "editor"},
    "output": {"platform", "data", "ui"},
    "progress": {"platform", "data", "review", "ui", "output"},
}

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^/"]+)/')


def upward_includes(root):
    for folder, allowed in ALLOWED.items():
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                target = match.group(1)
                if target in OWN and target != folder and target not in allowed:
                    yield f"{path.relative_to(root)}:{number}: {line.strip()}"


def main():
    root = pathlib.Path(sys.argv[1])
    found = list(upward_includes(root))
    for line in found:
        print(line)
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
