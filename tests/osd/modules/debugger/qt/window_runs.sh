#!/usr/bin/env bash
# The Qt debugger in real windows on an Xvfb of its own: coh1002m on the ZN
# test set with -debug -debugger qt. The window titled "Debug: " shows, and
# the screenshot's pixels inside its rectangle differ from those of a run
# without -debug; F5 in it resumes the machine, and the emulated screen's
# part above the debugger window then changes as frames are drawn. The
# screenshots stay in the test's folder.
#   window_runs.sh PROGRAM OUTPUT_DIR ZN_SET_DIR
set -u
vexo="$1"
out="$2"
roms="$3"
mkdir -p "$out"
ui=$(cd "$(dirname "$0")/../../../../frontend/ui" && pwd)
work=$(mktemp -d)
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
[ -f "$roms/coh1002m.zip" ] || { echo "FAIL: no ZN test set in $roms"; exit 1; }

. "$ui/xvfb_session.sh"
unset QT_QPA_PLATFORM

# the id of the first window whose name holds the text (empty after a minute)
window_named() {
  local found=
  for _ in $(seq 600); do
    found=$(xdotool search --name "$1" 2>/dev/null | head -n1)
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}

# how many pixels of the screenshot inside the rectangle X Y W H differ from
# the other screenshot, or have colour R G B (within 3) when no other is given
cat > pixels.py <<'PY'
import sys
from PIL import Image
a = Image.open(sys.argv[1]).convert('RGB')
x, y, w, h = (int(v) for v in sys.argv[2:6])
box = (x, y, x + w, y + h)
pa = list(a.crop(box).getdata())
if len(sys.argv) == 7:
    pb = list(Image.open(sys.argv[6]).convert('RGB').crop(box).getdata())
    print(sum(1 for p, q in zip(pa, pb) if p != q))
else:
    want = tuple(int(v) for v in sys.argv[6:9])
    print(sum(1 for p in pa if all(abs(c - d) <= 3 for c, d in zip(p, want))))
PY

start() {
  "$vexo" coh1002m -rompath "$roms" -window -resolution0 640x480 -skip_gameinfo -sound none \
    -cfg_directory "$work/cfg" -nvram_directory "$work/nvram" "$@" >>run.txt 2>&1 &
  run=$!
}

# a frame without the debugger
start
screen=$(window_named "[coh1002m]")
[ -n "$screen" ] || fail "no screen window: $(tail -n3 run.txt)"
sleep_until_drawn() {
  for _ in $(seq 100); do
    import -window root "$1"
    [ "$("$python" pixels.py "$1" 0 0 1024 768 90 90 15)" -ge 500 ] && return 0
  done
  return 1
}
sleep_until_drawn "$out/plain.png" || fail "the run without -debug draws no warnings box"
kill $run 2>/dev/null; wait $run 2>/dev/null; run=

start -debug -debugger qt
id=$(window_named "Debug: ")
if [ -z "$id" ]; then
  fail "no debugger window: $(tail -n3 run.txt)"
else
  eval "$(xdotool getwindowgeometry --shell "$id")"
  for _ in $(seq 50); do
    import -window root "$out/debug.png"
    changed=$("$python" pixels.py "$out/debug.png" "$X" "$Y" "$WIDTH" "$HEIGHT" "$out/plain.png")
    [ "$changed" -ge 1000 ] && break
    sleep 0.1
  done
  [ "$changed" -ge 1000 ] || fail "the debugger window changes $changed pixels"
  # the emulated screen's rows above the debugger window
  debug_y=$Y
  screen=$(window_named "[coh1002m]")
  eval "$(xdotool getwindowgeometry --shell "$screen")"
  rows=$((debug_y - Y))
  [ "$rows" -gt 50 ] || rows=$HEIGHT
  import -window root "$out/stopped.png"
  xdotool windowfocus --sync "$id" key F5 2>/dev/null
  moved=0
  for _ in $(seq 100); do
    import -window root "$out/resumed.png"
    moved=$("$python" pixels.py "$out/resumed.png" "$X" "$Y" "$WIDTH" "$rows" "$out/stopped.png")
    [ "$moved" -ge 500 ] && break
    sleep 0.1
  done
  [ "$moved" -ge 500 ] || fail "F5 did not resume the machine: $moved pixels of the screen changed"
fi
kill $run 2>/dev/null; wait $run 2>/dev/null

exit $((failures != 0))
