#!/usr/bin/env bash
# Number options given as a user mistypes them, one of each kind (a range in
# the table, a range checked in code, any int, a host option read at start),
# on the command line and in vexo.ini and ui.ini: each refusal ends the start
# with status 6 and names the option and the value, an INI line is refused
# by name and the run goes on, and the host's own start-up failures name
# the option that led to them.
#   option_value_runs.sh PROGRAM LSAN_SUPPRESSIONS
set -u
vexo=$(realpath "$1") supp=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# a home of its own, so that the INI files read are the ones written here
mkdir "$work/home"
export HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
unset DISPLAY WAYLAND_DISPLAY
short=(-seconds_to_run 1 -nothrottle)

# runs the empty system with the arguments; output in out.txt and err.txt
run() { timeout -k 10 120 "$vexo" ___empty "$@" >out.txt 2>err.txt; status=$?; }

expect() {  # status, text in the error output, arguments...
  local want=$1 text=$2
  shift 2
  run "$@"
  [ "$status" -eq "$want" ] || fail "$* ended with $status, not $want ($(head -c 300 err.txt))"
  grep -qF -- "$text" err.txt || fail "$*: '$text' missing ($(head -c 300 err.txt))"
}

# option, value, what the refusal says of the range or kind
refusals=(
  "rewind_capacity||an integer"
  "rewind_capacity|2049|a value from 1 to 2048"
  "brightness||a number"
  "contrast||a number"
  "speed||a number"
  "pause_brightness|1.001|a value from 0.0 to 1.0"
  "intscalex|17|a value from 0 to 16"
  "intscaley|-1|a value from 0 to 16"
  "beam_width_max|1e20|a value from 0 to 10"
  "flicker|2147483648|a value from 0 to 1"
  "beam_intensity_weight|1.5|a value from -1 to 1"
  "volume||an integer"
  "volume|1|a value from -32 to 0"
  "coin_impulse|99999999999999999999|an integer"
  "autoboot_delay|-1|a value from 0 to 2147483647"
  "samplerate||an integer"
  "http_port|x|an integer"
  "watchdog|-1|a value from 0 to 2147483647"
  "debugger_font_size|101|a value from -2147483648 to 100"
  "bench||an integer"
  "numscreens||an integer"
  "prescale||an integer"
  "audio_latency|0|a value from 1 to 5"
  "pa_latency||a number"
  "joystick_deadzone||a number"
  "resolution|640x480@60.5|\"auto\" or <width>x<height>[x<depth>][@<refresh rate>] (sides 1 to 16384, depth 0 to 32, rate 1 to 1000)"
  "aspect|4:3junk|\"auto\" or <width>:<height> (each a whole number from 1)"
  "numprocessors|1e3|\"auto\" or a whole number"
  "ui|Simple|simple or cabinet"
  "joystick_map|77788888888|\"auto\" or a joystick map (such as 7778...4445)"
)
for row in "${refusals[@]}"; do
  IFS='|' read -r option value says <<<"$row"
  expect 6 "Error: option $option expects $says, not \"$value\"" -video none -sound none "${short[@]}" "-$option" "$value"
done
# an empty rate with the SDL sound module no longer reaches the streams
expect 6 'Error: option samplerate expects an integer, not ""' -video none -sound sdl "${short[@]}" -samplerate ""

# the ends of the ranges run
for args in "-intscalex 16 -intscaley 0" "-rewind -rewind_capacity 2048" "-volume -32 -beam_intensity_weight -1"; do
  # shellcheck disable=SC2086
  run -video none -sound none "${short[@]}" $args
  [ "$status" -eq 0 ] || fail "$args ended with $status ($(head -c 300 err.txt))"
done
run -video none -sound sdl "${short[@]}" -samplerate 1000
[ "$status" -eq 0 ] || fail "samplerate 1000 with SDL sound ended with $status ($(head -c 300 err.txt))"

# an INI line is refused by name and the run goes on with the default
printf 'brightness\nrewind_capacity 0\nintscalex 17\ncoin_impulse 99999999999999999999\nvolume 1\n' > vexo.ini
printf 'font_rows 41\ninfos_text_size\nuse_background 2\n' > ui.ini
run -video none -sound none "${short[@]}"
[ "$status" -eq 0 ] || fail "the run with bad INI lines ended with $status"
for text in "vexo.ini:" 'Error: option brightness expects a number, not ""' \
    'Error: option rewind_capacity expects a value from 1 to 2048, not "0"' \
    'Error: option intscalex expects a value from 0 to 16, not "17"' \
    'Error: option coin_impulse expects an integer, not "99999999999999999999"' \
    'Error: option volume expects a value from -32 to 0, not "1"' "ui.ini:" \
    'Error: option font_rows expects a value from 25 to 40, not "41"' \
    'Error: option infos_text_size expects a number, not ""' \
    'Error: option use_background expects 0 or 1, not "2"'; do
  grep -qF -- "$text" err.txt || fail "INI: '$text' missing ($(head -c 600 err.txt))"
done
rm vexo.ini ui.ini

# a boolean is 0 or 1: each of these turned one on (debug 2 started the
# debugger) or left it off in silence; a file says its first five problems
printf 'debug 2\nconsole +1\nwindow yes\ncheat 0x1\nautosave 1e400\n' > vexo.ini
run -video none -sound none "${short[@]}"
[ "$status" -eq 0 ] || fail "the run with bad INI booleans ended with $status"
for text in 'debug expects 0 or 1, not "2"' 'console expects 0 or 1, not "+1"' 'window expects 0 or 1, not "yes"' \
    'cheat expects 0 or 1, not "0x1"' 'autosave expects 0 or 1, not "1e400"'; do
  grep -qF -- "Error: option $text" err.txt || fail "INI: '$text' missing ($(head -c 600 err.txt))"
done
rm vexo.ini

# the host's own start-up: each failure names the option it came from and
# ends with a status the README lists
expect 6 "Could not initialize SDL video with -videodriver nosuch: " -videodriver nosuch -video none "${short[@]}"
SDL_VIDEODRIVER=nosuch expect 3 "Could not initialize SDL video with SDL_VIDEODRIVER=nosuch (-videodriver auto): " -video none "${short[@]}"
expect 0 "numprocessors 2147483648 is more than 32767. Assuming 32767 ..." -video none -sound none "${short[@]}" -numprocessors 2147483648
expect 0 'Invalid scalemode value ""; reverting to none' -video none -sound none "${short[@]}" -scalemode ""

[ "$failures" -eq 0 ] || exit 1
echo "all option value runs passed"
