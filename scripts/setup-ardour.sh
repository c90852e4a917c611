#!/usr/bin/env bash
# Installs Ardour 7 (Debian's ardour package) for the tests that run the
# Linux build of the plug-in in it (tests/ardour/). Idempotent: returns at
# once when it is present. Kept apart from setup.sh so that a quick run
# (GATE_SKIP_ARDOUR=1) installs nothing of it.
set -euo pipefail

PACKAGES=(ardour python3)

source "$(dirname "$0")/packages.sh"
gate_install_packages setup-ardour "${PACKAGES[@]}"
