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
# box of the UI.
# Before Return, Tab takes the selection to the first command row: the
# search's first row, selected before, is marked as the row to return to at
# the same place, and the bottom box is the screenshot's before the Tab;
# a click on that row gives back that screenshot. After the picture, Escape ends
# coh1002m and the chooser comes back over the empty system with coh1002m
# selected: its selected row and bottom box are those of the screenshot
# before Return; "ui.ini" goes to the default "$HOME/.vexo", HOME being a
# folder of the test's own (xvfb_session.sh). The screenshots stay in the test's folder.
#   chooser_window_run.sh PROGRAM OUTPUT_DIR ZN_SET_DIR
set -u
vexo=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
roms=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/chooser_session.sh"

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

# The list's marked rows: the selected one (the blue of its gradient,
# (0, 98, 187), in its middle) and the one to return to (the dark
# (8, 19, 25) of its box), each as "KIND x0 y0 x1 y1" with y0 and y1 the
# line it marks (the middle row plus and minus 7), or "KIND none"; and the
# bottom box (90, 90, 15) as "info x0 y0 x1 y1".
cat > marks.py <<'PY'
import sys
from PIL import Image, ImageChops
img = Image.open(sys.argv[1]).convert('RGB')
channels = img.split()
def mask(colour, d):
    result = None
    for channel, value in zip(channels, colour):
        near = channel.point(lambda p, v=value: 255 if abs(p - v) <= d else 0)
        result = near if result is None else ImageChops.multiply(result, near)
    return result
for kind, colour, d in (('selected', (0, 98, 187), 10), ('remembered', (8, 19, 25), 3)):
    m = mask(colour, d)
    if m.histogram()[255] < 200:
        print(kind, 'none'); continue
    x0, y0, x1, y1 = m.getbbox()
    middle = (y0 + y1 - 1) // 2
    print(kind, x0, middle - 7, x1 - 1, middle + 7)
box = mask((90, 90, 15), 2).getbbox()
print('info', *((box[0], box[1], box[2] - 1, box[3] - 1) if box else ('none',)))
PY
mark() { grep "^$1 " "$2" | cut -d' ' -f2-; }
# the pixels of a box, "x0 y0 x1 y1", of the first screenshot at the same
# place in the second, or at the second box's place: pixels that differ
# past 2% in under 0.5% of the box
same_box() {  # SHOT BOX SHOT [BOX]
  local a=($2) b=(${4:-$2})
  local wa=$((a[2] - a[0] + 1)) ha=$((a[3] - a[1] + 1)) differ
  convert "$1" -crop "${wa}x${ha}+${a[0]}+${a[1]}" +repage box_a.png
  convert "$3" -crop "${wa}x${ha}+${b[0]}+${b[1]}" +repage box_b.png
  differ=$(compare -metric AE -fuzz 2% box_a.png box_b.png null: 2>&1 | cut -d' ' -f1)
  awk -v d="$differ" -v n=$((wa * ha)) 'BEGIN { exit !(d + 0 < 0.005 * n) }'
}
# the screenshot SHOT until TEST (a command taking it) passes, within a minute
shot_until() {  # SHOT TEST...
  local shot=$1
  shift
  for _ in $(seq 300); do
    import -window root "$shot" 2>/dev/null && "$@" && return 0
    sleep 0.2
  done
  return 1
}
# KEY tapped on window $id (sampled once, keystep.sh), then up to a minute for TEST
tap_until() {  # KEY SHOT TEST...
  local key=$1 shot=$2
  shift 2
  tap "$key" || return 1
  shot_until "$shot" "$@"
}
marks_of() { "$python" marks.py "$1" >"$1.marks"; }
# the command row selected below the row to return to
moved_to_commands() {
  marks_of "$1"
  local s=($(mark selected "$1.marks")) r=($(mark remembered "$1.marks"))
  [ "${#s[@]}" = 4 ] && [ "${#r[@]}" = 4 ] && [ "${s[1]}" -gt "${r[3]}" ]
}
same_as() { [ "$(compare -metric AE -fuzz 2% "$1" "$2" null: 2>&1 | cut -d' ' -f1)" = "0" ]; }
# a second screenshot a moment later the same
still() { sleep 0.3; import -window root "$1.again.png" 2>/dev/null && same_as "$1" "$1.again.png"; }
chooser_back() { "$python" chooser.py "$1" >check.txt && marks_of "$1" && [ "$(mark selected "$1.marks")" != none ]; }

