#!/usr/bin/env bash
# Windows on an X server of their own (Xvfb, Mesa's software GL): the monitor
# the server reports, a window's title and client size, the second screen's
# title, a close request from the window manager's side, the soft and SDL2
# renderers' drawing rates, the ZN test BIOS's scene through both renderers;
# and the renderers' and the input modules' tests that need a server (the
# test program, the second argument).
set -u
# the test program runs its own filters whole, whatever sharding ran this script
unset GTEST_SHARD_INDEX GTEST_TOTAL_SHARDS GTEST_SHARD_STATUS_FILE
vexo="$1"
here="$(cd "$(dirname "$0")" && pwd)"
work=$(mktemp -d)
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

trap '[ -n "${xvfb:-}" ] && kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
. "$here/xvfb_start.sh"

size=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
[ "$size" = "1024x768" ] || fail "xdpyinfo says $size"
"$vexo" ___empty -bench 1 -verbose >out.txt 2>err.txt || fail "verbose bench run on X: $(tail -n3 err.txt)"
grep -qF "Adding monitor screen0 (1024 x 768)" out.txt || fail "monitor line: $(grep -F 'Adding monitor' out.txt)"
[ "$(grep -c 'Adding monitor' out.txt)" -eq 1 ] || fail "more than one monitor"

# Waits for a window of that name, its id on standard output. Every wait
# here has a deadline that only a fault reaches, even on a busy machine.
window_matching() {  # a window whose quoted name holds the text
  for _ in $(seq 600); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F -- "$1" | awk '{print $1}' | head -n1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.1
  done
  return 1
}
window_named() { window_matching "\"$1\""; }

title="VEXO: No Driver Loaded [___empty]"
"$vexo" ___empty -window -resolution0 640x480 -seconds_to_run 60 >run.txt 2>&1 &
run=$!
if id=$(window_named "$title"); then
  # SDL makes the window again when the renderer wants GL and the window was
  # made without it, so the window of that name is sought anew until it
  # answers, and the close request is sent again while the run goes on
  wm_name=none; geometry=none
  for _ in $(seq 100); do
    id=$(window_named "$title") || break
    wm_name=$(xprop -id "$id" WM_NAME 2>/dev/null)
    geometry=$(xwininfo -id "$id" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}')
    echo "$wm_name" | grep -qF "= \"$title\"" && [ "$geometry" = "640x480" ] && break
    sleep 0.1
  done
  echo "$wm_name" | grep -qF "WM_NAME(STRING) = \"$title\"" || \
    echo "$wm_name" | grep -qF "= \"$title\"" || fail "WM_NAME: $wm_name"
  [ "$geometry" = "640x480" ] || fail "client area $geometry"
  # well inside the run's own 60 s, which would end it without the request
  sent=no
  for _ in $(seq 9); do
    "$python" "$here/close_window.py" "$title" 2>/dev/null && sent=yes
    for _ in $(seq 50); do kill -0 $run 2>/dev/null || break; sleep 0.1; done
    kill -0 $run 2>/dev/null || break
  done
  [ "$sent" = yes ] || fail "could not send the close request"
  if kill -0 $run 2>/dev/null; then
    fail "the close request did not end the run"
    kill $run
  fi
  wait $run; status=$?
  [ "$status" -eq 0 ] || fail "the closed run ended with $status: $(tail -n5 run.txt)"
  xwininfo -root -tree | grep -qF "\"$title\"" && fail "a window is left after the run"
else
  fail "no window named '$title': $(tail -n5 run.txt)"
  kill $run 2>/dev/null
fi

