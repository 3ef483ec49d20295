#!/usr/bin/env bash
# The program end to end on SDL's dummy drivers: the verbose start-up
# report, the start-up failure, the processor count and the driver choice.
set -u
vexo="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# runs the program; its output in out.txt and err.txt, its status in $status
run() { "$vexo" "$@" >out.txt 2>err.txt; status=$?; }

expect_in() {  # file, text
  grep -qF -- "$2" "$1" || fail "'$2' missing from $1 ($(head -c 300 "$1"))"
}

run ___empty -bench 1 -verbose
[ "$status" -eq 0 ] || fail "verbose bench run ended with $status: $(cat err.txt)"
for text in "Available videodrivers: " "Current Videodriver: dummy" "Adding monitor screen0 (" \
    "Build version:      " "Build architecure:  " "Build defines 1:    " "SDL/OpenGL defines: SDL_COMPILEDVERSION=" \
    "Compiler defines A: " "Compiler defines B: " "Compiler defines C: " "Available audio drivers: "; do
  expect_in out.txt "$text"
done
[ "$(grep -c '^Build defines 1:    ' out.txt)" -eq 2 ] || fail "the second 'Build defines 1' line is missing"

run ___empty -bench 1
[ "$status" -eq 0 ] || fail "quiet bench run ended with $status"
for text in "Available videodrivers" "Build version" "Adding monitor"; do
  grep -qF "$text" out.txt err.txt && fail "'$text' printed without -verbose"
done

# the start-up failure is a fatal error of the machine, which unwinds, and
# says where the driver came from
SDL_VIDEODRIVER=nosuch "$vexo" ___empty -bench 1 >out.txt 2>err.txt; status=$?
[ "$status" -eq 3 ] || fail "an unknown video driver ended with $status"
expect_in err.txt "Could not initialize SDL video with SDL_VIDEODRIVER=nosuch (-videodriver auto): "

# "auto" leaves the environment's choice, any other value replaces it
SDL_VIDEODRIVER=nosuch "$vexo" ___empty -bench 1 -videodriver auto >out.txt 2>err.txt; status=$?
[ "$status" -eq 3 ] || fail "videodriver auto did not keep the exported driver ($status)"
SDL_VIDEODRIVER=nosuch "$vexo" ___empty -bench 1 -videodriver dummy >out.txt 2>err.txt; status=$?
[ "$status" -eq 0 ] || fail "videodriver dummy did not replace the exported driver ($status)"

warning="numprocessors < 1 doesn't make much sense. Assuming auto ..."
for count in 0 -2; do
  run ___empty -bench 1 -numprocessors "$count"
  [ "$status" -eq 0 ] || fail "numprocessors $count ended with $status"
  expect_in err.txt "$warning"
done
# a count read in part is refused by name
for count in x 4abc 1e3; do
  run ___empty -bench 1 -numprocessors "$count"
  [ "$status" -eq 6 ] || fail "numprocessors $count ended with $status, not 6"
  expect_in err.txt "Error: option numprocessors expects \"auto\" or a whole number, not \"$count\""
done
run ___empty -bench 1 -numprocessors 3
grep -qF "$warning" err.txt && fail "numprocessors 3 warned"

run ___empty -seconds_to_run 1 -nothrottle -video none -sound alsa
expect_in err.txt "Value alsa not supported for option sound - falling back to auto"

# "bench" takes sound away at the highest priority, whatever the command line asks
run ___empty -bench 1 -sound sdl -verbose
[ "$status" -eq 0 ] || fail "bench with -sound sdl ended with $status"
grep -qF "Audio: Start initialization" out.txt && fail "bench 1 still started SDL sound"
run ___empty -seconds_to_run 1 -nothrottle -video none -sound sdl -verbose
expect_in out.txt "Audio: Start initialization"

# the X11 light guns need an X display; without one "auto" takes their place
DISPLAY= run ___empty -bench 1 -lightgunprovider x11
[ "$status" -eq 0 ] || fail "lightgunprovider x11 ended with $status"
expect_in err.txt "Value x11 not supported for option lightgunprovider - falling back to auto"

# the SDL mouse and joysticks are what "auto" takes; a pad that "joy_idx1"
# names but that is absent keeps its place as a device without items
run ___empty -bench 1 -verbose -joy_idx1 "Absent Pad"
[ "$status" -eq 0 ] || fail "run with an absent joy_idx1 pad ended with $status"
expect_in out.txt "Mouse: Registered System mouse"
expect_in out.txt "Joystick mapping: Logical id 1: AbsentPad"
expect_in out.txt "Joystick: AbsentPad [GUID 00000000000000000000000000000000]"
expect_in out.txt "Joystick:   ...  Physical id -1 mapped to logical id 1"

run -listmidi
[ "$status" -eq 0 ] || fail "listmidi ended with $status"
run -listnetwork
[ "$status" -eq 0 ] || fail "listnetwork ended with $status"

[ "$failures" -eq 0 ] || exit 1
echo "all host runs passed"
