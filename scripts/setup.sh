#!/usr/bin/env bash
# Installs every toolchain and runtime the project needs from Debian's
# packages. Idempotent: returns at once when everything is present.
set -euo pipefail

PACKAGES=(
  cmake make g++ python3 python3-pil zip
  googletest libgtest-dev zlib1g-dev
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix
  binutils-mingw-w64-i686 binutils-mingw-w64-x86-64
  wine wine32:i386 wine64 xvfb xauth
  fonts-liberation fonts-dejavu-core
  fp-utils
)

source "$(dirname "$0")/packages.sh"
gate_install_packages setup "${PACKAGES[@]}"
