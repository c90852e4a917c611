#!/usr/bin/env bash
# Installs Ardour 7 (Debian's ardour package) for the tests that run the
# Linux build of the plug-in in it (tests/ardour/). Idempotent: returns at
# once when it is present. Kept apart from setup.sh so that a quick run
# (GATE_SKIP_ARDOUR=1) installs nothing of it.
set -euo pipefail

PACKAGES=(ardour python3)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup-ardour: installing ${missing[*]}"
start=$(date +%s)
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
$SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
echo "setup-ardour: installed in $(($(date +%s) - start)) s"
