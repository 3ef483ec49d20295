#!/usr/bin/env bash
# A new user's first runs, as the user makes them, over the sets make run's
# build writes: the start of coh1002m says nothing the user need not read
# (no checksum warning for files whose checksums nobody knows, no missing
# translation, no sound library's own lines); every board family's root
# starts and sounds after its first second; a state saved with sound loads
# without it and at another output rate and goes on exactly; two SIGTERMs
# leave a WAV that sox reads; a movie of the start, whose screen changes
# size, is the size it began with and filled with the picture; at half and
# double speed the WAV and the movie's sound last the seconds run; a run time
# that is negative or no whole number is refused; with no system named and
# no display the chooser says how to run one headless; from the build folder
# video "bgfx" finds its shaders; an install into a prefix of its own runs
# from there.
#   first_run.sh PROGRAM BIOS_DIR MKSET LSAN_SUPPRESSIONS CMAKE BUILD_DIR
set -u
vexo=$(realpath "$1") bios_dir=$(realpath "$2") mkset=$(realpath "$3") supp=$(realpath "$4") cmake=$5 build=$(realpath "$6")
work=$(mktemp -d)
xvfb=
noglx=
trap '[ -n "$xvfb" ] && { kill $xvfb; wait $xvfb; } 2>/dev/null; [ -n "$noglx" ] && { kill $noglx; wait $noglx; } 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_AUDIODRIVER XDG_RUNTIME_DIR
roots=(coh1000a coh1000c coh1000t coh1000w coh1001l coh1002e coh1002m coh1002v coh3002c)

# the build's sets, and its language folder where the program looks for it
python3 "$mkset" "$vexo" "$bios_dir" roms >mkset.txt 2>&1 || { cat mkset.txt; echo "FAIL: the sets could not be made"; exit 1; }
ln -s "$(dirname "$vexo")/language" language

# in_dir NAME COMMAND...: runs COMMAND in the folder NAME, its output in
# NAME/out.txt and its status in NAME/status; the run has a deadline only a
# fault reaches
in_dir() {
  local name=$1; shift
  mkdir -p "$name"
  (cd "$name" && timeout -k 10 300 "$@" >out.txt 2>&1; echo $? >status)
}
status_is() { [ "$(cat "$1/status")" = "$2" ] || fail "$1: status $(cat "$1/status"), not $2: $(tail -n 5 "$1/out.txt")"; }
says() { grep -qF -- "$2" "$1/out.txt" || fail "$1: no '$2' in: $(tail -n 5 "$1/out.txt")"; }
never_says() { ! grep -qF -- "$2" "$1/out.txt" || fail "$1 printed '$2': $(grep -F -- "$2" "$1/out.txt" | head -n 2)"; }
sets=(-rompath "$work/roms" -languagepath "$work/language")
# rms WAV SECOND: the RMS level of that second of the WAV, from 0 to 1
rms() { sox "$1" -n trim "$2" 1 stat 2>&1 | awk '/^RMS +amplitude/ { print $3 }'; }

# SDL's dummy drivers for the runs that judge the machine, not the host
dummy=(env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)

# The default start, the host's sound module and all, as make run's window
# run would start it on a machine without a sound card. (What the host's
# libraries that SDL loads and unloads keep shows as leaks of unnamed
# modules, so this run alone is not checked for leaks.)
in_dir default env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" "$vexo" coh1002m "${sets[@]}" \
  -video none -nothrottle -seconds_to_run 1
status_is default 0
for line in "WRONG CHECKSUMS" "EXPECTED:" "Error opening translation file" "ALSA lib" "XDG_RUNTIME_DIR"; do
  never_says default "$line"
done

# Every family's root, five seconds each, all at once: heard in each second
# after the first (a level a listener hears, and more than one value).
for root in "${roots[@]}"; do
  in_dir "$root" "${dummy[@]}" "$vexo" "$root" "${sets[@]}" -video none -sound none -nothrottle -seconds_to_run 5 -wavwrite sound.wav &
done
wait
for root in "${roots[@]}"; do
  status_is "$root" 0
  never_says "$root" "WRONG LENGTH"
  [ -s "$root/sound.wav" ] || { fail "$root: no WAV"; continue; }
  for second in 1 2 3 4; do
    level=$(rms "$root/sound.wav" $second)
    awk -v l="${level:-0}" 'BEGIN { exit !(l >= 0.02) }' || fail "$root: second $second has RMS ${level:-none}, too quiet to hear"
  done