# Alt+Enter through the SDL keyboard: full screen on the whole server, then
# back to the window's own size. The keys are held until the size changes,
# since the UI samples its inputs once a frame and a press released within
# one frame is never seen; going full screen makes a new window, so it is
# sought by name.
client_size() {
  local w
  w=$(window_named "$title") || { echo none; return; }
  xwininfo -id "$w" 2>/dev/null | awk '/Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h}'
}
wait_size() { for _ in $(seq "${2:-300}"); do [ "$(client_size)" = "$1" ] && return 0; sleep 0.1; done; return 1; }
# A release the UI did not sample between two presses joins them into one
# held press, so a press that changes nothing is let go, waited out and made
# again, until the window takes the wanted size.
alt_enter() {
  local w
  for _ in $(seq 10); do
    # the window of that name now, which has the keys
    w=$(window_named "$title") && timeout 10 xdotool windowfocus --sync "$w" >/dev/null 2>&1
    xdotool keydown alt+Return
    wait_size "$1" 50 && { xdotool keyup alt+Return; return 0; }
    xdotool keyup alt+Return
    wait_size "$1" 20 && return 0
  done
  return 1
}
"$vexo" ___empty -window -resolution0 640x480 -seconds_to_run 120 >keys.txt 2>&1 &
run=$!
if id=$(window_named "$title"); then
  # the presses are repeated until the size changes, so they need not wait for the focus
  xdotool windowfocus --sync "$id"
  alt_enter 1024x768 || fail "Alt+Enter did not go full screen: $(client_size)"
  alt_enter 640x480 || fail "a second Alt+Enter did not come back: $(client_size)"
else
  fail "no window for the key checks: $(tail -n5 keys.txt)"
fi
kill $run 2>/dev/null; wait $run 2>/dev/null

"$vexo" ___empty -window -numscreens 2 -seconds_to_run 60 >two.txt 2>&1 &
run=$!
if window_named "$title - Screen 1" >/dev/null; then
  window_named "$title - Screen 0" >/dev/null || fail "the first of two windows has no screen suffix"
else
  fail "no second screen's window: $(tail -n5 two.txt)"
fi
kill -INT $run 2>/dev/null; wait $run 2>/dev/null

# A drawing-rate run: the empty system puts its system chooser up, which
# pauses it, so the run's emulated seconds never pass; once the rate has
# been printed three times, the window is made 32767x32767, more than the
# renderers here draw into: the run says so, brings the window back to the
# size it names and goes on; then the window, made small again, is closed
# by its close request, as a user closing it would, with status 0.
too_large="more than the device draws"
rate_run() {  # LOG ARGUMENTS...
  local log=$1 lines=0 status w within
  shift
  : >"$log"
  "$vexo" "$@" >"$log" 2>&1 &
  local pid=$!
  for _ in $(seq 600); do
    kill -0 $pid 2>/dev/null || break
    lines=$(grep -c "avrg video:" "$log")
    [ "$lines" -ge 3 ] && break
    sleep 0.1
  done
  local said=no
  if kill -0 $pid 2>/dev/null && w=$(window_named "$title"); then
    xdotool windowsize "$w" 32767 32767
    for _ in $(seq 300); do grep -qE "$too_large" "$log" && said=yes && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    within=$(sed -n 's/.* it is drawn again at \([0-9]*x[0-9]*\)$/\1/p' "$log" | head -n1)
    [ -z "$within" ] || wait_size "$within" || said="not brought back to $within but $(client_size)"
    # a frame that large is slow to draw in software, so the window is made
    # small again before the close request, as a user would
    xdotool windowsize "$w" 640 480
  fi
  for _ in $(seq 20); do
    kill -0 $pid 2>/dev/null || break
    "$python" "$here/close_window.py" "$title" 2>/dev/null
    for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  done
  if kill -0 $pid 2>/dev/null; then
    kill $pid 2>/dev/null
    wait $pid 2>/dev/null
    return 1
  fi
  wait $pid; status=$?
  [ "$said" = yes ] || { echo "a 32767x32767 window: $said" >>"$log"; return 1; }
  return $status
}

# the drawing rate of the soft renderer; the figure goes to the log
rate_run fps.txt ___empty -window -resolution0 640x480 -sdlvideofps -seconds_to_run 4 -nothrottle || fail "fps run: $(tail -n3 fps.txt)"
grep -q "avrg video:" fps.txt || fail "no drawing rate printed: $(tail -n3 fps.txt)"
grep "avrg video:" fps.txt | tail -n1

# the same through the SDL2 renderer
rate_run accel_fps.txt ___empty -window -resolution0 640x480 -video accel -sdlvideofps -seconds_to_run 4 -nothrottle || fail "accel fps run: $(tail -n3 accel_fps.txt)"
grep -q "avrg video:" accel_fps.txt || fail "no accel drawing rate printed: $(tail -n3 accel_fps.txt)"
grep "avrg video:" accel_fps.txt | tail -n1 | sed 's/^/accel: /'

