#!/usr/bin/env bash
# The ZN test BIOS's scene through bgfx and its "default" chain while the
# screen brightness changes under the slider display: started at 1.01, set
# back to its default 1.000 (Enter on the slider), up to its top 2.000
# (Alt+Right) and back again. Each picture is compared with the soft
# renderer's run at that brightness, pixel by pixel above the slider line.
# Every key used sets a value outright, so a key the UI repeats while it is
# held changes nothing more; the slider is reached with one wheel step,
# which the UI takes from its event queue.
set -u
vexo="$1"
bgfx_folder="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/zn_on_x.sh"
# held keys stay one press: the server sends no repeats of its own
"$python" -c 'from Xlib import X, display; d = display.Display(); d.change_keyboard_control(auto_repeat_mode=X.AutoRepeatModeOff); d.sync()' || \
  fail "could not switch the server's key repeat off"

# the run's window, once it has its size; its geometry on standard output
window=
geometry() {
  for _ in $(seq 600); do
    window=$(xwininfo -root -tree 2>/dev/null | grep -F '[coh1002m]"' | awk '{print $1}' | head -n1)
    if [ -n "$window" ]; then
      g=$(xwininfo -id "$window" 2>/dev/null | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}')
      case "$g" in 640x480+*) echo "$g"; return 0 ;; esac
    fi
    sleep 0.1
  done
  return 1
}
# the window's picture above the slider line
grab() { import -window root -crop "$(geometry)" +repage "$1.full.png" 2>/dev/null && convert "$1.full.png" -crop 640x400+0+0 +repage "$1"; }
# the picture once two grabs a second apart agree and it has at least that
# many colours: the scene has thousands, the boot screens before it a few
# (all white at brightness 2.000)
settled() {  # OUT MIN-COLOURS
  local last=none
  for _ in $(seq 120); do
    grab "$1.new.png" || { sleep 0.5; continue; }
    if [ "$last" != none ] && [ "$(compare -metric AE "$1.new.png" "$last" null: 2>&1)" = "0" ] && \
       [ "$(identify -format '%k' "$1.new.png" 2>/dev/null)" -ge "$2" ]; then
      mv "$1.new.png" "$1"; return 0
    fi
    mv "$1.new.png" "$1.last.png"; last="$1.last.png"
    sleep 1
  done
  return 1
}
# the brown of the test scene's background
pixel() { convert "$1" -format '%[pixel:p{310,340}]' info: 2>/dev/null; }
# the slider line at the bottom of the window
line() { import -window root -crop "$(geometry)" +repage line.full.png 2>/dev/null && convert line.full.png -crop 640x40+0+440 +repage "$1"; }

start() {  # VIDEO BRIGHTNESS: a run of its own folder, so that no saved setting reaches the next
  local args="-video $1"
  [ "$1" = bgfx ] && args="-video bgfx -bgfx_path $bgfx_folder -bgfx_screen_chains default"
  mkdir -p "run_$1_$2"
  # shellcheck disable=SC2086
  (cd "run_$1_$2" && exec "$vexo" coh1002m -rompath ../set -window -resolution0 640x480 -nofilter $args -brightness "$2" -seconds_to_run 240 >../"run_$1_$2.txt" 2>&1) &
  run=$!
}
stop() { kill $run 2>/dev/null; wait $run 2>/dev/null; run=; }

colours() { if [ "$1" = 2.0 ]; then echo 1; else echo 1000; fi; }
for b in 1.01 1.0 2.0; do
  start soft $b
  settled "soft_$b.png" "$(colours $b)" || fail "the soft run at $b never stood still: $(tail -n3 "run_soft_$b.txt")"
  stop
done

# holds the keys until the picture's pixel is the soft run's at that
# brightness (or, with "other", until it changes), then lets them go
hold_until() {  # KEYS BRIGHTNESS|other
  local want was
  want=$(pixel "soft_$2.png" 2>/dev/null)
  grab was.png; was=$(pixel was.png)
  xdotool keydown "$1"
  for _ in $(seq 150); do
    if grab now.png; then
      [ "$2" = other ] && [ "$(pixel now.png)" != "$was" ] && break
      [ "$2" != other ] && [ "$(pixel now.png)" = "$want" ] && break
    fi
    sleep 0.1
  done
  xdotool keyup "$1"
}
# the settled picture against the soft run's: the same pixels at the
# default, where no table is applied; within a level where the GPU
# applies one
same_as_soft() {  # BRIGHTNESS TAG
  if ! settled "bgfx_$2.png" "$(colours "$1")"; then
    fail "the bgfx picture $2 never stood still"
    return
  fi
  local drawn want fuzz=0 differ
  drawn=$(pixel "bgfx_$2.png"); want=$(pixel "soft_$1.png")
  [ "$1" = 1.0 ] || fuzz=0.5%
  differ=$(compare -metric AE -fuzz $fuzz "bgfx_$2.png" "soft_$1.png" null: 2>&1 | cut -d' ' -f1)
  echo "bgfx $2: background $drawn, soft at $1: $want; $differ of 256000 pixels differ past $fuzz"
  [ "$1" = 1.0 ] && [ "$drawn" != "$want" ] && fail "bgfx $2 shows $drawn where the soft renderer at $1 shows $want"
  [ "$differ" = "0" ] || fail "bgfx $2 differs from the soft renderer at $1 in $differ pixels"
}

start bgfx 1.01
if geometry >/dev/null; then
  same_as_soft 1.01 start
  timeout 10 xdotool windowfocus --sync "$window" >/dev/null 2>&1
  # the slider display: Master Volume first, then the two speakers' mixer
  # volumes, then Screen Brightness, three rows on, a wheel step away
  line before.png
  xdotool keydown grave
  for _ in $(seq 150); do line now.png && [ "$(compare -metric AE now.png before.png null: 2>&1)" != "0" ] && break; sleep 0.1; done
  xdotool keyup grave
  line volume.png
  xdotool mousemove --window "$window" 320 240 click 5
  for _ in $(seq 150); do line now.png && [ "$(compare -metric AE now.png volume.png null: 2>&1)" != "0" ] && break; sleep 0.1; done
  # the pointer off the window again, where no arrow is drawn for it
  xdotool mousemove 1020 760
  hold_until Return 1.0
  same_as_soft 1.0 default
  hold_until alt+Right other
  same_as_soft 2.0 top
  hold_until Return 1.0
  same_as_soft 1.0 back
else
  fail "no window for the bgfx run: $(tail -n5 run_bgfx_1.01.txt)"
fi
stop

[ "$failures" -eq 0 ] || exit 1
echo "all bgfx brightness runs passed"
