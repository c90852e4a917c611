#!/usr/bin/python3
"""Checks that the plug-in's folders include one way: each folder may include
its own headers and those of the folders below it, never one above. From the
bottom up:

  dsp < plugin < platform < resources < controls < presets < editor < entry

entry/ (the DLL's start) is the top. tools/ and tests/ stand outside the
plug-in and are not checked.

  check_includes.py SOURCE_DIR
Exit 0 when every include runs downwards, 1 otherwise (each wrong one named).
"""
import os
import re
import sys

ROOMS = ["dsp", "plugin", "platform", "resources", "controls", "presets", "editor", "entry"]
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"/]+)/')
SOURCES = (".h", ".hpp", ".cpp", ".c", ".rc")


def faults(source):
    found = []
    for level, room in enumerate(ROOMS):
        folder = os.path.join(source, room)
        for here, _, files in os.walk(folder):
            for name in sorted(files):
                if not name.endswith(SOURCES):
                    continue
                path = os.path.join(here, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        m = INCLUDE.match(line)
                        if not m or m.group(1) not in ROOMS:
                            continue
                        if ROOMS.index(m.group(1)) > level:
                            found.append("%s:%d: %s/ includes %s/, a folder above it"
                                         % (os.path.relpath(path, source), number, room, m.group(1)))
    return found


def main():
    source = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    found = faults(os.path.abspath(source))
    for line in found:
        print(line)
    if found:
        return 1
    print("check_includes: every include runs downwards")
    return 0


if __name__ == "__main__":
    sys.exit(main())
