#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's private prefix (ctest's
# emulator for the Windows builds).
source "$(dirname "$0")/wine-env.sh"
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-run: no DISPLAY; run tests through scripts/test.sh" >&2
fi
exec wine "$@"
