#!/usr/bin/env bash
# The UI in an X window of its own (Xvfb): the configure key held over the
# empty system until a frame has sampled it opens the main menu, whose box
# has a white border and, inside, the UI background ef101030 over the black
# screen, (15, 15, 45) within 2. The screenshots stay in the test's folder.
#   window_runs.sh PROGRAM OUTPUT_DIR
set -u
vexo="$1"
out="$2"
mkdir -p "$out"
work=$(mktemp -d)
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $run 2>/dev/null; wait $run 2>/dev/null; kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
run=
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# the Debian interpreter, which has python3-pil
python=/usr/bin/python3
[ -x "$python" ] || python=python3

# the box over black: the colour inside and a white border around it
cat > check.py <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
w, h = img.size
px = img.load()
inside = [(x, y) for y in range(h) for x in range(w)
          if all(abs(a - b) <= 2 for a, b in zip(px[x, y], (15, 15, 45)))]
if len(inside) < 200:
    print('inside pixels: %d' % len(inside)); sys.exit(1)
x0 = min(x for x, _ in inside); x1 = max(x for x, _ in inside)
y0 = min(y for _, y in inside); y1 = max(y for _, y in inside)
ym = (y0 + y1) // 2; xm = (x0 + x1) // 2
def white(x, y):
    return any(min(px[x + d, y]) >= 200 for d in range(-3, 4) if 0 <= x + d < w)
def white_v(x, y):
    return any(min(px[x, y + d]) >= 200 for d in range(-3, 4) if 0 <= y + d < h)
edges = [white(max(x0 - 1, 0), ym), white(min(x1 + 1, w - 1), ym), white_v(xm, max(y0 - 1, 0)), white_v(xm, min(y1 + 1, h - 1))]
if not all(edges):
    print('border (left, right, top, bottom): %s around %d,%d-%d,%d' % (edges, x0, y0, x1, y1)); sys.exit(1)
PY

title="VEXO: No Driver Loaded [___empty]"
"$vexo" ___empty -window -resolution0 640x480 -seconds_to_run 60 >run.txt 2>&1 &
run=$!
id=
for _ in $(seq 600); do
  id=$(xwininfo -root -tree 2>/dev/null | grep -F -- "\"$title\"" | awk '{print $1}' | head -n1)
  [ -n "$id" ] && break
  sleep 0.1
done
if [ -z "$id" ]; then
  fail "no window: $(tail -n3 run.txt)"
else
  # before: the screen is black, no box
  import -window root "$out/before.png"
  "$python" check.py "$out/before.png" >/dev/null && fail "a box before the key"
  # Tab held until a frame has taken it and the menu shows
  shown=no
  for _ in $(seq 300); do
    xdotool windowfocus --sync "$id" keydown Tab 2>/dev/null
    import -window root "$out/menu.png"
    if "$python" check.py "$out/menu.png" >check.txt; then shown=yes; break; fi
  done
  xdotool keyup Tab 2>/dev/null
  [ "$shown" = yes ] || fail "no menu box after Tab: $(cat check.txt)"
fi
[ "$failures" -eq 0 ]
