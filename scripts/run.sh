#!/usr/bin/env bash
# The main job: builds everything, synthesises the demo clip and renders it
# through the 32-bit plug-in in our host under Wine, as a host would, then
# draws both waveforms on one scale. Leaves build/demo/input.wav, output.wav
# and waveforms.png, prints the render summary, and finally packs dist/.
# Usage: scripts/run.sh [--update-docs]
#   --update-docs  also copy the picture to docs/images/demo-waveforms.png,
#                  the one the README shows
set -uo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
cd "$here"
update_docs=""
for arg in "$@"; do
  case "$arg" in
    --update-docs) update_docs=1 ;;
    *) echo "usage: scripts/run.sh [--update-docs]" >&2; exit 2 ;;
  esac
done
"$here/scripts/setup.sh" || exit 1
"$here/scripts/build.sh" native win32 win64 || exit 1
source "$here/scripts/wine-env.sh"
gate_wine_session || exit 1

root="${GATE_BUILD_ROOT:-$here/build}"
bin="$root/win32/bin"
demo="$root/demo"
mkdir -p "$demo"
cd "$demo" || exit 1
rm -f input.wav output.wav waveforms.png
plugin="$(winepath -w "$bin/CorvaneqvGate.dll" 2>/dev/null)"

# Settings for the clip: the sidechain's lowcut at 100 Hz keeps the hum from
# holding the gate open; the threshold sits between the noise floor and the
# quietest syllables; 2 ms of lookahead keeps the drum attacks; the closed
# level is -40 dB; a gentle tuned punch at 100 Hz gives the kick a push.
settings=(
  --set Lowcut=71 --set Threshold=-240 --set Attack=5 --set Hold=40 --set Release=100
  --set Depth=-400 --set PunchMode=2 --set PunchLevel=30 --set PunchTune=100 --set Lookahead=20
)
echo "run: synthesising the demo clip"
wine "$bin/gatehost.exe" demo input.wav </dev/null || { echo "run: demo clip failed" >&2; exit 1; }
echo "run: rendering through the 32-bit plug-in under Wine"
wine "$bin/gatehost.exe" render input.wav output.wav --plugin "$plugin" --block 512 "${settings[@]}" </dev/null ||
  { echo "run: render failed" >&2; exit 1; }

python=/usr/bin/python3
[ -x "$python" ] || python=python3
"$python" "$here/scripts/plot_waveforms.py" input.wav output.wav waveforms.png \
  --title "threshold -24 dB, lowcut 100 Hz, depth -40 dB" || { echo "run: plot failed" >&2; exit 1; }
echo "run: $demo/input.wav, $demo/output.wav, $demo/waveforms.png"
if [ -n "$update_docs" ]; then
  mkdir -p "$here/docs/images"
  cp waveforms.png "$here/docs/images/demo-waveforms.png" || { echo "run: copying the picture failed" >&2; exit 1; }
  echo "run: updated docs/images/demo-waveforms.png"
fi

echo "run: packaging"
"$here/scripts/package.sh" --no-build || { echo "run: packaging failed" >&2; exit 1; }
