#!/usr/bin/env bash
# The debugger as a user starts it: "-debug -debugscript FILE" on the empty
# system, the script ending in "go", runs its second and exits 0; a script
# that is not there stops the start with the fatal error status 3 and a line
# naming it.
#   debug_script_runs.sh PROGRAM
set -u
vexo=$(realpath "$1")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset DISPLAY WAYLAND_DISPLAY
run() { QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy timeout 120 "$vexo" -debug -video none -sound none -seconds_to_run 1 "$@"; }

printf 'temp0=1 // set\nbpset 0\ngo\n' > script.cmd
run -debugscript script.cmd > out.txt 2>&1
status=$?
[ $status -eq 0 ] || { echo "FAIL: the run with the script exited $status"; cat out.txt; exit 1; }

run -debugscript absent.cmd > out.txt 2>&1
status=$?
[ $status -eq 3 ] || { echo "FAIL: the run with a missing script exited $status, not 3"; cat out.txt; exit 1; }
grep -qx "Fatal error: Cannot open command file 'absent.cmd'" out.txt || { echo "FAIL: the error does not name the missing script"; cat out.txt; exit 1; }
echo "debug script runs: ok"
