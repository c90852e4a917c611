# Sourced by the scripts that run Windows programs: a private Wine prefix in
# the build tree (GATE_BUILD_ROOT, default build/) and a headless X server
# that we start and stop by PID.
gate_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
gate_build_root="${GATE_BUILD_ROOT:-$gate_root/build}"
case "$gate_build_root" in
  /*) ;;
  *) gate_build_root="$gate_root/$gate_build_root" ;;  # the scripts work from the source folder
esac
export WINEPREFIX="${WINEPREFIX:-$gate_build_root/wineprefix}"
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
GATE_XVFB_PID=""

gate_start_x() {
  if [ -n "${DISPLAY:-}" ] && [ -z "${GATE_FORCE_XVFB:-}" ] && xdpyinfo >/dev/null 2>&1; then return 0; fi
  local n
  for n in $(seq 90 140); do
    [ -e "/tmp/.X${n}-lock" ] && continue
    [ -e "/tmp/.X11-unix/X${n}" ] && continue
    Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    GATE_XVFB_PID=$!
    local i
    for i in $(seq 1 50); do
      [ -e "/tmp/.X11-unix/X${n}" ] && break
      sleep 0.1
    done
    if kill -0 "$GATE_XVFB_PID" 2>/dev/null; then
      export DISPLAY=":$n"
      return 0
    fi
  done
  echo "wine-env: could not start Xvfb" >&2
  return 1
}

gate_stop_x() {
  if [ -n "$GATE_XVFB_PID" ]; then
    kill "$GATE_XVFB_PID" 2>/dev/null || true
    wait "$GATE_XVFB_PID" 2>/dev/null || true
    GATE_XVFB_PID=""
  fi
}

# Creating the prefix takes about ten seconds; do it once, before any test.
gate_prepare_prefix() {
  mkdir -p "$(dirname "$WINEPREFIX")"
  if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "wine: creating prefix $WINEPREFIX"
    wineboot -i >/dev/null 2>&1 || true
    # There is no window manager on the test display: without this, Wine
    # waits about two seconds for one whenever a dialog appears.
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1 || true
  fi
  # A preset test locks a scratch folder (read-only, and immutable for root)
  # while it runs; one that was killed before unlocking leaves it locked,
  # which would keep the build folder from being deleted.
  local locked
  for locked in "$WINEPREFIX"/drive_c/users/*/Temp/qvpresets_*/plugins; do
    [ -d "$locked" ] || continue
    chattr -i "$locked" 2>/dev/null || true
    chmod u+w "$locked" 2>/dev/null || true
  done
  timeout 60 wineserver -w 2>/dev/null || true
  # Keep one wineserver and Wine's service processes alive for the whole
  # run, so tests do not each start them.
  wineserver -p 2>/dev/null || true
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
}

gate_stop_wine() {
  wineserver -k 2>/dev/null || true
}

# For a script that runs Windows programs: its own X server and the prepared
# prefix, both stopped when the script exits.
gate_wine_session() {
  GATE_FORCE_XVFB=1 gate_start_x || return 1
  trap 'gate_stop_wine; gate_stop_x' EXIT
  gate_prepare_prefix
}
