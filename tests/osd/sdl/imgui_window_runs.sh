#!/usr/bin/env bash
# The ImGui debugger in the bgfx window on an X server of its own (Xvfb,
# Mesa's software GL): the ZN test set stopped in the debugger shows the
# console window over the emulated screen, so an ffmpeg grab of the window
# differs inside the console's rectangle from a grab of the same system run
# without the debugger. Typed into the window as fast as xdotool types,
# "step" and then "print 2" run as two commands: the console shows ">step",
# then ">print 2" and "2" (the command line is empty again after a command
# that resumed the CPU, and no key is lost to a press shorter than a frame).
# Before that, at the first stop, the mouse opens and closes the console's
# "Debug" menu. The debugger's grabs are kept in the artefact folder (the third argument).
set -u
unset GTEST_SHARD_INDEX GTEST_TOTAL_SHARDS GTEST_SHARD_STATUS_FILE
vexo="$1"
bgfx_folder="$2"
artefacts="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/zn_on_x.sh"

# the window's client area as ffmpeg's size and offset, once it is 640 x 480
window_geometry() {
  local id geometry
  for _ in $(seq 600); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F -- '[coh1002m]"' | awk '{print $1}' | head -n1)
    if [ -n "$id" ]; then
      geometry=$(xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h " " x "," y}')
      case "$geometry" in 640x480\ *) echo "$geometry"; return 0 ;; esac
    fi
    sleep 0.1
  done
  return 1
}

