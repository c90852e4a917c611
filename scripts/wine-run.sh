#!/usr/bin/env bash
# Runs a Windows program under Wine with the project's private prefix (ctest's
# emulator for the Windows builds). The program's output goes through a file:
# Wine's service processes started on the way inherit the program's output
# handles and live on, and a pipe they hold would keep ctest waiting forever.
source "$(dirname "$0")/wine-env.sh"
if [ -z "${DISPLAY:-}" ]; then
  echo "wine-run: no DISPLAY; run tests through scripts/test.sh" >&2
fi
out="$(mktemp "${TMPDIR:-/tmp}/wine-run.XXXXXX")"
wine "$@" >"$out" 2>&1 </dev/null
rc=$?
cat "$out"
rm -f "$out"
exit $rc
