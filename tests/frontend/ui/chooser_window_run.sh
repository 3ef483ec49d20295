#!/usr/bin/env bash
# The system chooser in an X window of its own (Xvfb): the program alone on
# the ZN test set's folder shows the chooser over the empty system, its green
# top box of the UI background (15, 15, 45) above the toolbar's strip
# (16, 66, 115), and three boxes below it: the filter panel at the left and
# the list in the middle in the UI background, the right panel over a box
# of its own, (16, 19, 52). "coh1002m"
# is typed and Return pressed, each key held until a frame has taken it (the
# top box's search line changes, the window's title names coh1002m; the X
# server's own key repeat is off); once its information and warnings boxes
# have gone with a key, the screenshot shows the test BIOS's picture and no
# box of the UI. The screenshots
# stay in the test's folder.
#   chooser_window_run.sh PROGRAM OUTPUT_DIR ZN_SET_DIR
set -u
vexo=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
roms=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
if [ ! -f "$roms/coh1002m.zip" ]; then
  echo "no coh1002m.zip in $roms: nothing to run"
  exit 0
fi
work=$(mktemp -d)
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

. "$here/xvfb_session.sh"

# the chooser's parts: prints what it found, exits 0 when it is all there
cat > chooser.py <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
w, h = img.size
px = img.load()
def near(p, c, d):
    return all(abs(a - b) <= d for a, b in zip(p, c))
toolbar = [(x, y) for y in range(0, h // 2) for x in range(0, w, 2) if near(px[x, y], (16, 66, 115), 3)]
top = min((y for _, y in toolbar), default=0)
background = [(x, y) for y in range(0, h, 2) for x in range(0, w, 2) if near(px[x, y], (15, 15, 45), 2)]
above = sum(1 for _, y in background if y < top)
below = [(x, y) for x, y in background if y > top]
left = sum(1 for x, _ in below if x < w * 0.3)
middle = sum(1 for x, _ in below if w * 0.35 < x < w * 0.6)
# the right panel's box is drawn over a box of its own: a little lighter
right = sum(1 for y in range(top + 1, h, 2) for x in range(int(w * 0.65), w, 2) if near(px[x, y], (16, 19, 52), 2))
print('toolbar %d from row %d, top box %d, background left %d middle %d right %d' % (len(toolbar), top, above, left, middle, right))
sys.exit(0 if len(toolbar) >= 200 and min(above, left, middle, right) >= 100 else 1)
PY
# a hash of the screenshot's top third, where the search line is
cat > top.py <<'PY'
import sys, hashlib
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
w, h = img.size
print(hashlib.sha1(img.crop((0, 0, w, h // 3)).tobytes()).hexdigest())
PY
# the test BIOS's picture: many lit pixels, and no box of the UI (the
# chooser's toolbar, the UI background of a box, the warnings' yellow)
cat > picture.py <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
w, h = img.size
px = img.load()
def count(c, d):
    return sum(1 for y in range(0, h, 2) for x in range(0, w, 2) if all(abs(a - b) <= d for a, b in zip(px[x, y], c)))
lit = sum(1 for y in range(0, h, 2) for x in range(0, w, 2) if max(px[x, y]) > 40)
boxes = count((16, 66, 115), 3) + count((15, 15, 45), 2) + count((90, 90, 15), 2)
print('lit %d, boxes %d' % (lit, boxes))
sys.exit(0 if lit >= 500 and boxes < 100 else 1)
PY

# the window whose title ends in [NAME] (empty after a minute)
window_of() {
  local found=
  for _ in $(seq 600); do
    found=$(xwininfo -root -tree 2>/dev/null | grep -F -- "[$1]\"" | grep -F '"VEXO: ' | awk '{print $1}' | head -n1)
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}

"$vexo" -rompath "$roms" -window -resolution0 640x480 >run.txt 2>&1 &
run=$!
id=$(window_of ___empty)
if [ -z "$id" ]; then
  fail "no window: $(tail -n3 run.txt)"
else
  shown=no
  for _ in $(seq 300); do
    import -window root "$out/chooser.png"
    if "$python" chooser.py "$out/chooser.png" >check.txt; then shown=yes; break; fi
    sleep 0.2
  done
  [ "$shown" = yes ] || fail "no chooser: $(cat check.txt)"
  # each character held until the search line shows it
  for key in c o h 1 0 0 2 m; do
    import -window root before.png
    was=$("$python" top.py before.png)
    taken=no
    for _ in $(seq 100); do
      xdotool windowfocus --sync "$id" keydown "$key" 2>/dev/null
      import -window root now.png
      if [ "$("$python" top.py now.png)" != "$was" ]; then taken=yes; break; fi
    done
    xdotool keyup "$key" 2>/dev/null
    sleep 0.15
    [ "$taken" = yes ] || { fail "the search line did not take $key"; break; }
  done
  import -window root "$out/typed.png"
  # the audit and the start of coh1002m under the sanitizers on a loaded
  # host can take tens of seconds: the wait is bounded by time, not by tries
  game=
  deadline=$((SECONDS + 180))
  while [ "$SECONDS" -lt "$deadline" ]; do
    xdotool windowfocus --sync "$id" keydown Return 2>/dev/null
    game=$(xwininfo -root -tree 2>/dev/null | grep -F -- "[coh1002m]\"" | grep -F '"VEXO: ' | awk '{print $1}' | head -n1)
    [ -n "$game" ] && break
    sleep 0.1
  done
  xdotool keyup Return 2>/dev/null
  if [ -z "$game" ]; then
    fail "no coh1002m window after Return: $(tail -n3 run.txt)"
  else
    id=$game
    seen=no
    for _ in $(seq 300); do
      import -window root "$out/coh1002m.png"
      if "$python" picture.py "$out/coh1002m.png" >check.txt; then seen=yes; break; fi
      # the information and warnings boxes wait for a key
      if grep -q "boxes [1-9][0-9][0-9]" check.txt; then
        xdotool windowfocus --sync "$id" keydown space 2>/dev/null
        sleep 0.15
        xdotool keyup space 2>/dev/null
      fi
      sleep 0.2
    done
    [ "$seen" = yes ] || fail "no BIOS picture after the launch: $(cat check.txt)"
  fi
fi

[ "$failures" -eq 0 ]
