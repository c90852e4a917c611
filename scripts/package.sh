#!/usr/bin/env bash
# Builds the user package from the two Windows builds:
#   dist/CorvaneqvGate-<version>/32-bit/   CorvaneqvGate.dll (32-bit), help, starter presets
#   dist/CorvaneqvGate-<version>/64-bit/   CorvaneqvGate.dll (64-bit), help, starter presets
#   dist/CorvaneqvGate-<version>/UserGuide.txt, example-registry.reg
#   dist/CorvaneqvGate-<version>.zip       the same folder, zipped
# then checks what the package holds. Each folder holds everything its DLL needs,
# since the plug-in looks for its help and preset library beside itself.
# The packaged DLLs are stripped of symbols and their exports checked again.
# Usage: scripts/package.sh [--no-build] [--no-strip] [--build-root DIR] [--out DIR]
#   --no-build    do not build missing Windows outputs; exit 77 (skipped) instead
#   --no-strip    package the DLLs exactly as built (no strip, no export check)
#   --build-root  where the win32 and win64 builds are (default $GATE_BUILD_ROOT or build)
#   --out         where the package goes (default dist)
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
root="${GATE_BUILD_ROOT:-$here/build}"
out="$here/dist"
build=1
strip=1
while [ $# -gt 0 ]; do
  case "$1" in
    --no-build) build=0 ;;
    --no-strip) strip=0 ;;
    --build-root) root="$2"; shift ;;
    --out) out="$2"; shift ;;
    *) echo "package: unknown argument '$1'" >&2; exit 2 ;;
  esac
  shift
done
python="$(command -v python3 || command -v python || true)"
[ -n "$python" ] || { echo "package: python3 is needed to zip and check the package" >&2; exit 1; }

version="$(sed -n 's/.*VALUE "FileVersion", "\([0-9][0-9.]*\).*/\1/p' "$here/resources/CorvaneqvGate.rc" | head -n 1)"
[ -n "$version" ] || { echo "package: no FileVersion in resources/CorvaneqvGate.rc" >&2; exit 1; }

dll32="$root/win32/bin/CorvaneqvGate.dll"
dll64="$root/win64/bin/CorvaneqvGate.dll"
chm="$root/win32/bin/CorvaneqvGate.chm"
[ -f "$chm" ] || chm="$root/win64/bin/CorvaneqvGate.chm"
if [ ! -f "$dll32" ] || [ ! -f "$dll64" ] || [ ! -f "$chm" ]; then
  if [ "$build" -eq 0 ]; then
    echo "package: the win32 and win64 builds are not in $root (run scripts/build.sh win32 win64)"
    exit 77
  fi
  GATE_BUILD_ROOT="$root" "$here/scripts/build.sh" win32 win64
  chm="$root/win32/bin/CorvaneqvGate.chm"
fi
for f in "$dll32" "$dll64" "$chm"; do
  [ -f "$f" ] || { echo "package: $f is missing after the build" >&2; exit 1; }
done
presets="$here/resources/presets/roRazuROZ.ini"

name="CorvaneqvGate-$version"
stage="$out/$name"
rm -rf "$stage" "$out/$name.zip"
mkdir -p "$stage/32-bit" "$stage/64-bit"
cp "$dll32" "$stage/32-bit/CorvaneqvGate.dll"
cp "$dll64" "$stage/64-bit/CorvaneqvGate.dll"
if [ "$strip" -eq 1 ]; then
  for pair in "32-bit i686 i386" "64-bit x86_64 x86-64"; do
    set -- $pair
    tool="${2}-w64-mingw32"
    if command -v "$tool-strip" >/dev/null 2>&1; then
      "$tool-strip" "$stage/$1/CorvaneqvGate.dll"
    fi
    if command -v "$tool-objdump" >/dev/null 2>&1; then
      bash "$here/scripts/check-dll.sh" "$stage/$1/CorvaneqvGate.dll" "$tool-objdump" "$3" >/dev/null
    fi
  done
fi
for bits in 32-bit 64-bit; do
  cp "$chm" "$stage/$bits/CorvaneqvGate.chm"
  if [ -f "$presets" ]; then cp "$presets" "$stage/$bits/roRazuROZ.ini"; fi
done
# Text files with Windows line endings, so that every editor shows them right.
crlf() { sed -e 's/\r$//' -e 's/$/\r/' "$1" >"$2"; }
crlf "$here/docs/user-guide.txt" "$stage/UserGuide.txt"
crlf "$here/docs/example-registry.reg" "$stage/example-registry.reg"

"$python" - "$out" "$name" <<'PY'
import os, sys, zipfile
out, name = sys.argv[1], sys.argv[2]
with zipfile.ZipFile(os.path.join(out, name + ".zip"), "w", zipfile.ZIP_DEFLATED) as z:
    for folder, dirs, files in os.walk(os.path.join(out, name)):
        dirs.sort()
        for f in sorted(files):
            path = os.path.join(folder, f)
            z.write(path, os.path.relpath(path, out))
PY

"$python" "$here/tests/package/check_package.py" "$out/$name.zip" --source "$here"
echo "package: $out/$name.zip"