# the same through the OpenGL renderer, fixed-function and with the plain
# program; its report names the driver as glxinfo does on this display
for video in opengl glsl; do
  case $video in
    glsl) args="-video opengl -gl_glsl -gl_glsl_filter 0" ;;
    *) args="-video opengl" ;;
  esac
  # shellcheck disable=SC2086
  rate_run "${video}_fps.txt" ___empty -window -resolution0 640x480 $args -verbose -sdlvideofps -seconds_to_run 4 -nothrottle || fail "$video fps run: $(tail -n3 "${video}_fps.txt")"
  grep -q "avrg video:" "${video}_fps.txt" || fail "no $video drawing rate printed: $(tail -n3 "${video}_fps.txt")"
  grep "avrg video:" "${video}_fps.txt" | tail -n1 | sed "s/^/$video: /"
done
glxinfo -B | sed -n 's/^OpenGL \(vendor\|renderer\|version\) string: /OpenGL: /p' >glx_lines.txt
grep -F -A2 "OpenGL: $(sed -n 1s/^OpenGL:\ //p glx_lines.txt)" opengl_fps.txt | head -n3 | cmp -s - glx_lines.txt || \
  fail "the OpenGL report differs from glxinfo's: $(grep -F 'OpenGL: ' opengl_fps.txt | head -n 3)"
grep -qF "OpenGL: max texture size $(glxinfo -l | sed -n 's/^ *GL_MAX_TEXTURE_SIZE = //p' | head -n1) x " opengl_fps.txt || \
  fail "the OpenGL maximum texture size differs from glxinfo's: $(grep -F 'max texture size' opengl_fps.txt)"

# The bgfx renderer: without its folder the verbose note and the fatal
# error; with it the drawing rate, and Shift+Alt+F12 twice records a movie
# of the window that ffprobe reads at the window's size
bgfx_folder="$here/../../../bgfx"
"$vexo" ___empty -window -video bgfx -verbose -seconds_to_run 2 >bgfx_none.txt 2>&1
grep -qF "Unable to find the bgfx folder. Please reinstall it to use the BGFX renderer" bgfx_none.txt || fail "no missing-folder note: $(tail -n3 bgfx_none.txt)"
grep -qF "BGFX: Unable to load required shaders. Please check and reinstall the $(pwd -P)/bgfx folder" bgfx_none.txt || fail "no missing-shaders error naming the folder: $(tail -n3 bgfx_none.txt)"
rate_run bgfx_fps.txt ___empty -window -resolution0 640x480 -video bgfx -bgfx_path "$bgfx_folder" -sdlvideofps -seconds_to_run 4 -nothrottle || fail "bgfx fps run: $(tail -n3 bgfx_fps.txt)"
grep "avrg video:" bgfx_fps.txt | tail -n1 | sed 's/^/bgfx: /'
grep -q "avrg video:" bgfx_fps.txt || fail "no bgfx drawing rate printed: $(tail -n3 bgfx_fps.txt)"
mkdir -p avi && (cd avi && exec "$vexo" ___empty -window -resolution0 640x480 -video bgfx -bgfx_path "$bgfx_folder" -seconds_to_run 60 >../avi.txt 2>&1) &
run=$!
# Shift+Alt+F12, held until the UI has sampled it as the Alt+Enter presses
# are, until the run's log and movie show the wanted state
movie_state() {  # LOG MOVIE
  if grep -qF "Stopping AVI recording after" "$1"; then echo stopped; elif [ -s "$2" ]; then echo recording; else echo none; fi
}
record_toggle() {  # WANT LOG MOVIE
  for _ in $(seq 10); do
    xdotool keydown shift+alt+F12; sleep 0.3; xdotool keyup shift+alt+F12
    for _ in $(seq 20); do [ "$(movie_state "$2" "$3")" = "$1" ] && return 0; sleep 0.1; done
  done
  return 1
}
if id=$(window_named "$title"); then
  timeout 10 xdotool windowfocus --sync "$id" >/dev/null 2>&1
  record_toggle recording avi.txt avi/snap/___empty/0000.avi || fail "Shift+Alt+F12 started no recording: $(tail -n3 avi.txt)"
  sleep 1
  record_toggle stopped avi.txt avi/snap/___empty/0000.avi || fail "a second Shift+Alt+F12 did not stop the recording: $(tail -n3 avi.txt)"
  frames=$(sed -n 's/^Stopping AVI recording after \([0-9]*\) frames\.$/\1/p' avi.txt | head -n1)
  probe=$(ffprobe -v error -select_streams v:0 -count_frames -show_entries stream=width,height,r_frame_rate,nb_read_frames -of csv=p=0 avi/snap/___empty/0000.avi 2>&1)
  echo "bgfx movie: $probe ($frames frames reported)"
  case "$probe" in "640,480,"*",$frames") ;; *) fail "the movie reads as '$probe', $frames frames reported" ;; esac
