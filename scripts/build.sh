#!/usr/bin/env bash
# Configures and builds the three builds: native (Linux), win32 (the product)
# and win64, each in build/<name>. Usage: scripts/build.sh [native|win32|win64 ...]
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
source "$here/scripts/configure.sh"
builds=("$@")
[ ${#builds[@]} -gt 0 ] || builds=(native win32 win64)
jobs="$(nproc 2>/dev/null || echo 2)"
extra=()
[ -n "${GATE_CMAKE_ARGS:-}" ] && read -r -a extra <<<"$GATE_CMAKE_ARGS"

for b in "${builds[@]}"; do
  case "$b" in
    native) tc=() ;;
    win32) tc=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-win32.cmake") ;;
    win64) tc=(-DCMAKE_TOOLCHAIN_FILE="$here/cmake/toolchain-win64.cmake") ;;
    *) echo "build: unknown build '$b'" >&2; exit 2 ;;
  esac
  dir="${GATE_BUILD_ROOT:-$here/build}/$b"
  gate_configure "$here" "$dir" -DCMAKE_BUILD_TYPE=Release "${tc[@]}" "${extra[@]}" ||
    { echo "build: configuring $b failed" >&2; exit 1; }
  echo "build: $b"
  set +e
  cmake --build "$dir" -j "$jobs" 2>&1 | grep -v -E '^\[ *[0-9]+%\]'
  rc=${PIPESTATUS[0]}
  set -e
  [ "$rc" -eq 0 ] || { echo "build: $b failed" >&2; exit 1; }
done
