#!/usr/bin/env bash
# The graphics viewer in an X window of its own (Xvfb): coh1002m on the ZN
# test set, its warnings box answered, then F4. The viewer opens on the GPU's
# palette, 16 x 16 cells of pens 0 to 255; in the screenshot each pen's
# colour (xBGR 555, five bits widened to eight) is found within 2 per channel
# as a patch of its own, and the patches lie in the pens' grid order. The
# screenshots stay in the test's folder.
#   gfx_window_run.sh PROGRAM OUTPUT_DIR ROM_DIR
set -u
vexo=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
roms=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_session.sh"

# exit 0 when the picture holds at least COUNT pixels within 3 of R G B
cat > colour.py <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
want = tuple(int(v) for v in sys.argv[2:5])
count = int(sys.argv[5])
seen = sum(1 for p in img.getdata() if all(abs(a - b) <= 3 for a, b in zip(p, want)))
sys.exit(0 if seen >= count else 1)
PY

# the pens 1 to 255 (pen 0 is black like the frame around the window): the
# centre of each one's pixels, then the grid order of the centres
cat > palette.py <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
w, h = img.size
px = img.load()
widen = lambda c: (c << 3) | (c >> 2)
wanted = {}
for n in range(1, 256):
    wanted[n] = (widen(n & 31), widen((n >> 5) & 31), widen((n >> 10) & 31))
# the pixels of each colour, on a grid of every second pixel
found = {n: [] for n in wanted}
lookup = {}
for n, c in wanted.items():
    for dr in (-2, -1, 0, 1, 2):
        for dg in (-2, -1, 0, 1, 2):
            for db in (-2, -1, 0, 1, 2):
                lookup.setdefault((c[0] + dr, c[1] + dg, c[2] + db), []).append(n)
for y in range(0, h, 2):
    for x in range(0, w, 2):
        for n in lookup.get(px[x, y], ()):
            found[n].append((x, y))
missing = [n for n, points in found.items() if len(points) < 20]
if missing:
    print('pens without a cell: %d, first %X' % (len(missing), missing[0]))
    sys.exit(1)
centre = {n: (sum(x for x, _ in p) / len(p), sum(y for _, y in p) / len(p)) for n, p in found.items()}
bad = 0
for n in range(2, 256):
    if n % 16 and centre[n][0] <= centre[n - 1][0]:
        bad += 1
    if n >= 16 and n - 16 >= 1 and centre[n][1] <= centre[n - 16][1]:
        bad += 1
print('255 pens found, %d out of grid order' % bad)
sys.exit(0 if bad == 0 else 1)
PY

window_titled() {
  local found=
  for _ in $(seq 600); do
    found=$(xwininfo -root -tree 2>/dev/null | grep -F -- "$1" | awk '{print $1}' | head -n1)
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}

shown() {
  local shot=$1
  shift
  for _ in $(seq 50); do
    import -window root "$shot"
    "$python" "$@" && return 0
  done
  return 1
}

# a key pressed for one of the program's input samples
press() { tap "$1"; }

"$vexo" coh1002m -rompath "$roms" -pluginspath "$keystep_plugins" -window -resolution0 640x480 -skip_gameinfo -sound none \
  -cfg_directory "$work/cfg" -nvram_directory "$work/nvram" >run.txt 2>&1 &
run=$!
id=$(window_titled "[coh1002m]")
if [ -z "$id" ]; then
  fail "no window: $(tail -n3 run.txt)"
else
  xdotool mousemove 1020 760 2>/dev/null
  # the warnings box about the test set's checksums goes with a key
  shown "$out/warnings.png" colour.py "$out/warnings.png" 90 90 15 500 || fail "no warnings box"
  press Return
  press F4
  shown "$out/palette.png" palette.py "$out/palette.png" >check.txt || fail "no palette grid: $(cat check.txt)"
  echo "palette: $(cat check.txt)"
fi

[ "$failures" -eq 0 ]