done

# A state saved with sound at 48000 Hz, asked for through the output server
# once a second has passed, loads with no sound and at 22050 Hz: each load,
# run on to the end of the third second, ends on the saving run's last frame
# and NVRAM, and the one at 22050 Hz sounds as the end of a run at that rate
# that never stopped.
printf 'local f = io.open("one_second", "w")\nf:write("1")\nf:close()\n' >one_second.lua
timed=(coh1002m "${sets[@]}" -video none -snapview native -seconds_to_run 3 -state_directory "$work/sta")
mkdir -p saved
(cd saved && exec "${dummy[@]}" "$vexo" "${timed[@]}" -sound sdl -samplerate 48000 -wavwrite run.wav -output network \
  -autoboot_delay 1 -autoboot_script "$work/one_second.lua" >out.txt 2>&1) &
pid=$!
for _ in $(seq 3000); do [ -s saved/one_second ] || ! kill -0 $pid 2>/dev/null && break; sleep 0.1; done
if exec 5<>/dev/tcp/127.0.0.1/8000; then
  IFS= read -r -d $'\r' -t 60 greeting <&5
  [ "$greeting" = "vexo_start = coh1002m" ] || fail "saved: the output server said '$greeting'"
  printf 'vexo_message = 1,1\r' >&5
  for _ in $(seq 600); do [ -s sta/coh1002m/auto.sta ] || ! kill -0 $pid 2>/dev/null && break; sleep 0.1; done
  exec 5>&-
else
  fail "saved: the output server did not answer"
fi
wait $pid
echo $? >saved/status
status_is saved 0
in_dir reference "${dummy[@]}" "$vexo" "${timed[@]}" -nothrottle -sound sdl -samplerate 22050 -wavwrite run.wav
if [ -s sta/coh1002m/auto.sta ]; then
  in_dir no_sound "${dummy[@]}" "$vexo" "${timed[@]}" -nothrottle -sound none -state auto
  in_dir at_22050 "${dummy[@]}" "$vexo" "${timed[@]}" -nothrottle -sound sdl -samplerate 22050 -wavwrite run.wav -state auto
  for name in no_sound at_22050; do
    status_is $name 0
    never_says $name "Could not load state"
    for file in snap/coh1002m/final.png nvram/coh1002m/at28c16; do
      cmp -s "saved/$file" "$name/$file" || fail "$name: $file differs from the saving run's"
    done
  done
  sox at_22050/run.wav -t raw at_22050/run.raw && sox reference/run.wav -t raw reference/run.raw
  bytes=$(stat -c %s at_22050/run.raw)
  [ "$bytes" -gt 0 ] && tail -c "$bytes" reference/run.raw | cmp -s - at_22050/run.raw ||
    fail "at_22050: the sound after the load differs from the end of the run that never stopped"
else
  fail "saved: no state was saved: $(tail -n 5 saved/out.txt)"
fi

