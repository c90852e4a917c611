#!/usr/bin/env bash
# Runs a Windows test program once per display scale, each time in a second
# private Wine prefix (beside the main one) whose LogPixels is set to that
# scale: Wine reads it when a program starts, so the main prefix, which the
# other tests share, keeps 96 dpi. The program learns the scale it should see
# from GATE_EXPECT_DPI. Usage: wine-dpi-run.sh PROGRAM.exe DPI... [-- ARGS]
source "$(dirname "$0")/wine-env.sh"
program="$1"
shift
dpis=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do dpis+=("$1"); shift; done
[ "${1:-}" = "--" ] && shift
export WINEPREFIX="$gate_build_root/wineprefix-dpi"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  echo "wine-dpi-run: creating prefix $WINEPREFIX"
  wineboot -i >/dev/null 2>&1 || true
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1 || true
fi
status=0
for dpi in "${dpis[@]}"; do
  for key in 'HKCU\Control Panel\Desktop' 'HKCC\Software\Fonts'; do
    wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f </dev/null >/dev/null 2>&1 || true
  done
  echo "wine-dpi-run: $(basename "$program") at $dpi dpi"
  out="$(mktemp "${TMPDIR:-/tmp}/wine-dpi-run.XXXXXX")"
  GATE_EXPECT_DPI="$dpi" wine "$program" "$@" >"$out" 2>&1 </dev/null
  rc=$?
  cat "$out"
  rm -f "$out"
  [ $rc -eq 0 ] || status=1
done
wineserver -k 2>/dev/null || true
exit $status