# one frame of the window's area
grab() {  # OUT GEOMETRY
  local size=${2% *} offset=${2#* }
  ffmpeg -loglevel error -y -f x11grab -video_size "$size" -i "$DISPLAY+$offset" -frames:v 1 "$1" </dev/null
}

# the console window's rectangle inside the 640 x 480 window: ImGui puts a
# window without a position at (60, 60); the console is 680 wide
console="580x420+60+60"

# Grabs until two grabs in a row agree inside the console's rectangle and
# the condition on the crop's mean brightness holds.
grab_settled() {  # OUT GEOMETRY CONDITION
  local last=none mean
  for _ in $(seq 120); do
    grab "$1.new.png" "$2" || { sleep 0.5; continue; }
    convert "$1.new.png" -crop "$console" +repage "$1.crop.png" 2>/dev/null || { sleep 0.5; continue; }
    mean=$(identify -format '%[fx:mean]' "$1.crop.png" 2>/dev/null)
    if [ "$last" != none ] && [ "$(compare -metric AE "$1.crop.png" "$last" null: 2>&1)" = "0" ] && \
       awk -v m="$mean" "BEGIN { exit !($3) }"; then
      mv "$1.new.png" "$1"; return 0
    fi
    mv "$1.crop.png" "$1.last.png"; last="$1.last.png"
    sleep 1
  done
  return 1
}

# The program's Lua (imgui_console.lua, from a boot.lua) writes what the
# typing waits on into this file: passes stopped in a row, the PC, whether
# the program has polled the left Shift key down and up, and the console's
# lines.
status="$work/console.txt"
mkdir -p plugins
printf 'dofile("%s")\n' "$here/imgui_console.lua" >plugins/boot.lua
export VEXO_IMGUI_CONSOLE="$status"

# until the shell condition holds, a minute at most, while the run lasts
wait_until() {
  for _ in $(seq 600); do
    eval "$1" && return 0
    kill -0 "$run" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
status_has() { grep -qxF -- "$1" "$status" 2>/dev/null; }

# A stalled program polls seldom: a line goes in pieces of at most six
# characters (three events each, the Shift press the seventh event), each
# followed by Shift pressed and let go, which the program reports once its
# poll has taken everything typed before it.
type_line() {  # TEXT
  local text="$1" piece edges
  while :; do
    piece=${text:0:6}
    text=${text:6}
    [ -z "$text" ] && break
    xdotool type --delay 1 "$piece" 2>/dev/null
    edges=$(sed -n 's/^shift //p' "$status")
    xdotool keydown Shift_L 2>/dev/null
    wait_until "status_has \"shift $((edges + 1))\""
    local held=$?
    xdotool keyup Shift_L 2>/dev/null
    [ $held -eq 0 ] && wait_until "status_has \"shift $((edges + 2))\"" || return 1
  done
  xdotool type --delay 1 "$piece" 2>/dev/null
  xdotool key Return 2>/dev/null
}

type_commands() {  # GEOMETRY
  local id pc
  id=$(xdotool search --name '\[coh1002m\]' 2>/dev/null | head -n1)
  [ -n "$id" ] || { fail "no window to type into"; return; }
  # Shift held until the program polls it down: from then on the window has
  # the keyboard, and what is typed reaches the debugger
  xdotool windowfocus --sync "$id" keydown Shift_L 2>/dev/null
  wait_until 'status_has "shift 1" && status_has "stopped 3"'
  local held=$?
  xdotool keyup Shift_L 2>/dev/null
  [ $held -eq 0 ] || { fail "the program never polled the keyboard: $(head -n3 "$status" 2>/dev/null)"; return; }
  wait_until 'status_has "shift 2"' || { fail "Shift stayed down"; return; }
  pc=$(grep '^pc ' "$status")
  type_line "step" || { fail "the program never polled the keyboard in \"step\": $(cat "$status")"; return; }
  # stopped again at the next instruction
  wait_until 'status_has ">step" && status_has "stopped 3" && ! status_has "$pc"' || { fail "no step: $(cat "$status")"; return; }
  type_line "print 2" || { fail "the program never polled the keyboard in \"print 2\": $(cat "$status")"; return; }
  wait_until '[ "$(grep -A1 -xF ">print 2" "$status" | sed -n 2p)" = 2 ]' || fail "no \"2\" after \">print 2\": $(cat "$status")"
  grep -qF "unknown command" "$status" && fail "a command line ran together: $(cat "$status")"
  grab typed.png "$1" && mkdir -p "$artefacts" && cp typed.png "$artefacts/imgui_debugger_typed.png"
}

# At the first stop, before the machine has run: a click on "Debug" in the
# console's menu bar opens its menu (its items over the views below the bar,
# where a grab differs from the one before past 10% in a thousand pixels or
# more), and a second click closes it again.
menu="250x230+64+100"
menu_differs() {  # GRAB GRAB
  local differ
  differ=$(compare -metric AE -fuzz 10% \( "$1" -crop "$menu" +repage \) \( "$2" -crop "$menu" +repage \) null: 2>&1 | cut -d' ' -f1)
  awk -v d="$differ" 'BEGIN { exit !(d + 0 >= 1000) }'
}
click_menu() {  # GEOMETRY
  local id opened=no closed=no
  id=$(xdotool search --name '\[coh1002m\]' 2>/dev/null | head -n1)
  [ -n "$id" ] || { fail "no window to click into"; return; }
  wait_until 'status_has "stopped 3"' || { fail "the debugger did not stop: $(head -n3 "$status" 2>/dev/null)"; return; }
  grab menu_closed.png "$1"
  xdotool mousemove --window "$id" 85 88 click 1 2>/dev/null
  for _ in $(seq 300); do
    grab menu_open.png "$1" && menu_differs menu_open.png menu_closed.png && { opened=yes; break; }
    sleep 0.2
  done
  [ "$opened" = yes ] || { fail "a click on Debug in the menu bar at the first stop opened no menu"; return; }
  xdotool click 1 2>/dev/null
  for _ in $(seq 300); do
    grab menu_again.png "$1" && ! menu_differs menu_again.png menu_closed.png && { closed=yes; break; }
    sleep 0.2
  done
  [ "$closed" = yes ] || fail "a second click on Debug did not close its menu"
  mkdir -p "$artefacts" && cp menu_open.png "$artefacts/imgui_debugger_menu.png"
}

for mode in plain debug; do
  args=
  [ "$mode" = debug ] && args="-debug -debugger imgui -pluginspath $work/plugins"
  # shellcheck disable=SC2086
  "$vexo" coh1002m -rompath set -window -resolution0 640x480 -nofilter -video bgfx -bgfx_path "$bgfx_folder" $args -seconds_to_run 120 >"$mode.txt" 2>&1 &
  run=$!
  if geometry=$(window_geometry); then
    # the debugger's console is light grey and white over the screen
    condition="m + 0 > 0"
    [ "$mode" = debug ] && condition="m + 0 > 0.5"
    grab_settled "$mode.png" "$geometry" "$condition" || fail "the $mode run's window never settled: $(tail -n3 "$mode.txt")"
    [ "$mode" = debug ] && { click_menu "$geometry"; type_commands "$geometry"; }
  else
    fail "no window for the $mode run: $(tail -n5 "$mode.txt")"
  fi
  kill $run 2>/dev/null; wait $run 2>/dev/null; run=
done
grep -qF "Invalid video value" debug.txt plain.txt && fail "a run took the fallback"
grep -qF "requires the BGFX renderer" debug.txt && fail "the debugger refused the bgfx renderer"
if [ -f debug.png ] && [ -f plain.png ]; then
  mkdir -p "$artefacts" && cp debug.png "$artefacts/imgui_debugger.png"
  differ=$(compare -metric AE -fuzz 10% \( debug.png -crop "$console" +repage \) \( plain.png -crop "$console" +repage \) null: 2>&1 | cut -d' ' -f1)
  echo "inside the console's rectangle $differ of 243600 pixels differ past 10%"
  awk -v d="$differ" 'BEGIN { exit !(d + 0 > 0.5 * 580 * 420) }' || fail "the debugger's grab differs from the plain run's in only $differ pixels"
fi
[ "$failures" -eq 0 ] && echo "imgui debugger window runs: all passed"
exit $((failures > 0))