# Two SIGTERMs once a second has passed: the WAV's header is written first.
mkdir -p twice
# (no timeout in between: it would pass each signal on twice)
(cd twice && exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$vexo" coh1002m "${sets[@]}" \
  -video none -sound none -seconds_to_run 200 -autoboot_delay 1 -autoboot_script "$work/one_second.lua" -wavwrite sound.wav >out.txt 2>&1) &
pid=$!
for _ in $(seq 3000); do [ -s twice/one_second ] || ! kill -0 $pid 2>/dev/null && break; sleep 0.1; done
kill -TERM $pid; kill -TERM $pid
for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && { fail "twice: still running a minute after the signals"; kill -KILL $pid; }
wait $pid
status=$?
[ "$status" -eq 143 ] || [ "$status" -eq 0 ] || fail "twice: status $status, not that of SIGTERM: $(tail -n 5 twice/out.txt)"
samples=$(soxi -s twice/sound.wav 2>/dev/null)
[ "${samples:-0}" -ge 40000 ] || fail "twice: sox reads ${samples:-no} samples of the WAV"

# A WAV on a disk with no room at all: said, and no empty file left behind
# (a small tmpfs in a mount namespace of the test's own, where it may make one).
if unshare -m true 2>/dev/null; then
  mkdir -p wav_full/disk
  unshare -m bash -c 'mount -t tmpfs -o size=64k tmpfs "$1" && head -c 1M /dev/zero >"$1/fill" 2>/dev/null;
    cd "$2" && timeout -k 10 300 "${@:3}" >out.txt 2>&1; echo $? >status; ls -A "$1" >files.txt' \
    full "$work/wav_full/disk" "$work/wav_full" "${dummy[@]}" "$vexo" coh1002m "${sets[@]}" -video none -sound none -nothrottle \
    -seconds_to_run 2 -wavwrite "$work/wav_full/disk/out.wav"
  status_is wav_full 0
  says wav_full "Could not write WAV file $work/wav_full/disk/out.wav: No space left on device"
  ! grep -qx out.wav wav_full/files.txt || fail "wav_full: the WAV that never got its header is left"
else
  echo "the full-disk WAV check is skipped: this test may not make a mount namespace here"
fi

# Movies of the start, whose screen is 256x240 at the first frame and
# 640x240 from about frame 42 on: the AVI's header is the size the movie
# began with (a fixed "snapsize" exactly, less the AVI writer's multiple of
# 4), frame 100 fills it with the picture and no black half below, and
# every frame of the MNG is as large as the MNG says. A table: name,
# "snapsize", "snapview", the AVI's width and height, whether frame 100 is
# large enough to judge its lower half.
movies=$(cat <<'TABLE'
auto auto internal 640 480 yes
native auto native 640 480 yes
fixed 320x240 internal 320 240 yes
wide 800x300 internal 800 300 yes
unaligned 642x482 internal 640 480 yes
smallest 4x4 internal 4 4 no
rounded 5x7 internal 4 4 no
TABLE
)
if command -v ffprobe >/dev/null && command -v ffmpeg >/dev/null; then
  while read -r name size view _ _ _; do
    in_dir "movie_$name" "${dummy[@]}" "$vexo" coh1002m "${sets[@]}" -video none -sound none -nothrottle -seconds_to_run 2 \
      -snapsize "$size" -snapview "$view" -aviwrite "$work/movie_$name/movie.avi" -mngwrite "$work/movie_$name/movie.mng" </dev/null &
  done <<<"$movies"
  wait
  while read -r name size _ width height judge; do
    dir=movie_$name
    status_is "$dir" 0
    header=$(ffprobe -v error -select_streams v:0 -show_entries stream=width,height -of csv=p=0 "$dir/movie.avi" 2>&1)
    [ "$header" = "$width,$height" ] || fail "$dir: the AVI says $header, not $width,$height"
    late=(ffmpeg -nostdin -v error -i "$dir/movie.avi" -frames:v 1)
    bytes=$("${late[@]}" -vf "select=eq(n\,100)" -f rawvideo -pix_fmt rgb24 - 2>/dev/null | wc -c)
    [ "$bytes" -eq $((width * height * 3)) ] || fail "$dir: frame 100 decodes to $bytes bytes, not ${width}x${height}"
    if [ "$judge" = yes ]; then
      # the brightest pixel of the lower half; 16 is black in ffmpeg's luma
      brightest=$("${late[@]}" -vf "select=eq(n\,100),crop=iw:ih/2:0:ih/2,signalstats,metadata=print:key=lavfi.signalstats.YMAX:file=-" \
        -f null - 2>&1 | sed -n 's/^lavfi.signalstats.YMAX=//p')
      [ "${brightest:-0}" -gt 40 ] || fail "$dir: the lower half of frame 100 is black (brightest luma ${brightest:-none})"
    fi
    # the MNG's own size and every frame's, each once
    sizes=$(python3 - "$dir/movie.mng" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at, found = 8, set()
while at + 16 <= len(data):
    length, kind = struct.unpack('>I4s', data[at:at + 8])
    if kind in (b'MHDR', b'IHDR'):
        found.add('%s %dx%d' % ((kind.decode(),) + struct.unpack('>II', data[at + 8:at + 16])))
    at += 12 + length
print(' '.join(sorted(found)))
PY
)
    mng=$size
    [ "$size" = auto ] && mng=640x480
    [ "$sizes" = "IHDR $mng MHDR $mng" ] || fail "$dir: the MNG's sizes are $sizes, not all $mng"
  done <<<"$movies"
else
  echo "the movie size checks are skipped: no ffprobe and ffmpeg to read the movies"
fi

# At a speed other than 1 the recordings still take the emulated seconds:
# two seconds run give two seconds of WAV and of the AVI's sound, whatever
# the host plays. One of the runs asks for "autosave", which the ZN records
# do not allow: it is said once, and no state is written at the exit.
for speed in 0.5 2; do
  in_dir "speed_$speed" "${dummy[@]}" "$vexo" coh1002m "${sets[@]}" -video none -sound none -nothrottle -seconds_to_run 2 \
    -speed "$speed" -samplerate 48000 -wavwrite sound.wav -aviwrite "$work/speed_$speed/movie.avi" \
    $([ "$speed" = 2 ] && echo -autosave) </dev/null &
done
wait
said=$(grep -c 'Option "autosave" does nothing here: the records of coh1002m do not mark its save states as supported' speed_2/out.txt)
[ "$said" = 1 ] || fail "speed_2: the autosave message was said $said times: $(tail -n 5 speed_2/out.txt)"
[ ! -e speed_2/sta ] || fail "speed_2: a state was written at the exit"
for speed in 0.5 2; do
  dir=speed_$speed
  status_is "$dir" 0
  wav=$(soxi -s "$dir/sound.wav" 2>&1)
  [ "$wav" = 96000 ] || fail "$dir: the WAV holds $wav frames, not the 96000 of two seconds"
  if command -v ffprobe >/dev/null; then
    avi=$(ffprobe -v error -select_streams a:0 -show_entries stream=sample_rate,nb_frames -of csv=p=0 "$dir/movie.avi" 2>&1)
    [ "$avi" = 48000,96000 ] || fail "$dir: the AVI's sound is $avi (rate, frames), not 48000,96000"
  fi
done

# A negative time to run is refused, naming the option, like a word or a
# text that is no whole decimal number (which would otherwise run 5 s, or
# for ever).
for value in -3 abc 5x 0x3; do
  in_dir "seconds_$value" "${dummy[@]}" "$vexo" coh1002m "${sets[@]}" -video none -sound none -seconds_to_run "$value"
  status_is "seconds_$value" 6
  says "seconds_$value" "seconds_to_run"
done

# No system named and no display (SDL draws offscreen): one line saying so
# and how to run a system without one, and the run ends by itself.
no_leaks=(env ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")
in_dir chooser_headless "${no_leaks[@]}" SDL_AUDIODRIVER=dummy "$vexo" -rompath "$work/roms"
status_is chooser_headless 0
says chooser_headless "The system chooser needs a display; to run a system without one, name it: vexo SYSTEM -video none -seconds_to_run 5"
# A window asked for with no display: the run goes on offscreen, saying that
# no window could be made and why; SDL's dummy driver, chosen by the user,
# is no such surprise and goes unsaid.
headless_window="No window could be made: there is no display to open (neither DISPLAY nor WAYLAND_DISPLAY is set)"
in_dir window_headless "${no_leaks[@]}" SDL_AUDIODRIVER=dummy "$vexo" coh1002m "${sets[@]}" -window -sound none -seconds_to_run 1
status_is window_headless 0
says window_headless "$headless_window"
in_dir window_dummy "${dummy[@]}" "${no_leaks[@]}" "$vexo" coh1002m "${sets[@]}" -window -sound none -seconds_to_run 1
status_is window_dummy 0
never_says window_dummy "$headless_window"
# bgfx alike: with nothing to draw into it runs on, and never blames its
# shaders (the run's folder has none)
in_dir window_headless_bgfx "${no_leaks[@]}" SDL_AUDIODRIVER=dummy "$vexo" coh1002m "${sets[@]}" -window -video bgfx -sound none -seconds_to_run 1
status_is window_headless_bgfx 0
says window_headless_bgfx "$headless_window"
never_says window_headless_bgfx "shaders"
never_says window_headless_bgfx "bgfx:"

# From the build folder, where make run starts the program, with the
# defaults of every search path: video "bgfx" draws three seconds in a window
# of an X server of the test's own. The run's own files go elsewhere.
written() { echo -cfg_directory "$1/cfg" -nvram_directory "$1/nvram" -snapshot_directory "$1/snap" -state_directory "$1/sta"; }
if command -v Xvfb >/dev/null; then
  exec 3<>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
  mkdir -p bgfx_run
  (cd "$build" && env DISPLAY=":$(head -n1 "$work/display")" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "${no_leaks[@]}" \
    timeout -k 10 300 "$vexo" coh1002m -rompath "$work/roms" $(written "$work/bgfx_run") -video bgfx -window -sound none -seconds_to_run 3 \
    >"$work/bgfx_run/out.txt" 2>&1; echo $? >"$work/bgfx_run/status")
  status_is bgfx_run 0
  never_says bgfx_run "BGFX: Unable to load required shaders"
  never_says bgfx_run "Error opening translation file"
  # a server without GLX, where bgfx cannot start: it says so and ends,
  # never blaming the shaders, which are there
  exec 4<>"$work/display_noglx"
  Xvfb -displayfd 4 -screen 0 640x480x24 -nolisten tcp -noreset -extension GLX >"$work/xvfb_noglx.log" 2>&1 &
  noglx=$!
  for _ in $(seq 300); do [ -s "$work/display_noglx" ] && break; sleep 0.1; done
  mkdir -p bgfx_noglx
  (cd "$build" && env DISPLAY=":$(head -n1 "$work/display_noglx")" SDL_AUDIODRIVER=dummy "${no_leaks[@]}" \
    timeout -k 10 300 "$vexo" coh1002m -rompath "$work/roms" $(written "$work/bgfx_noglx") -video bgfx -window -sound none -seconds_to_run 1 \
    >"$work/bgfx_noglx/out.txt" 2>&1; echo $? >"$work/bgfx_noglx/status")
  status_is bgfx_noglx 3
  says bgfx_noglx "BGFX: Unable to start the renderer on this display"
  never_says bgfx_noglx "shaders"
else
  fail "bgfx_run: no Xvfb to run video bgfx in"
fi

# An install into a prefix of its own: the program under bin/, and from the
# prefix its plugins, bgfx effects and language found by the defaults.
prefix="$work/prefix"
"$cmake" --install "$build" --prefix "$prefix" >install.txt 2>&1 || fail "the install failed: $(tail -n 5 install.txt)"
for file in bin/vexo plugins/layout/plugin.json bgfx/shaders language/English/strings.mo; do
  [ -e "$prefix/$file" ] || fail "the install left no $file"
done
in_dir installed_list "$prefix/bin/vexo" -listfull
status_is installed_list 0
says installed_list "coh1002m"
mkdir -p installed
(cd "$prefix" && env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout -k 10 300 bin/vexo coh1002m -rompath "$work/roms" \
  $(written "$work/installed") -video none -sound none -nothrottle -seconds_to_run 2 -plugin layout >"$work/installed/out.txt" 2>&1
  echo $? >"$work/installed/status")
status_is installed 0
never_says installed "Error opening translation file"
never_says installed "Unknown plugin"
[ -s installed/snap/coh1002m/final.png ] || fail "installed: no final frame"

# A command line the program cannot take ends with 6 and says why on the
# error output; a name that is no system, with a verb as without one, with 5.
split_dir() {
  local name=$1; shift
  mkdir -p "$name"
  (cd "$name" && timeout -k 10 300 "$@" >out.txt 2>err.txt; echo $? >status)
}
err_says() { grep -qF -- "$2" "$1/err.txt" || fail "$1: no '$2' on the error output: $(tail -n 5 "$1/err.txt")"; }
out_says() { grep -qF -- "$2" "$1/out.txt" || fail "$1: no '$2' on the standard output: $(tail -n 5 "$1/out.txt")"; }
while IFS='|' read -r name want words; do
  read -ra argv <<<"$words"
  split_dir "status_$name" "$vexo" "${argv[@]}"
  status_is "status_$name" "$want"
  [ -s "status_$name/out.txt" ] && [ "$want" = 6 ] && fail "status_$name: the refusal went to the standard output"
done <<'TABLE'
two_systems|6|-listdevices coh1002m nosuch
validate_two|6|-validate a b
listdevices|5|-listdevices nosuch
listslots|5|-listslots nosuch
listmedia|5|-listmedia nosuch
listsoftware|5|-listsoftware nosuch
pattern|5|-listdevices zzz*
TABLE
err_says status_two_systems "Usage:"
err_says status_listdevices "No matching systems found for 'nosuch'"

# A search folder that is not there is said; with no folder to search at all
# the audit finds nothing and says so in its status, its totals on the
# standard output whatever the result.
split_dir nowhere_run "${dummy[@]}" "$vexo" coh1002m -rompath nosuchdir -video none -sound none -seconds_to_run 1
status_is nowhere_run 2
err_says nowhere_run "Folders searched (rompath): nosuchdir (no such folder)"
split_dir nowhere_verify "$vexo" -verifyroms -rompath nosuchdir
status_is nowhere_verify 2
out_says nowhere_verify "0 romsets found, 0 were OK."
err_says nowhere_verify "nosuchdir (no such folder)"
split_dir verify_unknown "$vexo" -verifyroms coh1002m nosuch -rompath "$work/roms"
status_is verify_unknown 5
out_says verify_unknown "1 romsets found, 1 were OK."
split_dir verify_good "$vexo" -verifyroms coh1002m -rompath "$work/roms"
status_is verify_good 0
out_says verify_good "1 romsets found, 1 were OK."

# From a folder without the program's own: the built-in English needs no
# catalogue, another language names the folder it was sought in.
mkdir -p elsewhere
in_dir elsewhere "${dummy[@]}" "$vexo" coh1002m -rompath "$work/roms" -video none -sound none -seconds_to_run 1
status_is elsewhere 0
never_says elsewhere "Error opening translation file"
in_dir elsewhere_french "${dummy[@]}" "$vexo" coh1002m -rompath "$work/roms" -video none -sound none -seconds_to_run 1 -language French
says elsewhere_french "Error opening translation file French (looked in $work/elsewhere_french/language (no such folder))"

# A debug script with the debugger module that never stops is said not to run.
echo quit >"$work/quit.cmd"
in_dir script_none "${dummy[@]}" "$vexo" coh1002m "${sets[@]}" -video none -sound none -seconds_to_run 1 -debug -debugger none -debugscript "$work/quit.cmd"
status_is script_none 0
says script_none "The debug script $work/quit.cmd is not run"

# make run's script says what the run will do, and names a final frame only
# when this run wrote it.
repo=$(realpath "$(dirname "$0")/../..")
mkdir -p make_run/snap/coh1002m
cp saved/snap/coh1002m/final.png make_run/snap/coh1002m/final.png 2>/dev/null || echo old >make_run/snap/coh1002m/final.png
touch -d '2001-01-01' make_run/snap/coh1002m/final.png
(cd make_run && timeout -k 10 300 bash "$repo/scripts/run.sh" "$vexo" "$work/roms" -bogusopt >out.txt 2>&1)
says make_run "this run wrote no final frame"
never_says make_run "the last frame is in"
(cd make_run && timeout -k 10 300 bash "$repo/scripts/run.sh" "$vexo" "$work/roms" -seconds_to_run 1 -throttle >out.txt 2>&1)
says make_run "headless for 1 emulated second, throttled"
says make_run "the last frame is in"

# Under an X server: video "bgfx" from a folder without the shaders names the
# folder it looked in, and the Qt debugger's own notes are host noise.
if [ -n "$xvfb" ]; then
  x_env=(env DISPLAY=":$(head -n1 "$work/display")" LIBGL_ALWAYS_SOFTWARE=1 SDL_AUDIODRIVER=dummy "${no_leaks[@]}")
  in_dir bgfx_elsewhere "${x_env[@]}" "$vexo" coh1002m -rompath "$work/roms" -video bgfx -window -sound none -seconds_to_run 1
  says bgfx_elsewhere "Please check and reinstall the $work/bgfx_elsewhere/bgfx folder"
  echo go >"$work/go.cmd"
  in_dir qt_quiet "${x_env[@]}" QT_QPA_PLATFORM=xcb "$vexo" coh1002m "${sets[@]}" -window -video soft -sound none -seconds_to_run 1 \
    -debug -debugger qt -debugscript "$work/go.cmd"
  status_is qt_quiet 0
  never_says qt_quiet "QStandardPaths"
fi

if [ $failures -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every first run went as a user expects"
