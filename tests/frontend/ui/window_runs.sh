#!/usr/bin/env bash
# The UI in an X window of its own (Xvfb): the empty system shows the system
# chooser, whose list box has a white border and, inside, the UI background
# ef101030 over the black screen, (15, 15, 45) within 2. beastrzrb, not working, on a set of zeros
# made from its -listxml in a folder of its own, starts with the warnings box
# in red f0601010 over black, (5a, 0f, 0f) within 2; a key held until the
# box goes brings the system information box in the UI background. Last,
# the simple chooser launches doapp and Escape at its empty text ends the
# program. The screenshots stay in the test's folder.
#   window_runs.sh PROGRAM OUTPUT_DIR [ZN_SET_DIR]
set -u
vexo="$1"
out="$2"
mkdir -p "$out"
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_session.sh"

# the box over black: the colour inside (by default the UI background) and
# a white border around it
cat > check.py <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
fill = tuple(int(sys.argv[2][i:i + 2], 16) for i in (0, 2, 4)) if len(sys.argv) > 2 else (15, 15, 45)
w, h = img.size
px = img.load()
inside = [(x, y) for y in range(h) for x in range(w)
          if all(abs(a - b) <= 2 for a, b in zip(px[x, y], fill))]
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

# the id of the window of that title, once it shows (empty after a minute)
window_titled() {
  local found=
  for _ in $(seq 600); do
    found=$(xwininfo -root -tree 2>/dev/null | grep -F -- "\"$1\"" | awk '{print $1}' | head -n1)
    [ -n "$found" ] && break
    sleep 0.1
  done
  echo "$found"
}

# KEY tapped on window $id (sampled once, keystep.sh), then the screenshot
# SHOT until it shows the box (check.py's further arguments after SHOT)
held_until_box() {
  local key=$1 shot=$2
  shift 2
  tap "$key" || return 1
  for _ in $(seq 300); do
    import -window root "$shot"
    "$python" check.py "$shot" "$@" >check.txt && return 0
    sleep 0.2
  done
  return 1
}

title="VEXO: No Driver Loaded [___empty]"
"$vexo" ___empty -window -resolution0 640x480 -seconds_to_run 60 >run.txt 2>&1 &
run=$!
id=$(window_titled "$title")
if [ -z "$id" ]; then
  fail "no window: $(tail -n3 run.txt)"
else
  # the system chooser shows over it at once, its list box in the UI
  # background with a white border
  shown=no
  for _ in $(seq 300); do
    import -window root "$out/menu.png"
    if "$python" check.py "$out/menu.png" >check.txt; then shown=yes; break; fi
    sleep 0.2
  done
  [ "$shown" = yes ] || fail "no chooser box over the empty system: $(cat check.txt)"
fi
kill $run 2>/dev/null; wait $run 2>/dev/null

# beastrzrb's set: every file its listing gives, zero-filled at its size,
# but those of which no good dump is known
mkdir -p roms/beastrzrb
"$vexo" -listxml beastrzrb >beastrzrb.xml 2>/dev/null
"$python" - beastrzrb.xml roms/beastrzrb <<'PY' || fail "no set made from the listing"
import os, sys
import xml.etree.ElementTree as tree
machine = tree.parse(sys.argv[1]).getroot().find("machine[@name='beastrzrb']")
files = [rom for rom in machine.findall('rom') if rom.get('status') != 'nodump']
for rom in files:
    with open(os.path.join(sys.argv[2], rom.get('name')), 'wb') as f:
        f.truncate(int(rom.get('size')))
sys.exit(0 if files else 1)
PY
title="VEXO: Beastorizer (USA bootleg) [beastrzrb]"
# no -seconds_to_run: a timed run skips the warnings
"$vexo" beastrzrb -rompath "$work/roms" -pluginspath "$keystep_plugins" -window -resolution0 640x480 >beastrzrb.txt 2>&1 &
run=$!
id=$(window_titled "$title")
if [ -z "$id" ]; then
  fail "no beastrzrb window: $(tail -n3 beastrzrb.txt)"
else
  shown=no
  for _ in $(seq 300); do
    import -window root "$out/warnings.png"
    if "$python" check.py "$out/warnings.png" 5a0f0f >check.txt; then shown=yes; break; fi
    sleep 0.2
  done
  [ "$shown" = yes ] || fail "no red warnings box: $(cat check.txt)"
  # any key held until a frame has taken it: the system information follows
  held_until_box space "$out/information.png" || fail "no system information box after a key: $(cat check.txt)"
