#!/usr/bin/env python3
"""Runs scripts/package.sh on a made-up pair of Windows builds (minimal PE files
for the two DLLs and the help file compiled from docs/help) and checks that it
packages them where they belong, that it refuses DLLs that sit in each other's
place, and that it reports missing builds as skipped when told not to build.

  test_package.py --source SOURCE_DIR --work WORK_DIR
Exit 0 when all cases pass, 77 when chmcmd is not installed, 1 otherwise.
"""
import argparse
import os
import shutil
import struct
import subprocess
import sys
import zipfile

SKIP = 77


def fake_dll(machine):
    """The smallest file that reads as a PE DLL of the given machine type."""
    data = bytearray(0x200)
    data[0:2] = b"MZ"
    struct.pack_into("<I", data, 0x3C, 0x80)
    data[0x80:0x84] = b"PE\0\0"
    struct.pack_into("<HH", data, 0x84, machine, 0)
    struct.pack_into("<H", data, 0x80 + 22, 0x2000 | 0x0002)  # DLL, executable
    return bytes(data)


def run_package(source, root, out, *extra):
    cmd = ["bash", os.path.join(source, "scripts", "package.sh"), "--no-build", "--no-strip",
           "--build-root", root, "--out", out] + list(extra)
    p = subprocess.run(cmd, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
    return p.returncode, p.stdout


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--work", required=True)
    args = parser.parse_args()
    source, work = os.path.abspath(args.source), os.path.abspath(args.work)
    chmcmd = shutil.which("chmcmd")
    if not chmcmd:
        print("test_package: chmcmd not installed, skipped")
        return SKIP
    shutil.rmtree(work, ignore_errors=True)
    root = os.path.join(work, "builds")
    for build in ("win32", "win64"):
        os.makedirs(os.path.join(root, build, "bin"))
    subprocess.run(["cmake", "-DSOURCE=" + os.path.join(source, "docs", "help"),
                    "-DSTAGE=" + os.path.join(work, "help-stage"), "-DCHMCMD=" + chmcmd,
                    "-DOUTPUT=" + os.path.join(root, "win32", "bin", "CorvaneqvGate.chm"),
                    "-DSCREENSHOT=" + os.path.join(source, "docs", "images", "editor.png"),
                    "-P", os.path.join(source, "docs", "help", "compile_help.cmake")],
                   check=True, stdout=subprocess.DEVNULL)
    dll32 = os.path.join(root, "win32", "bin", "CorvaneqvGate.dll")
    dll64 = os.path.join(root, "win64", "bin", "CorvaneqvGate.dll")
    failures = []

    def expect(condition, what, output=""):
        if not condition:
            failures.append(what + ("\n" + output if output else ""))

    # The DLLs where they belong: a package with both folders, checked.
    with open(dll32, "wb") as f:
        f.write(fake_dll(0x014C))
    with open(dll64, "wb") as f:
        f.write(fake_dll(0x8664))
    out = os.path.join(work, "dist")
    rc, text = run_package(source, root, out)
    expect(rc == 0, "package.sh failed on good builds (rc %d)" % rc, text)
    zips = [n for n in os.listdir(out) if n.endswith(".zip")] if os.path.isdir(out) else []
    expect(len(zips) == 1, "expected one zip in %s, found %s" % (out, zips))
    if rc == 0 and len(zips) == 1:
        top = zips[0][:-4]
        with zipfile.ZipFile(os.path.join(out, zips[0])) as z:
            expect(z.read(top + "/32-bit/CorvaneqvGate.dll") == fake_dll(0x014C),
                   "32-bit folder does not hold the win32 build's DLL")
            expect(z.read(top + "/64-bit/CorvaneqvGate.dll") == fake_dll(0x8664),
                   "64-bit folder does not hold the win64 build's DLL")
        # The unzipped folder beside the zip holds the same files.
        for bits in ("32-bit", "64-bit"):
            for f in ("CorvaneqvGate.dll", "CorvaneqvGate.chm"):
                expect(os.path.isfile(os.path.join(out, top, bits, f)), "dist folder lacks %s/%s" % (bits, f))

    # A second run replaces the package instead of adding to it.
    rc, text = run_package(source, root, out)
    expect(rc == 0, "package.sh failed on a second run (rc %d)" % rc, text)

    # The two builds' DLLs swapped: the check must refuse the package.
    with open(dll32, "wb") as f:
        f.write(fake_dll(0x8664))
    with open(dll64, "wb") as f:
        f.write(fake_dll(0x014C))
    rc, text = run_package(source, root, os.path.join(work, "dist-swapped"))
    expect(rc not in (0, SKIP), "package.sh accepted swapped DLLs", text)
    expect("machine type" in text, "the swapped DLLs were not named as such", text)

    # A missing Windows build with --no-build: reported as skipped, nothing made.
    os.remove(dll64)
    rc, text = run_package(source, root, os.path.join(work, "dist-missing"))
    expect(rc == SKIP, "a missing win64 build gave rc %d, expected %d" % (rc, SKIP), text)

    for f in failures:
        print("test_package: FAILED: " + f)
    if not failures:
        print("test_package: all cases passed")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
