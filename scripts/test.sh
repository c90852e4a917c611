#!/usr/bin/env bash
# Runs every test: installs what is missing, builds native, win32 and win64,
# starts a headless X server and a private Wine prefix, then runs ctest in
# each build. Extra arguments go to every ctest (for example -R slider).
# GATE_SKIP_ARDOUR=1 leaves out the Ardour tests and Ardour's install.
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
"$here/scripts/setup.sh" || exit 1
# Ardour 7, for the tests that run the Linux build in a real DAW (ctest
# label ardour, in the native build). GATE_SKIP_ARDOUR=1 leaves them out,
# and the install with them, for a quick run.
if [ -z "${GATE_SKIP_ARDOUR:-}" ]; then
  "$here/scripts/setup-ardour.sh" || exit 1
fi
"$here/scripts/build.sh" native win32 win64 || exit 1

source "$here/scripts/wine-env.sh"
gate_wine_session || exit 1

jobs="$(nproc 2>/dev/null || echo 2)"
status=0
for b in native win32 win64; do
  echo "test: $b"
  (cd "${GATE_BUILD_ROOT:-$here/build}/$b" && ctest --output-on-failure -j "$jobs" --timeout 900 "$@") || status=1
done
# The audio path under ThreadSanitizer: everything instrumented, only the
# threads test run (a few seconds once built). GATE_SKIP_TSAN=1 leaves it out.
if [ -z "${GATE_SKIP_TSAN:-}" ]; then
  echo "test: native-tsan"
  tsan="${GATE_BUILD_ROOT:-$here/build}/native-tsan"
  source "$here/scripts/configure.sh"
  if gate_configure "$here" "$tsan" -DCMAKE_BUILD_TYPE=Release -DGATE_SANITIZE_THREAD=ON &&
    cmake --build "$tsan" -j "$jobs" --target native_tests >/dev/null; then
    TSAN_OPTIONS="halt_on_error=1 exitcode=66" "$tsan/bin/native_tests" --gtest_filter='GateThreads.*' --gtest_brief=1 ||
      status=1
  else
    echo "test: native-tsan build failed"
    status=1
  fi
fi
if [ $status -eq 0 ]; then echo "test: all passed"; else echo "test: FAILED"; fi
exit $status