else
  fail "no window for the bgfx recording: $(tail -n5 avi.txt)"
fi
kill $run 2>/dev/null; wait $run 2>/dev/null

# The ZN test BIOS's scene through the SDL2 renderer and through the soft
# one, each captured from the root window once two captures a second apart
# agree, cropped to the window: they differ past 2% in under 0.5% of the
# 640 x 480 pixels.
capture_settled() {  # OUT [WINDOW-TEXT [SIZE]]
  local w geometry last=none
  for _ in $(seq 120); do
    w=$(window_matching "${2:-[coh1002m]\"}") || return 1
    geometry=$(xwininfo -id "$w" 2>/dev/null | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}')
    case "$geometry" in "${3:-640x480}"+*) ;; *) sleep 0.5; continue ;; esac
    import -window root -crop "$geometry" +repage "$1.new.png" 2>/dev/null || { sleep 0.5; continue; }
    if [ "$last" != none ] && [ "$(compare -metric AE "$1.new.png" "$last" null: 2>&1)" = "0" ] && \
       [ "$(identify -format '%[fx:maxima]' "$1.new.png" 2>/dev/null)" != "0" ]; then
      mv "$1.new.png" "$1"; return 0
    fi
    mv "$1.new.png" "$1.last.png"; last="$1.last.png"
    sleep 1
  done
  return 1
}
# Bursts of keys during play, each of a key held, let go and then 10 to 30
# keys pressed and released 0 or 1 ms apart, far more events than the input
# queue holds between two polls: the game's ports (port_reads.lua) read the
# held key down, then nothing down a few frames after the burst, whatever
# the queue had no room for.
burst_keys=(Up Down Left Right Control_L Alt_L space Shift_L z x r f d g a s q w 1 2 5 6)
# the ports read "P1 P2 SYSTEM" in a frame after FRAME; the frame in $port_frame
ports_read() {  # VALUES FRAME
  local line
  for _ in $(seq 600); do
    line=$(cat ports.txt 2>/dev/null)
    if [ -n "$line" ] && [ "${line%% *}" -gt "$2" ] && [ "${line#* }" = "$1" ]; then
      port_frame=${line%% *}
      return 0
    fi
    kill -0 "$run" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}
key_bursts() {
  local held delay count ports others line
  timeout 10 xdotool windowfocus --sync "$(window_matching '[coh1002m]"')" >/dev/null 2>&1
  # the key held, the ports it reads, the delay between the burst's keys, how many
  for burst in "Down:fd ff ff:1:22" "Control_L:ef ff ff:0:22" "r:ff fe ff:1:10" "1:ff ff fe:0:30" "space:bf ff ff:1:15"; do
    IFS=: read -r held ports delay count <<<"$burst"
    others=()
    for key in "${burst_keys[@]}" "${burst_keys[@]}"; do
      [ "$key" != "$held" ] && [ "${#others[@]}" -lt "$count" ] && others+=("$key")
    done
    xdotool keydown "$held"
    if ! ports_read "$ports" 0; then
      xdotool keyup "$held"
      fail "the ports never read $held held ($ports): $(cat ports.txt 2>/dev/null)"
      continue
    fi
    xdotool keyup "$held" key --delay "$delay" "${others[@]}"
    # a round trip: the server has sent every event before the frame is taken
    xdotool getwindowfocus >/dev/null 2>&1
    line=$(cat ports.txt)
    ports_read "ff ff ff" $((${line%% *} + 3)) || \
      fail "after $held let go and $count keys $delay ms apart the ports read $(cat ports.txt), not ff ff ff; X: $(xinput query-state 'Virtual core XTEST keyboard' | grep -c '=down') keys down"
  done
}

