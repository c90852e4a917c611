#!/usr/bin/env python3
"""Checks the user package zip made by scripts/package.sh: exactly the expected
files, the 32-bit and the 64-bit DLL each in its own folder (told apart by the
machine type in their PE headers, so they cannot have been swapped), the help
file with its pages in both folders, the starter preset library when the source
tree has one, and the user guide and example .reg file with Windows line endings.

  check_package.py PACKAGE.zip --source SOURCE_DIR
"""
import argparse
import os
import re
import struct
import sys
import zipfile

IDENTITY = r"SOFTWARE\Classes\CLSID\{5B2E7C14-0A93-4F6D-9E21-C8D4F07A3B65}"
MACHINES = {"32-bit": 0x014C, "64-bit": 0x8664}
IMAGE_FILE_DLL = 0x2000


def pe_machine(data):
    """(machine, characteristics) from a PE file's COFF header, or None."""
    if len(data) < 0x40 or data[:2] != b"MZ":
        return None
    pe = struct.unpack_from("<I", data, 0x3C)[0]
    if pe + 24 > len(data) or data[pe:pe + 4] != b"PE\0\0":
        return None
    machine = struct.unpack_from("<H", data, pe + 4)[0]
    characteristics = struct.unpack_from("<H", data, pe + 22)[0]
    return machine, characteristics


def check(package, source):
    sys.path.insert(0, os.path.join(source, "docs", "help"))
    import chm  # the help file's own reader

    problems = []
    base = os.path.basename(package)
    m = re.match(r"^(CorvaneqvGate-(\d+(?:\.\d+)*))\.zip$", base)
    if not m:
        return ["package name %s is not CorvaneqvGate-<version>.zip" % base]
    top, version = m.group(1), m.group(2)
    with open(os.path.join(source, "resources", "CorvaneqvGate.rc"), encoding="latin-1") as f:
        rc = re.search(r'VALUE "FileVersion", "([0-9.]+)', f.read())
    if not rc or rc.group(1) != version:
        problems.append("package version %s differs from the FileVersion %s of the DLL"
                        % (version, rc.group(1) if rc else "(none)"))

    presets = os.path.join(source, "resources", "presets", "roRazuROZ.ini")
    expected = {top + "/UserGuide.txt", top + "/example-registry.reg"}
    for bits in MACHINES:
        expected |= {"%s/%s/CorvaneqvGate.dll" % (top, bits), "%s/%s/CorvaneqvGate.chm" % (top, bits)}
        if os.path.exists(presets):
            expected.add("%s/%s/roRazuROZ.ini" % (top, bits))

    with zipfile.ZipFile(package) as z:
        names = {n for n in z.namelist() if not n.endswith("/")}
        for n in sorted(expected - names):
            problems.append("missing: " + n)
        for n in sorted(names - expected):
            problems.append("not expected in the package: " + n)
        files = {n: z.read(n) for n in names & expected}

    for bits, machine in MACHINES.items():
        dll = files.get("%s/%s/CorvaneqvGate.dll" % (top, bits))
        if dll is not None:
            header = pe_machine(dll)
            if header is None:
                problems.append("%s/CorvaneqvGate.dll is not a PE file" % bits)
            else:
                if header[0] != machine:
                    problems.append("%s/CorvaneqvGate.dll has machine type 0x%04X, expected 0x%04X"
                                    % (bits, header[0], machine))
                if not header[1] & IMAGE_FILE_DLL:
                    problems.append("%s/CorvaneqvGate.dll is not a DLL" % bits)
        help_file = files.get("%s/%s/CorvaneqvGate.chm" % (top, bits))
        if help_file is not None:
            try:
                entries = chm.read_directory(help_file)[0]
                for page in ("/index.html", "/parameters.html", "/images/editor.png", "/help.css"):
                    if page not in entries:
                        problems.append("%s/CorvaneqvGate.chm lacks %s" % (bits, page))
            except (chm.ChmError, struct.error) as e:
                problems.append("%s/CorvaneqvGate.chm: %s" % (bits, e))
        ini = files.get("%s/%s/roRazuROZ.ini" % (top, bits))
        if ini is not None:
            with open(presets, "rb") as f:
                if ini != f.read():
                    problems.append("%s/roRazuROZ.ini differs from resources/presets/roRazuROZ.ini" % bits)
            text = ini.decode("latin-1")
            if "[Plug-in]" not in text or IDENTITY.lower() not in text.lower():
                problems.append("%s/roRazuROZ.ini is not a library file of this plug-in" % bits)
    chms = [files.get("%s/%s/CorvaneqvGate.chm" % (top, bits)) for bits in MACHINES]
    if None not in chms and chms[0] != chms[1]:
        problems.append("the two folders hold different help files")

    for name, must in (("UserGuide.txt", ("CorvaneqvGate.dll", "PluginPath", "InProcServer32", "roRazuROZ.ini")),
                       ("example-registry.reg", ("PluginPath", IDENTITY.replace("SOFTWARE", "HKEY_LOCAL_MACHINE\\SOFTWARE")))):
        data = files.get(top + "/" + name)
        if data is None:
            continue
        if re.search(rb"(?<!\r)\n", data):
            problems.append("%s has lines without Windows line endings" % name)
        text = data.decode("latin-1")
        for word in must:
            if word.lower() not in text.lower():
                problems.append("%s does not mention %s" % (name, word))
    reg = files.get(top + "/example-registry.reg")
    if reg is not None and not reg.startswith(b"Windows Registry Editor Version 5.00\r\n"):
        problems.append("example-registry.reg lacks the registry editor header")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("package")
    parser.add_argument("--source", required=True)
    args = parser.parse_args()
    try:
        problems = check(args.package, args.source)
    except (OSError, zipfile.BadZipFile) as e:
        problems = [str(e)]
    for p in problems:
        print("package: " + p)
    if problems:
        return 1
    print("package: %s holds what it should" % os.path.basename(args.package))
    return 0


if __name__ == "__main__":
    sys.exit(main())