"$vexo" -rompath "$roms" -pluginspath "$keystep_plugins" -window -resolution0 640x480 >run.txt 2>&1 &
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
  # the pointer away from the rows, whose colours it would change
  xdotool mousemove 0 0
  # each character tapped, then the search line shows it
  for key in c o h 1 0 0 2 m; do
    import -window root before.png
    was=$("$python" top.py before.png)
    changed() { [ "$("$python" top.py now.png)" != "$was" ]; }
    tap_until "$key" now.png changed || { fail "the search line did not take $key"; break; }
  done
  # the list of the search, once two screenshots agree
  shot_until "$out/typed.png" still "$out/typed.png" || fail "the chooser did not stand still after the search"
  # 3,000 characters at paste speed, hundreds to a frame, letters and
  # Backspace in turn, that leave the same search: the search line comes
  # back only if every one arrived, in order
  pasted=$(printf 'x\b%.0s' $(seq 1492); printf '\b\b\b\b\b\b\b\bcoh1002m')
  xdotool type --delay 0 "$pasted"
  was=$("$python" top.py "$out/typed.png")
  same_top() { [ "$("$python" top.py "$1")" = "$was" ]; }
  shot_until "$out/pasted.png" same_top "$out/pasted.png" || fail "the search line after 3,000 characters pasted is not that of coh1002m typed"
  marks_of "$out/typed.png"
  first=$(mark selected "$out/typed.png.marks")
  info=$(mark info "$out/typed.png.marks")
  if [ "$first" = none ] || [ "$info" = none ]; then
    fail "no selected row or bottom box after the search: $(cat "$out/typed.png.marks")"
  elif ! tap_until Tab "$out/tab.png" moved_to_commands "$out/tab.png"; then
    fail "Tab did not take the selection to the command rows: $(cat "$out/tab.png.marks")"
  else
    [ "$(mark remembered "$out/tab.png.marks")" = "$first" ] || \
      fail "after Tab the row to return to is at $(mark remembered "$out/tab.png.marks"), the search's first at $first"
    same_box "$out/typed.png" "$info" "$out/tab.png" || fail "after Tab the bottom box no longer describes the search's first row"
    # a click on that row selects it again (a click, unlike a key, has no
    # repeat that a slow frame could add), and the pointer goes away again
    row=($first)
    xdotool mousemove --sync $(((row[0] + row[2]) / 2)) $(((row[1] + row[3]) / 2)) click 1 mousemove --sync 0 0
    shot_until "$out/untab.png" same_as "$out/untab.png" "$out/typed.png" || fail "a click did not come back to the search's first row"
  fi
  # the audit and the start of coh1002m under the sanitizers on a loaded
  # host can take tens of seconds: the wait is bounded by time, not by tries
  game=
  if tap Return; then
    deadline=$((SECONDS + 180))
    while [ "$SECONDS" -lt "$deadline" ]; do
      game=$(xwininfo -root -tree 2>/dev/null | grep -F -- "[coh1002m]\"" | grep -F '"VEXO: ' | awk '{print $1}' | head -n1)
      [ -n "$game" ] && break
      sleep 0.1
    done
  fi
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
        tap space
      fi
      sleep 0.2
    done
    [ "$seen" = yes ] || fail "no BIOS picture after the launch: $(cat check.txt)"
    # Escape ends coh1002m; the chooser comes back with it selected
    tap Escape
    id=$(window_of ___empty)
    if [ -z "$id" ]; then
      fail "no chooser window after Escape: $(tail -n3 run.txt)"
    elif ! shot_until "$out/back.png" chooser_back "$out/back.png"; then
      fail "no chooser with a selected row after Escape: $(cat check.txt "$out/back.png.marks" 2>/dev/null)"
    else
      back=$(mark selected "$out/back.png.marks")
      same_box "$out/typed.png" "$first" "$out/back.png" "$back" || fail "the selected row after Escape at $back is not coh1002m's row at $first"
      same_box "$out/typed.png" "$info" "$out/back.png" || fail "the bottom box after Escape does not describe coh1002m"
      grep -q "^last_used_machine  *coh1002m$" "$HOME/.vexo/ui.ini" 2>/dev/null || fail "no last_used_machine coh1002m in \$HOME/.vexo/ui.ini"
    fi
  fi
fi

[ "$failures" -eq 0 ]