fi
# coh1002m on the test set (the third argument, the folder holding it): Tab
# opens the main menu, whose box (from its white top edge to its bottom
# edge) is as many line heights tall (within 2 pixels) as the 15 rows the
# headless test lists, with a quarter of the line height above and below;
# the line height is the selected first row's band. The test set's warnings
# box is answered first. Then
# Shift+F7 and K save sta/coh1002m/k.sta, F7 shows the load menu and K loads
# it without an error line.
roms="${3:-}"
if [ -n "$roms" ] && [ -f "$roms/coh1002m.zip" ]; then
  [ -n "$run" ] && { kill $run 2>/dev/null; wait $run 2>/dev/null; }
  # a menu box over the game: its white top and bottom edges over the same columns
  cat > box.py <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
w, h = img.size
px = img.load()
# the longest run of white pixels in each row, as (length, first, last)
def run(y):
    best, start = (0, 0, 0), None
    for x in range(w + 1):
        if x < w and min(px[x, y]) >= 200:
            start = x if start is None else start
        elif start is not None:
            if x - start > best[0]:
                best = (x - start, start, x - 1)
            start = None
    return best
edges = [(y, run(y)) for y in range(h)]
edges = [(y, r) for y, r in edges if r[0] >= 100]
# a menu box: a top and a bottom edge over the same columns, 30 rows apart at least
boxes = [(a, b) for a in edges for b in edges if b[0] - a[0] >= 30 and abs(a[1][1] - b[1][1]) <= 1 and abs(a[1][2] - b[1][2]) <= 1]
if not boxes:
    print('no box'); sys.exit(1)
top, bottom = boxes[0][0], max(boxes, key=lambda p: p[1][0])[1]
print('box %d-%d, %d-%d' % (top[1][1], top[0], top[1][2], bottom[0]))
PY
  cat > rows.py <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
rows = int(sys.argv[2])
w, h = img.size
px = img.load()
def white(x, y):
    return min(px[x, y]) >= 200
# the box's top and bottom edges: the first and last rows with a long white run
def runs(y):
    best, start = (0, 0, 0), None
    for x in range(w + 1):
        if x < w and white(x, y):
            start = x if start is None else start
        elif start is not None:
            if x - start > best[0]:
                best = (x - start, start, x - 1)
            start = None
    return best
edges = [(y, runs(y)) for y in range(h)]
edges = [(y, r) for y, r in edges if r[0] >= 100]
if not edges:
    print('no box edges'); sys.exit(1)
top, (length, x0, x1) = edges[0]
bottom = edges[-1][0]
# the selected first row: the highlight band just under the top edge
xm = [x for x in range(x0 + 4, x1 - 4, 3)]
def yellow(y):
    hits = sum(1 for x in xm if px[x, y][0] > 90 and px[x, y][1] > 90 and px[x, y][2] < 60)
    return hits * 2 > len(xm)
y = top + 1
while y < bottom and not yellow(y):
    y += 1
start = y
while y < bottom and yellow(y):
    y += 1
