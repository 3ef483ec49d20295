#!/usr/bin/env bash
# The DAT view in an X window of its own (Xvfb): coh1002m on the ZN test set
# with a plugin folder whose boot.lua answers the data plugin's three calls
# with two kinds. Once the yellow warnings box ef606010, (90, 90, 15) over
# black, has gone with a key, Tab opens the main menu, its background
# (15, 15, 45) seen, eight downs reach External DAT View and Return opens it
# (each key held until a frame has sampled it): the screenshot shows the
# green title box ef106010, (16, 96, 16) within 3 where it lies over the
# dark screen, and the selected tab's white highlight in the left half of
# the tab row; Right moves the highlight to the right half. The screenshots
# stay in the test's folder.
#   dat_window_run.sh PROGRAM OUTPUT_DIR ZN_SET_DIR
set -u
vexo="$1"
out="$2"
roms="$3"
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_session.sh"

mkdir -p plugins
cat > plugins/boot.lua <<'LUA'
local kinds = { 'History', 'Mameinfo' }
local texts = { 'A history of the board\nsecond line of the text', '#j2\nLabel\tValue' }
emu.register_callback(function (entry) return kinds end, 'data_list')
emu.register_callback(function (i) return 'rev ' .. i end, 'data_version')
emu.register_callback(function (i) return texts[i + 1] end, 'data')
LUA
cat "$keystep_plugins/boot.lua" >>plugins/boot.lua

# the green title box, and on which side of the tab row below it the white
# highlight of the selected tab lies: prints left or right
cat > tabs.py <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
w, h = img.size
px = img.load()
green = [(x, y) for y in range(h) for x in range(w) if all(abs(a - b) <= 3 for a, b in zip(px[x, y], (16, 96, 16)))]
if len(green) < 500:
    print('green pixels: %d' % len(green)); sys.exit(1)
# the box is translucent: only its part over the dark screen matches, but
# the view is centred on the window
top = min(y for _, y in green)
bottom = max(y for x, y in green if y < top + 40)
mid = w // 2
white = {'left': 0, 'right': 0}
for y in range(bottom + 2, bottom + 40):
    for x in range(w):
        if min(px[x, y]) >= 250:
            white['left' if x < mid else 'right'] += 1
side = max(white, key=white.get)
if white[side] < 20:
    print('no tab highlight: %s' % white); sys.exit(1)
print(side)
PY

# the id of the window of that title, once it shows (empty after a minute)
window_titled() {
  local found=
  for _ in $(seq 600); do
    found=$(xwininfo -root -tree 2>/dev/null | grep -F -- "$1" | awk '{print $1}' | head -n1)
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}

# whether the screenshot SHOT comes to hold at least COUNT pixels of colour
# R G B (within 3) in the next ten seconds
cat > colour.py <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
want = tuple(int(v) for v in sys.argv[2:5])
count = sum(1 for p in img.getdata() if all(abs(a - b) <= 3 for a, b in zip(p, want)))
sys.exit(0 if count >= int(sys.argv[5]) else 1)
PY
shown() {
  local shot=$1
  shift
  for _ in $(seq 50); do
    import -window root "$shot"
    "$python" colour.py "$shot" "$@" && return 0
  done
  return 1
}

# a key pressed for one of the program's input samples, so that a menu row
# step never repeats
press() { tap "$1"; }
step() { tap "$1"; }

"$vexo" coh1002m -rompath "$roms" -pluginspath "$work/plugins" -window -resolution0 1024x768 -skip_gameinfo -sound none \
  -cfg_directory "$work/cfg" -nvram_directory "$work/nvram" >run.txt 2>&1 &
run=$!
id=$(window_titled "[coh1002m]")
if [ -z "$id" ]; then
  fail "no window: $(tail -n3 run.txt)"
else
  xdotool mousemove 1020 760 2>/dev/null
  # the warnings box about the test set's checksums goes with a key once it
  # shows; then Tab until the main menu shows
  shown "$out/warnings.png" 90 90 15 500 || fail "no warnings box"
  press Return
  for _ in $(seq 10); do
    press Tab
    shown "$out/menu.png" 15 15 45 5000 && break
  done
  for _ in 1 2 3 4 5 6 7 8; do step Down; done
  press Return
  shown "$out/datview.png" 16 96 16 500 || fail "no DAT view"
  import -window root "$out/datview.png"
  side=$("$python" tabs.py "$out/datview.png")
  [ "$side" = left ] || fail "first tab: $side"
  step Right
  for _ in $(seq 50); do
    import -window root "$out/datview_right.png"
    side=$("$python" tabs.py "$out/datview_right.png")
    [ "$side" = right ] && break
  done
  [ "$side" = right ] || fail "after Right: $side"
fi
kill $run 2>/dev/null; wait $run 2>/dev/null

exit $((failures != 0))