if [ -n "${VEXO_ZN_TECMO_BIOS:-}" ] && [ -f "$VEXO_ZN_TECMO_BIOS" ]; then
  mkdir -p set
  "$python" "$here/../../vexo/drivers/zn/bios/mkset.py" "$vexo" "$(dirname "$VEXO_ZN_TECMO_BIOS")" set coh1002m || fail "could not make the coh1002m set"
  for video in accel soft opengl glsl bgfx; do
    case $video in
      glsl) args="-video opengl -gl_glsl -gl_glsl_filter 0" ;;
      bgfx) args="-video bgfx -bgfx_path $bgfx_folder" ;;
      soft) args="-video soft -autoboot_script $here/port_reads.lua" ;;
      *) args="-video $video" ;;
    esac
    # shellcheck disable=SC2086
    "$vexo" coh1002m -rompath set -window -resolution0 640x480 -nofilter $args -verbose -seconds_to_run 120 >"zn_$video.txt" 2>&1 &
    run=$!
    if window_matching '[coh1002m]"' >/dev/null; then
      capture_settled "zn_$video.png" || fail "the $video run's scene never stood still: $(tail -n3 "zn_$video.txt")"
      [ "$video" = soft ] && key_bursts
    else
      fail "no window for the $video run: $(tail -n5 "zn_$video.txt")"
    fi
    kill $run 2>/dev/null; wait $run 2>/dev/null
  done
  grep -qF "window: using renderer opengl" zn_accel.txt || fail "the accel run did not use SDL's opengl renderer: $(grep -F 'using renderer' zn_accel.txt)"
  grep -qF "Invalid video value" zn_accel.txt && fail "the accel run took the fallback"
  if [ -f zn_accel.png ] && [ -f zn_soft.png ]; then
    differ=$(compare -metric AE -fuzz 2% zn_accel.png zn_soft.png null: 2>&1 | cut -d' ' -f1)
    echo "coh1002m accel against soft: $differ of 307200 pixels differ past 2%"
    awk -v d="$differ" 'BEGIN { exit !(d + 0 < 0.005 * 640 * 480) }' || fail "accel and soft captures differ in $differ pixels"
  fi
  # the OpenGL renderer, fixed-function and through the built-in plain program
  for video in opengl glsl; do
    grep -qF "OpenGL: max texture size" "zn_$video.txt" || fail "the $video run printed no OpenGL report: $(grep -F 'OpenGL' "zn_$video.txt" | head -n 3)"
    grep -qF "Invalid video value" "zn_$video.txt" && fail "the $video run took the fallback"
    if [ -f "zn_$video.png" ] && [ -f zn_soft.png ]; then
      differ=$(compare -metric AE -fuzz 2% "zn_$video.png" zn_soft.png null: 2>&1 | cut -d' ' -f1)
      echo "coh1002m $video against soft: $differ of 307200 pixels differ past 2%"
      awk -v d="$differ" 'BEGIN { exit !(d + 0 < 0.005 * 640 * 480) }' || fail "$video and soft captures differ in $differ pixels"
    fi
  done
  # the bgfx renderer over its rendering layer
  grep -qF "Invalid video value" zn_bgfx.txt && fail "the bgfx run took the fallback"
  if [ -f zn_bgfx.png ] && [ -f zn_soft.png ]; then
    differ=$(compare -metric AE -fuzz 2% zn_bgfx.png zn_soft.png null: 2>&1 | cut -d' ' -f1)
    echo "coh1002m bgfx against soft: $differ of 307200 pixels differ past 2%"
    awk -v d="$differ" 'BEGIN { exit !(d + 0 < 0.005 * 640 * 480) }' || fail "bgfx and soft captures differ in $differ pixels"
  fi
  # -filter against the -nofilter captures above, for every renderer that
  # filters: the scene scaled up to the window gains the colours between its
  # pixels, more than twice as many
  for video in accel opengl bgfx; do
    case $video in
      bgfx) args="-video bgfx -bgfx_path $bgfx_folder" ;;
      *) args="-video $video" ;;
    esac
    # shellcheck disable=SC2086
    "$vexo" coh1002m -rompath set -window -resolution0 640x480 -filter $args -seconds_to_run 120 >"zn_${video}_filter.txt" 2>&1 &
    run=$!
    if ! window_matching '[coh1002m]"' >/dev/null; then
      fail "no window for the filtered $video run: $(tail -n5 "zn_${video}_filter.txt")"
    elif ! capture_settled "zn_${video}_filter.png"; then
      fail "the filtered $video run's scene never stood still: $(tail -n3 "zn_${video}_filter.txt")"
    elif [ -f "zn_$video.png" ]; then
      point=$(identify -format '%k' "zn_$video.png") filtered=$(identify -format '%k' "zn_${video}_filter.png")
      echo "coh1002m $video: $point colours with -nofilter, $filtered with -filter"
      [ "$filtered" -gt $((2 * point)) ] || fail "$video draws $filtered colours with -filter and $point with -nofilter"
    fi
    kill $run 2>/dev/null; wait $run 2>/dev/null
  done
  # bgfx again: a movie of the settled scene, one of whose decoded frames is
  # the window's capture, once the core's own message about its recording
  # has left the window; Alt+Enter twice (bgfx shut down and started again
  # for the new first window), after which the window shows the same scene
  mkdir -p zn_avi && (cd zn_avi && exec "$vexo" coh1002m -rompath ../set -window -resolution0 640x480 -nofilter -video bgfx -bgfx_path "$bgfx_folder" -seconds_to_run 150 >../zn_avi.txt 2>&1) &
  run=$!
  movie=zn_avi/snap/coh1002m/0000.avi
  if capture_settled zn_avi_before.png; then
    title=$(xwininfo -root -tree | grep -o '"VEXO: [^"]*\[coh1002m\]"' | head -n1 | tr -d '"')
    timeout 10 xdotool windowfocus --sync "$(window_named "$title")" >/dev/null 2>&1
    record_toggle recording zn_avi.txt "$movie" || fail "Shift+Alt+F12 started no recording of coh1002m: $(tail -n3 zn_avi.txt)"
    geometry=$(xwininfo -id "$(window_named "$title")" | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} END {print "640x480+" x "+" y}')
    for _ in $(seq 60); do
      import -window root -crop "$geometry" +repage zn_avi_during.png 2>/dev/null && \
        [ "$(compare -metric AE zn_avi_during.png zn_avi_before.png null: 2>&1)" = "0" ] && break
      sleep 0.5
    done
    sleep 1
    record_toggle stopped zn_avi.txt "$movie" || fail "a second Shift+Alt+F12 did not stop the coh1002m recording: $(tail -n3 zn_avi.txt)"
    mkdir -p zn_frames && ffmpeg -v error -i "$movie" zn_frames/%04d.png || fail "ffmpeg decoded no frame of $movie"
    equal=0
    for frame in zn_frames/*.png; do
      [ "$(compare -metric AE "$frame" zn_avi_during.png null: 2>&1)" = "0" ] && equal=$((equal + 1))
    done
    echo "coh1002m movie: $equal of $(ls zn_frames | wc -l) decoded frames equal the window's capture"
    [ "$equal" -gt 0 ] || fail "no decoded frame of the coh1002m movie equals the window's capture"
    alt_enter 1024x768 || fail "Alt+Enter did not take the bgfx window to full screen: $(client_size)"
    alt_enter 640x480 || fail "a second Alt+Enter did not bring the bgfx window back: $(client_size)"
    if capture_settled zn_avi_after.png; then
      differ=$(compare -metric AE -fuzz 2% zn_avi_after.png zn_avi_before.png null: 2>&1 | cut -d' ' -f1)
      echo "coh1002m bgfx after two Alt+Enter: $differ of 307200 pixels differ past 2%"
      awk -v d="$differ" 'BEGIN { exit !(d + 0 < 0.005 * 640 * 480) }' || fail "after full screen and back the bgfx window differs in $differ pixels"
    else
      fail "the bgfx scene never stood still after full screen and back: $(tail -n3 zn_avi.txt)"
    fi
    title="VEXO: No Driver Loaded [___empty]"
  else
    fail "the bgfx run for the movie never stood still: $(tail -n3 zn_avi.txt)"
  fi
  kill $run 2>/dev/null; wait $run 2>/dev/null

  # bgfx with two windows side by side: the first shows the one-window
  # scene, the second a picture of its own size
  "$vexo" coh1002m -rompath set -window -numscreens 2 -resolution0 640x480 -resolution1 320x240 -nofilter -video bgfx -bgfx_path "$bgfx_folder" -seconds_to_run 150 >zn_two.txt 2>&1 &
  run=$!
  if second=$(window_matching '[coh1002m] - Screen 1"') && first=$(window_matching '[coh1002m] - Screen 0"'); then
    xdotool windowmove "$first" 0 0
    xdotool windowmove "$second" 660 0
    capture_settled zn_two_0.png '[coh1002m] - Screen 0"' || fail "the first of two bgfx windows never stood still: $(tail -n3 zn_two.txt)"
    capture_settled zn_two_1.png '[coh1002m] - Screen 1"' 320x240 || fail "the second bgfx window never stood still: $(tail -n3 zn_two.txt)"
    if [ -f zn_two_0.png ] && [ -f zn_bgfx.png ]; then
      differ=$(compare -metric AE -fuzz 2% zn_two_0.png zn_bgfx.png null: 2>&1 | cut -d' ' -f1)
      echo "coh1002m first of two bgfx windows against one: $differ of 307200 pixels differ past 2%"
      awk -v d="$differ" 'BEGIN { exit !(d + 0 < 0.005 * 640 * 480) }' || fail "the first of two bgfx windows differs in $differ pixels"
    fi
  else
    fail "no second bgfx window: $(tail -n5 zn_two.txt)"
  fi
  kill $run 2>/dev/null; wait $run 2>/dev/null

  grep -qF "OpenGL: GLSL using shader filter 'plain', idx: 0, num 1 (vid filter: 0)" zn_glsl.txt || \
    fail "the glsl run did not use the plain program: $(grep -F 'GLSL' zn_glsl.txt | head -n 3)"
else
  fail "the ZN test BIOS is not there (VEXO_ZN_TECMO_BIOS='${VEXO_ZN_TECMO_BIOS:-}')"
fi

# the X11 light guns: offered with a server, and the server's own test
# pointer, named by its X device id, registered with its events
"$vexo" -showusage >usage.txt 2>&1
grep -qE -- "-lightgunprovider +provider for lightgun input: x11 or none" usage.txt || \
  fail "lightgun providers on X: $(grep -F -- -lightgunprovider usage.txt)"
xtest=$(xinput list --id-only "Virtual core XTEST pointer")
"$vexo" ___empty -bench 1 -verbose -lightgunprovider x11 -lightgun_index1 "$xtest" >gun.txt 2>&1 || fail "light gun run: $(tail -n3 gun.txt)"
grep -qF "Lightgun mapping: Logical id 1: $xtest" gun.txt || fail "no light gun mapping line: $(grep -F Lightgun gun.txt)"
grep -qE "^Device $xtest: Registered [1-9][0-9]* events\.$" gun.txt || fail "the XTEST pointer registered no events: $(grep -E '^Device|unable|error' gun.txt)"

# the renderer's and the light guns' own tests that need the server
if [ -n "${2:-}" ]; then
  VEXO_TEST_SOURCE_DIR="$here" "$2" --gtest_filter='SoftRendererOnX.*:Sdl2RendererOnX.*:OglRendererOnX.*:OglGlslOnX.*:X11LightgunOnX.*:BgfxLayerOnX.*:BgfxRendererOnX.*:BgfxManagersOnX.*:BgfxDrawOnX.*:BgfxViewOnX.*:BgfxPicturesOnX.*:BgfxChainsOnX.*' >gtest.txt 2>&1 || fail "tests on X: $(grep -E 'FAILED|Failure' -A3 gtest.txt | head -n 20)"
  grep -q "SKIPPED" gtest.txt && fail "tests skipped on X: $(grep -A2 SKIPPED gtest.txt | head -n 5)"
fi

# the SDL keyboard and mouse fed by xdotool
if [ -n "${2:-}" ]; then
  "$2" --gtest_filter='SdlInputOnX.*' >input.txt 2>&1 || fail "input tests on X: $(grep -E 'FAILED|Failure' -A3 input.txt | head -n 20)"
  grep -q "SKIPPED" input.txt && fail "input tests skipped on X: $(grep -A2 SKIPPED input.txt | head -n 5)"
fi

[ "$failures" -eq 0 ] || exit 1
echo "all window runs passed"
