#!/usr/bin/env bash
# The system chooser's command chords and its search under fast typing, in an
# X window of its own (Xvfb). With the unfiltered list's third row (aerofgts)
# selected, Alt+F makes it a favourite ("favorites.ini" in the UI folder names
# it, and no other system), Alt+D and Alt+E (which opens the export menu,
# closed again with Escape) do their commands: none of them types its letter,
# so the search line in the top box stays empty. Then "0123456789abcdefghij"
# is typed one key per frame in lockstep, which gives the reference search
# line; Escape clears it, and the same text typed by xdotool at 1, 3 and 5 ms
# a key, as fast as the server takes it whatever the frame rate, gives the
# same line every time. Custom UI Settings, opened from the chooser's
# options, is drawn over the chooser. The screenshots stay in the test's
# folder.
#   chord_window_run.sh PROGRAM OUTPUT_DIR ZN_SET_DIR
set -u
vexo=$(realpath "$1")
mkdir -p "$2"
out=$(realpath "$2")
roms=$(realpath -m "$3")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/chooser_session.sh"

# the window's picture, and the top box of the chooser in it, where the
# search line is (the menus a chord opens are drawn below it)
shot() {  # OUT
  local geometry
  geometry=$(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}')
  import -window root -crop "$geometry" +repage "$1" 2>/dev/null && convert "$1" -crop 640x44+0+0 +repage "$1.top.png"
}
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" = "0" ]; }
# the window's picture once two a moment apart agree and it shows the
# chooser's many colours (not a window still being laid out), within a minute
settled() {  # OUT
  for _ in $(seq 200); do
    shot "$1" && sleep 0.3 && shot "$1.again.png" && same "$1" "$1.again.png" && \
      [ "$(identify -format '%k' "$1")" -gt 50 ] && return 0
  done
  return 1
}
# the top box once it is that of the reference screenshot, within a minute
top_until() {  # OUT REFERENCE
  for _ in $(seq 300); do
    shot "$1" && same "$1.top.png" "$2.top.png" && return 0
    sleep 0.2
  done
  return 1
}

"$vexo" -rompath "$roms" -pluginspath "$keystep_plugins" -window -resolution0 640x480 >run.txt 2>&1 &
run=$!
id=$(window_of ___empty)
[ -n "$id" ] || { fail "no window: $(tail -n3 run.txt)"; exit 1; }
# the pointer away from the rows, whose colours it would change
xdotool mousemove 0 0
# the first row selected, once the chooser is up and stands still
settled "$out/chooser.png" || fail "the chooser did not stand still"
tap Down && tap Down || fail "the selection did not move to the third row"
settled "$out/selected.png" || fail "the chooser did not stand still after Down"

favourites=ui/favorites.ini
tap alt+f || fail "Alt+F was not seen"
for _ in $(seq 300); do grep -qx aerofgts "$favourites" 2>/dev/null && break; sleep 0.2; done
grep -qx aerofgts "$favourites" 2>/dev/null || fail "Alt+F did not add aerofgts to $favourites: $(cat "$favourites" 2>/dev/null)"
grep -q '^sf' "$favourites" 2>/dev/null && fail "Alt+F added a system the search \"f\" selects: $(cat "$favourites")"
frames 2
shot "$out/alt_f.png"
same "$out/alt_f.png.top.png" "$out/selected.png.top.png" || fail "Alt+F changed the search line"
tap alt+d || fail "Alt+D was not seen"
frames 2
shot "$out/alt_d.png"
same "$out/alt_d.png.top.png" "$out/selected.png.top.png" || fail "Alt+D changed the search line"
tap alt+e || fail "Alt+E was not seen"
frames 2
shot "$out/alt_e.png"
convert "$out/alt_e.png" -crop 640x300+0+100 +repage export.png
convert "$out/alt_d.png" -crop 640x300+0+100 +repage before_export.png
same export.png before_export.png && fail "Alt+E did not open the export menu"
# the chooser is shaded behind the menu: its search line is read once
# Escape has closed it
tap Escape
top_until "$out/export_closed.png" "$out/selected.png" || fail "Alt+E changed the search line"

text=0123456789abcdefghij
for ((i = 0; i < ${#text}; ++i)); do
  tap "${text:i:1}" || { fail "the lockstep typing lost ${text:i:1}"; break; }
done
settled "$out/typed.png" || fail "the chooser did not stand still after the search"
same "$out/typed.png.top.png" "$out/selected.png.top.png" && fail "the search line did not change with the typing"
for pace in 1 3 5; do
  tap Escape
  top_until "$out/cleared_$pace.png" "$out/selected.png" || { fail "Escape did not clear the search before the $pace ms typing"; continue; }
  xdotool type --delay "$pace" "$text"
  top_until "$out/typed_$pace.png" "$out/typed.png" || fail "typed at $pace ms a key, the search line is not the one typed in lockstep"
done

# Custom UI Settings, from the options of the first command row, is drawn
# over the chooser: the toolbar's strip (16, 66, 115) still shows, shaded
tap Escape
top_until "$out/cleared.png" "$out/selected.png" || fail "Escape did not clear the search"
tap Tab && tap Return && frames 2 && tap Down && tap Return || fail "the keys to Custom UI Settings were not seen"
frames 2
strip() { "$python" -c 'import sys
from PIL import Image
img = Image.open(sys.argv[1]).convert("RGB")
px = img.load()
w, h = img.size
def strip(p):
    r, g, b = p
    return b >= 50 and b - r >= 40 and g >= 25 and abs(g / b - 66 / 115) < 0.08
sys.exit(0 if sum(1 for y in range(0, h // 2) for x in range(w) if strip(px[x, y])) >= 200 else 1)' "$1"; }
found=no
for _ in $(seq 100); do
  shot "$out/custom_ui.png" && strip "$out/custom_ui.png" && { found=yes; break; }
  sleep 0.2
done
[ "$found" = yes ] || fail "Custom UI Settings is not drawn over the chooser"

[ "$failures" -eq 0 ]
