#!/usr/bin/env bash
# The editor's pictures in docs/images/: editor.png (100 %), editor-150.png
# and editor-200.png, each taken with `gatehost editor --still` (the same
# picture on every run: the audio of each meter tick is processed before the
# tick, so nothing depends on timing) through the 32-bit plug-in.
#   editor-screenshots.sh BIN_DIR OUT_DIR    take them into OUT_DIR and compare
#                                            them with docs/images/, byte for byte
#   editor-screenshots.sh BIN_DIR --update   take them into docs/images/
# Needs a display and the Wine prefix (scripts/test.sh starts both).
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
bin="$1"
out="$2"
images="$gate_root/docs/images"
update=""
if [ "$out" = "--update" ]; then update=1; out="$images"; fi
mkdir -p "$out"
# A gate at work on drum hits, the fourth one clipping, 1.9 s in.
settings=(--set Threshold=-360 --set Depth=-401 --set Lowcut=75 --set Highcut=301 --set PunchMode=2
  --set PunchLevel=80 --set Attack=10 --set Release=405 --set Lookahead=100)
status=0
for size in 100 150 200; do
  name="editor-$size.png"
  [ "$size" = 100 ] && name="editor.png"
  shot="$out/$name"
  [ -n "$update" ] || rm -f "$shot"
  wine "$bin/gatehost.exe" editor --plugin "$(winepath -w "$bin/CorvaneqvGate.dll")" --dpi-aware \
    --editor-size "$size" --still --signal bursts --after 1900 "${settings[@]}" \
    --screenshot "$(winepath -w "$shot")" </dev/null >/dev/null 2>&1
  if [ ! -f "$shot" ]; then
    echo "editor-screenshots: no picture at $size %"
    status=1
  elif [ -z "$update" ] && ! cmp -s "$shot" "$images/$name"; then
    echo "editor-screenshots: $shot differs from docs/images/$name"
    status=1
  else
    echo "editor-screenshots: $name at $size %"
  fi
done
[ $status -eq 0 ] || [ -n "$update" ] ||
  echo "editor-screenshots: if the change is meant, run scripts/editor-screenshots.sh $bin --update and commit"
exit $status