line = y - start
height = bottom - top + 1
want = rows * line + 2 * (line / 4.0)
print('box %d pixels (%d-%d), line %d pixels, %d rows want %.1f' % (height, top, bottom, line, rows, want))
sys.exit(0 if line > 0 and abs(height - want) <= 2 else 1)
PY
  "$vexo" coh1002m -rompath "$roms" -pluginspath "$keystep_plugins" -skip_gameinfo -window -resolution0 640x480 -seconds_to_run 300 >coh1002m.txt 2>&1 &
  run=$!
  id=
  for _ in $(seq 600); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F -- "[coh1002m]\"" | awk '{print $1}' | head -n1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  # a key tapped (sampled once, keystep.sh), then the screen until it shows
  # what it should, within a minute
  hold_until() {
    local keys="$1" shot="$2"; shift 2
    tap "$keys" || return 1
    for _ in $(seq 300); do
      import -window root "$out/$shot"
      "$@" >check.txt 2>&1 && return 0
      sleep 0.2
    done
    return 1
  }
  box() { "$python" box.py "$1"; }
  no_box() { ! "$python" box.py "$1"; }
  # the test set's warnings box (90, 90, 15), when it comes, waits for a key
  warned=no
  for _ in $(seq 100); do
    [ -n "$id" ] || break
    import -window root "$out/coh1002m_warnings.png"
    if "$python" check.py "$out/coh1002m_warnings.png" 5a5a0f >/dev/null; then warned=yes; break; fi
    sleep 0.1
  done
  warnings_gone() { ! "$python" check.py "$out/coh1002m_warnings.png" 5a5a0f; }
  if [ -z "$id" ]; then
    fail "no coh1002m window: $(tail -n3 coh1002m.txt)"
  elif [ "$warned" = yes ] && ! hold_until space coh1002m_warnings.png warnings_gone; then
    fail "the warnings box stayed after a key"
  elif ! hold_until Tab coh1002m_menu.png box "$out/coh1002m_menu.png"; then
    fail "no coh1002m menu box after Tab: $(cat check.txt)"
  else
    "$python" rows.py "$out/coh1002m_menu.png" 15 >rows.txt || fail "menu box height: $(cat rows.txt)"
    hold_until Tab coh1002m_game.png no_box "$out/coh1002m_game.png" || fail "the menu stayed after Tab"
    hold_until shift+F7 coh1002m_save.png box "$out/coh1002m_save.png" || fail "no save menu after Shift+F7"
    hold_until k coh1002m_saved.png test -s sta/coh1002m/k.sta || fail "K wrote no sta/coh1002m/k.sta"
    # the save's pop-up gone, F7 and then K; the load is made between two
    # time slices, and what it prints is out within a few frames
    shot_until_gone() { for _ in $(seq 300); do import -window root "$out/$1"; no_box "$out/$1" && return 0; sleep 0.2; done; return 1; }
    shot_until_gone coh1002m_saved_popup.png || fail "the save's pop-up stayed"
    errors=$(grep -c -i -E "error|could not" coh1002m.txt)
    hold_until F7 coh1002m_load.png box "$out/coh1002m_load.png" || fail "no load menu after F7"
    tap k && shot_until_gone coh1002m_loaded.png && frames 30 || fail "the load menu stayed after K"
    [ "$(grep -c -i -E "error|could not" coh1002m.txt)" = "$errors" ] || fail "an error line after loading: $(tail -n3 coh1002m.txt)"
  fi
  # The on-screen-display key (grave) shows the slider bar's box alone at the
  # bottom of the window, and takes it away again; Tab, five rows down to
  # "Slider Controls" and Enter show the slider list above the bar's box.
  if [ -n "$id" ]; then
    cat > sliders.py <<'PY'
import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert('RGB')
w, h = img.size
px = img.load()
ys = [y for y in range(h) for x in range(0, w, 2) if all(abs(a - b) <= 2 for a, b in zip(px[x, y], (15, 15, 45)))]
bottom = bool(ys) and max(ys) >= h - 20
above = [y for y in ys if y < h - 80]
print('background rows %d-%d, %d pixels above the bar' % (min(ys, default=-1), max(ys, default=-1), len(above)))
want = sys.argv[2]
if want == 'none':
    ok = not ys
elif want == 'alone':
    ok = bottom and not above
else:
    ok = bottom and bool(above)
sys.exit(0 if ok else 1)
PY
    shot() { import -window "$id" "$out/$1"; "$python" sliders.py "$out/$1" "$2"; }
    # sampled once, so that a menu row step never repeats
    tap_key() { tap "$1"; }
    hold_until grave coh1002m_osd.png shot coh1002m_osd.png alone || fail "no slider bar alone after the grave key: $(cat check.txt)"
    hold_until grave coh1002m_osd_off.png shot coh1002m_osd_off.png none || fail "the slider bar stayed after a second grave key: $(cat check.txt)"
    if hold_until Tab coh1002m_menu2.png box "$out/coh1002m_menu2.png"; then
      for _ in 1 2 3 4 5; do tap_key Down; done
      hold_until Return coh1002m_sliders.png shot coh1002m_sliders.png list || fail "no slider list over the bar after Slider Controls: $(cat check.txt)"
    else
      fail "no menu box for the slider controls: $(cat check.txt)"
    fi
  fi
