#!/usr/bin/env bash
# The debugger as a user starts it: "-debug -debugscript FILE" on the empty
# system, the script ending in "go", runs its second and exits 0; a script
# that is not there stops the start with the fatal error status 3 and a line
# naming it.
#   debug_script_runs.sh PROGRAM [PYTHON MKSET BIOS_DIR]
# Given the ZN test BIOS and the script that makes its sets, the console's
# commands run inside the ZN systems' runs as well, each run's console read
# back by a Lua script at its exit: on coh1002m a state saved at a
# breakpoint and loaded there again, and in a new process; points whose
# actions clear them; "out" of the board's subroutine past the return's
# delay slot, and stops with "gint" and "gex"; on coh1000c with -rewind,
# rewinds after two steps and after two steps over.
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

[ $# -ge 4 ] || exit 0
python=$2
mkset=$3
bios=$4
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$python" "$mkset" "$vexo" "$bios" roms coh1002m coh1000c > mkset.txt 2>&1 || { echo "FAIL: the ZN sets were not made"; cat mkset.txt; exit 1; }

# the console's lines, written when the machine stops
cat > console.lua <<'LUA'
emu.register_stop(function()
	local log = manager:machine():debugger().consolelog
	local file = io.open("console.txt", "w")
	for i = 1, #log do
		file:write(log[i], "\n")
	end
	file:close()
end)
LUA

# zn SYSTEM NAME [OPTION...]: runs NAME.cmd on the system for two seconds;
# its console goes to NAME.txt, its output to NAME.out
zn() {
  local system=$1 name=$2
  shift 2
  rm -f console.txt
  run "$system" -rompath roms -seconds_to_run 2 -nothrottle -noreadconfig -skip_gameinfo \
    -state_directory sta -cfg_directory cfg -nvram_directory nvram \
    -autoboot_script console.lua -debugscript "$name.cmd" "$@" > "$name.out" 2>&1
  local status=$?
  [ -f console.txt ] && mv console.txt "$name.txt" || : > "$name.txt"
  [ $status -eq 0 ] || fail "$name: exit status $status: $(tail -n 5 "$name.out")"
}

# in_order NAME LINE...: the console of NAME shows the lines, in that order
# (a LINE ending in "..." is the start of one)
in_order() {
  local name=$1 at=0 line found
  shift
  for line in "$@"; do
    found=$(awk -v at="$at" -v want="$line" 'BEGIN { n = length(want); prefix = substr(want, n - 2) == "..."; if (prefix) want = substr(want, 1, n - 3) }
      NR > at && ((prefix && index($0, want) == 1) || $0 == want) { print NR; exit }' "$name.txt")
    if [ -z "$found" ]; then
      fail "$name: no line \"$line\" after line $at of its console:"
      sed 's/^/    /' "$name.txt"
      return
    fi
    at=$found
  done
}

saved='State save attempted.  Please refer to window message popup for results.'
loaded='State load attempted.  Please refer to window message popup for results.'
rewind_error='Rewind error occured.  See error.log for details.'

# A state saved at a breakpoint and loaded at once: the machine stops again
# at the instruction it was saved at, and steps on from there. Without
# -rewind there is no state to rewind to.
cat > state.cmd <<'CMD'
bpset bfc00720
go
statesave st1
print pc
step
print pc
stateload st1
print pc
step
print pc
rewind
bpclear
go
CMD
zn coh1002m state
in_order state "Breakpoint 1 set" "Stopped at breakpoint 1" "$saved" BFC00720 BFC00724 "$loaded" BFC00720 BFC00724 "$rewind_error"
[ -s sta/coh1002m/st1.sta ] || fail "state: no state file sta/coh1002m/st1.sta"

# the state in a new process: the run starts at the saved instruction
cat > resume.cmd <<'CMD'
print pc
step
print pc
go
CMD
zn coh1002m resume -state st1
in_order resume BFC00720 BFC00724

# Points whose own actions clear them: a watchpoint by its number, all
# watchpoints (one over the stack), and a registerpoint; each still reports
# its stop. Before
# them a line over the console's 4095 characters.
echo "print $(printf '1+%.0s' $(seq 2100))1" > points.cmd
cat >> points.cmd <<'CMD'
wpset 80000100,4,w,1,{wpclear 1}
go
wpset 1f800300,f0,w,1,{wpclear}
go
rpset 1,{rpclear 1}
go
wplist
rplist
go
CMD
zn coh1002m points
in_order points "line too long (at most 4095 characters)" "Watchpoint 1 set" "Watchpoint 1 cleared" "Stopped at watchpoint 1 writing ..." \
  "Watchpoint 2 set" "Cleared all watchpoints" "Stopped at watchpoint 2 writing ..." "Registerpoint 1 set" "Registerpoint 1 cleared" "Stopped at registerpoint 1" \
  "No watchpoints currently installed" "No registerpoints currently installed"

# Rewind on coh1000c: nothing kept at the first stop; after two steps, and
# after two steps over, back to the state kept before the first of them.
cat > rewind.cmd <<'CMD'
rewind
print pc
step
step
print pc
rewind
print pc
go
CMD
zn coh1000c rewind -rewind
in_order rewind "$rewind_error" BFC00000 BFC00008 BFC00000

cat > rewind_over.cmd <<'CMD'
over
over
print pc
rewind
print pc
go
CMD
zn coh1000c rewind_over -rewind
in_order rewind_over BFC00008 BFC00000

# R3000 stepping and interrupt cases

# Out of the board's subroutine from its return: past the delay slot, at
# the caller's instruction after the call's own delay slot.
cat > out.cmd <<'CMD'
bpset bfc006f8
go
out
print pc
bpclear
go
CMD
zn coh1002m out
in_order out "Stopped at breakpoint 1" BFC00720

# The interrupt line of the board's controller stops "gint" and "gex" at the
# handler's first instruction.
cat > gint.cmd <<'CMD'
gint
print pc
go
CMD
zn coh1002m gint
in_order gint "Stopped on interrupt (CPU ':maincpu', IRQ 0)" BFC00180

cat > gex.cmd <<'CMD'
gex
print pc
go
CMD
zn coh1002m gex
in_order gex "Stopped on exception (CPU ':maincpu', exception 0)" BFC00180

[ $failures -eq 0 ] || exit 1
echo "debug script runs on the ZN systems: ok"
