#!/usr/bin/env bash
# The UI colour settings in an X window of their own (Xvfb): over the empty
# system the chooser's "Configure Options" (Tab from the list), then
# "Customize UI", "Colors", "Background", "Choose from palette" and "Red",
# each key pressed for exactly one of the program's input samples (in
# lockstep with its frames, however slow they are). The colour editor's swatch
# turns red; back in "UI Colors Settings" the preview's body is red, right of
# a menu box still in the UI background (15, 15, 45), and what turned red was
# all that left that background; once that menu is closed, the UI
# customisation menu's box is red. A second run saves the configuration from
# "Configure Options" and the main INI it writes holds every line that
# -createconfig writes with the same options. The screenshots stay in the
# test's folder.
#   colour_window_run.sh PROGRAM OUTPUT_DIR ROM_DIR
set -u
vexo=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
roms=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/window_session.sh"
# the pointer away from the window, where hovering selects nothing
xdotool mousemove 1020 764 2>/dev/null

# the window's red and UI background pixels: their counts and the red's
# extent, then the check the stage asks for (exit 0 when it holds)
cat > colours.py <<'PY'
import sys
from PIL import Image
x0, y0, w, h = (int(v) for v in sys.argv[2:6])
stage = sys.argv[6]
# the UI background counted before the colour was chosen, when given
before = int(sys.argv[7]) if len(sys.argv) > 7 and sys.argv[7] else None
img = Image.open(sys.argv[1]).convert('RGB').crop((x0, y0, x0 + w, y0 + h))
# a key's menu is not drawn yet while the window still shows the last stage's
if len(sys.argv) > 8:
    last = Image.open(sys.argv[8]).convert('RGB').crop((x0, y0, x0 + w, y0 + h))
    if last.tobytes() == img.tobytes():
        print('unchanged since the last stage')
        sys.exit(1)
px = img.load()
def near(p, c, d):
    return all(abs(a - b) <= d for a, b in zip(p, c))
red = [(x, y) for y in range(0, h, 2) for x in range(0, w, 2) if near(px[x, y], (255, 0, 0), 2)]
background = [(x, y) for y in range(0, h, 2) for x in range(0, w, 2) if near(px[x, y], (15, 15, 45), 2)]
left = min((x for x, _ in red), default=-1)
right = max((x for x, _ in red), default=-1)
print('red %d from x %d to %d, background %d' % (len(red), left, right, len(background)))
if stage == 'none':
    # the menus before the choice: nothing red
    ok = len(red) < 20 and len(background) >= 1000
elif stage == 'palette':
    # the palette: its red among the ten swatches, little of it
    ok = 20 <= len(red) < 500 and len(background) >= 1000
elif stage in ('swatch', 'preview'):
    if stage == 'swatch':
        # the editor: the swatch below its menu box
        ok = len(red) >= 100 and sum(1 for _, y in red if y > h // 2) >= len(red) * 0.9
    else:
        # the preview's body right of the menu box
        ok = len(red) >= 300 and left > w // 2 and sum(1 for x, _ in background if x < left) >= 1000
    # what turned red was drawn in the UI background before, and the rest
    # of it, the menu box among it, is as it was
    ok = ok and before is not None and abs(before - len(background) - len(red)) <= len(red) * 0.15
else:
    # the customisation menu's box across the middle, no UI background left
    ok = len(red) >= 1000 and left < w // 2 < right and len(background) < 100
sys.exit(0 if ok else 1)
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

# KEY pressed for one of the program's input samples
press() { tap "$1"; }

# KEY pressed COUNT times
press_times() {
  local i
  for i in $(seq "$1"); do press "$2" || return 1; done
}

# the screenshot NAME once colours.py's STAGE holds and the window no longer
# shows the last stage's picture (or after half a minute); the UI background
# it counted is left in $background. A menu's stage differs from the last
# one as soon as its cursor moves, before the key that opens the next menu
# has been drawn, and what a menu counts is the base of later stages' checks:
# the program first draws three frames in lockstep, so that the shot is of
# the menu the keys led to.
last_shot=
wait_for() {
  local seen=no
  frames 3
  for _ in $(seq 60); do
    import -window root "$out/$1.png"
    if "$python" colours.py "$out/$1.png" $geometry "$2" "${3:-}" $last_shot >check.txt; then seen=yes; break; fi
    sleep 0.2
  done
  echo "$1: $(cat check.txt)"
  background=$(sed -n 's/.*background \([0-9]*\).*/\1/p' check.txt)
  last_shot="$out/$1.png"
  [ "$seen" = yes ] || fail "$1: $(cat check.txt)"
  [ "$seen" = yes ]
}

# the chooser over the empty system in its window, $run and $id
run_args=(-rompath "$roms" -pluginspath "$keystep_plugins" -window -resolution0 640x480)
start_chooser() {
  "$vexo" "${run_args[@]}" >run.txt 2>&1 &
  run=$!
  id=$(window_of ___empty)
}

start_chooser
if [ -z "$id" ]; then
  fail "no window: $(tail -n3 run.txt)"
else
  info=$(xwininfo -id "$id")
  geometry="$(echo "$info" | awk '/Absolute upper-left X/ {print $4}') $(echo "$info" | awk '/Absolute upper-left Y/ {print $4}')"
  geometry="$geometry $(echo "$info" | awk '/Width:/ {print $2}') $(echo "$info" | awk '/Height:/ {print $2}')"
  # the chooser's list box in the UI background
  wait_for chooser none &&
  # Tab from the list selects "Configure Options", Return opens it; its
  # "Filter" row first, then "Customize UI", whose "Colors" is the second row
  press Tab && press Return && wait_for options none &&
  press Down && press Return && wait_for custom none &&
  press Down && press Return && wait_for colours none && listed=$background &&
  # "Background" is the colour menu's eighth row
  press_times 7 Down &&
  press Return && wait_for editor none && edited=$background &&
  # "Choose from palette" after the four components; "Red" the fifth colour
  press_times 4 Down && press Return && wait_for palette palette &&
  press_times 4 Down && press Return &&
  wait_for swatch swatch "$edited" &&
  press Escape && wait_for preview preview "$listed" &&
  press Escape && wait_for customised customised
fi

# A second run saves the main INI from "Configure Options" (the row above its
# last): it holds every option -createconfig writes, with the run's values.
kill "$run" 2>/dev/null
wait "$run" 2>/dev/null
start_chooser
if [ -z "$id" ]; then
  fail "no second window: $(tail -n3 run.txt)"
else
  # the first run's ui.ini made the background red, as the customised stage has it
  last_shot=
  wait_for chooser_again customised && press Tab && press Return && press End && press Up && press Return
  # the first folder of the INI path, here the fresh home's
  saved=$HOME/.vexo/vexo.ini
  for _ in $(seq 100); do [ -s "$saved" ] && break; sleep 0.1; done
  mkdir created && (cd created && "$vexo" "${run_args[@]}" -createconfig >/dev/null 2>&1)
  if [ ! -s "$saved" ]; then
    fail "Save Configuration wrote no $saved: $(tail -n3 run.txt)"
  else
    missing=$(grep -v '^#' created/vexo.ini | grep -v '^$' | grep -vxF -f "$saved")
    [ -z "$missing" ] || fail "Save Configuration lost $(echo "$missing" | wc -l) lines of -createconfig's, among them: $(echo "$missing" | head -n5 | tr '\n' '|')"
  fi
fi

[ "$failures" -eq 0 ]