fi
# The simple chooser over the empty system, on a folder holding doapp's set
# (zero-filled files at the listed sizes): doapp typed and Return held until
# doapp's window shows; after its two seconds the chooser comes back, where
# Escape ends the program with 0; and Escape held at the empty text of a
# fresh start ends it with 0. The chooser's screenshot stays.
[ -n "$run" ] && { kill $run 2>/dev/null; wait $run 2>/dev/null; }
run=
mkdir -p simple/doapp
"$vexo" -listxml doapp >doapp.xml 2>/dev/null
"$python" - doapp.xml simple/doapp <<'PY' || fail "no doapp set made from the listing"
import os, sys
import xml.etree.ElementTree as tree
machine = tree.parse(sys.argv[1]).getroot().find("machine[@name='doapp']")
files = [rom for rom in machine.findall('rom') if rom.get('status') != 'nodump'] if machine is not None else []
for rom in files:
    with open(os.path.join(sys.argv[2], rom.get('name')), 'wb') as f:
        f.truncate(int(rom.get('size')))
sys.exit(0 if files else 1)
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
# whether the program $run has ended, waiting up to a minute; its status in $status
ended_with() {
  for _ in $(seq 600); do
    if ! kill -0 $run 2>/dev/null; then wait $run; status=$?; return 0; fi
    sleep 0.1
  done
  return 1
}
# the chooser's box in the screenshot $1, within a minute
chooser_shown() {
  for _ in $(seq 300); do
    import -window root "$1"
    "$python" check.py "$1" >check.txt && return 0
    sleep 0.2
  done
  return 1
}
# Escape tapped until the program ends (the first may clear the search text)
escape_until_ended() {
  for _ in 1 2 3; do
    kill -0 $run 2>/dev/null || return 0
    tap Escape quiet
    for _ in $(seq 50); do kill -0 $run 2>/dev/null || return 0; sleep 0.1; done
  done
}
status=
"$vexo" -ui simple -rompath "$work/simple" -pluginspath "$keystep_plugins" -window -resolution0 640x480 -seconds_to_run 2 >simple.txt 2>&1 &
run=$!
id=$(window_of ___empty)
if [ -z "$id" ]; then
  fail "no window for the simple chooser: $(tail -n3 simple.txt)"
else
  chooser_shown "$out/simple_chooser_open.png" || fail "no chooser box: $(cat check.txt)"
  for key in d o a p p; do tap "$key" || break; done
  chooser_shown "$out/simple_chooser.png" || fail "no chooser box after typing: $(cat check.txt)"
  game=
  if tap Return; then
    for _ in $(seq 600); do
      game=$(xwininfo -root -tree 2>/dev/null | grep -F -- "[doapp]\"" | grep -F '"VEXO: ' | awk '{print $1}' | head -n1)
      [ -n "$game" ] && break
      sleep 0.1
    done
  fi
  [ -n "$game" ] || fail "no doapp window after Return: $(tail -n3 simple.txt)"
  # its two seconds over, the chooser comes back over the empty system
  id=
  [ -n "$game" ] && id=$(window_of ___empty)
  if [ -z "$id" ] || ! chooser_shown "$out/simple_chooser_again.png"; then
    fail "no chooser after doapp's run: $(tail -n3 simple.txt)"
  else
    escape_until_ended
    if ended_with; then
      [ "$status" = 0 ] || fail "the chooser after doapp ended with $status: $(tail -n3 simple.txt)"
    else
      fail "Escape at the chooser after doapp left the program running"
    fi
  fi
fi
kill $run 2>/dev/null; wait $run 2>/dev/null
"$vexo" -ui simple -rompath "$work/simple" -pluginspath "$keystep_plugins" -window -resolution0 640x480 -seconds_to_run 2 >simple_cancel.txt 2>&1 &
run=$!
id=$(window_of ___empty)
if [ -z "$id" ]; then
  fail "no window for the simple chooser: $(tail -n3 simple_cancel.txt)"
else
  chooser_shown "$out/simple_cancel.png" || fail "no chooser box: $(cat check.txt)"
  escape_until_ended
  if ended_with; then
    [ "$status" = 0 ] || fail "Escape at the empty text ended with $status: $(tail -n3 simple_cancel.txt)"
  else
    fail "Escape at the empty text left the program running"
  fi
fi
kill $run 2>/dev/null; wait $run 2>/dev/null

[ "$failures" -eq 0 ]
