#!/usr/bin/env bash
# The main job: builds everything, then loads the 32-bit plug-in in our host
# under Wine and shows what a host sees.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
"$here/scripts/setup.sh" || exit 1
"$here/scripts/build.sh" native win32 win64 || exit 1
source "$here/scripts/wine-env.sh"
GATE_FORCE_XVFB=1 gate_start_x || exit 1
trap 'gate_stop_wine; gate_stop_x' EXIT
gate_prepare_prefix
cd "${GATE_BUILD_ROOT:-$here/build}/win32/bin"
wine gatehost.exe info --plugin CorvaneqvGate.dll
