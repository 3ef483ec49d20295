#!/usr/bin/env bash
# The debugger as a user starts it: "-debug -debugscript FILE" on the empty
# system, the script ending in "go", runs its second and exits 0; a script
# that is not there, or a front-end that refuses to start, stops the start
# with the fatal error status 3 and a line naming it.
#   debug_script_runs.sh PROGRAM [PYTHON MKSET BIOS_DIR]
# Given the ZN test BIOS and the script that makes its sets, the console's
# commands run inside the ZN systems' runs as well, each run's console read
# back by a Lua script at its exit: on coh1002m a state saved at a
# breakpoint and loaded there again, and in a new process; points whose
# actions clear them; "out" of the board's subroutine past the return's
# delay slot, and stops with "gint" and "gex"; on coh1000c with -rewind,
# rewinds to the newest state of the timeline. Commands that must always
# end: bad step counts, scripts that source themselves or files that do not
# open, "out" of the interrupt handler, a thousand watchpoints, listings and
# dumps of huge ranges, long commands that a SIGTERM ends, and a hard reset
# from the script, which does not run it again. Two writers of one file are
# refused, and a damaged comment file is kept aside.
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
grep -qx "Fatal error: Cannot open command file 'absent.cmd': No such file or directory" out.txt || { echo "FAIL: the error does not name the missing script"; cat out.txt; exit 1; }

# A debugger front-end that refuses to start once the console is made ends
# the start with its fatal error, and nothing the console left behind runs
# after it is gone.
run -debugger imgui -debugscript script.cmd > out.txt 2>&1
status=$?
if grep -q "ImGui debugger requires" out.txt && [ $status -ne 3 ]; then
  echo "FAIL: the refused ImGui debugger exited $status, not 3"; cat out.txt; exit 1
fi

# The Qt debugger with no display to open ends the start with the fatal
# error status, naming the debuggers that need none, where the toolkit
# aborted the program.
env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy timeout 120 "$vexo" -debug -debugger qt \
  -video none -sound none -seconds_to_run 1 -debugscript script.cmd > out.txt 2>&1
status=$?
[ $status -eq 3 ] || { echo "FAIL: the Qt debugger without a display exited $status, not 3"; cat out.txt; exit 1; }
grep -q "^Fatal error: The Qt debugger needs a display.*-debugger gdbstub.*-debugger imgui.*-debugger none" out.txt || { echo "FAIL: the refusal does not say why"; cat out.txt; exit 1; }

# A display named that does not open, or a platform Qt has not, ends the
# start alike, naming what was tried and why, where Qt aborted the program;
# a window asked for on that display says what was tried before, and the
# ImGui debugger, its bgfx window made on no display, says the same. SDL
# keeps a D-Bus connection it makes for a named display past the exit, which
# is no leak of ours.
nowhere=:7919
starts=(
  "qt|soft|DISPLAY=$nowhere|the X display '$nowhere' named by DISPLAY does not open (no X server answers there, or it refused the connection)"
  "qt|none|DISPLAY=garbage|the X display 'garbage' named by DISPLAY does not open (it is no display name)"
  "qt|none|QT_QPA_PLATFORM=nosuchplatform|the platform 'nosuchplatform' named by QT_QPA_PLATFORM is none of Qt's (.*offscreen.*)"
  "imgui|bgfx|DISPLAY=$nowhere|the X display '$nowhere' named by DISPLAY does not open (no X server answers there, or it refused the connection)"
)
for start in "${starts[@]}"; do
  IFS='|' read -r debugger video setting reason <<< "$start"
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$setting" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
    timeout 120 "$vexo" -debug -debugger "$debugger" -video "$video" -sound none -seconds_to_run 1 -debugscript script.cmd > out.txt 2>&1
  status=$?
  [ $status -eq 3 ] || { echo "FAIL: the $debugger debugger with $setting exited $status, not 3"; cat out.txt; exit 1; }
  what="Qt"
  [ "$debugger" = imgui ] && what="ImGui"
  grep -q "^Fatal error: The $what debugger needs a display, and $reason: -debugger gdbstub" out.txt || { echo "FAIL: the $debugger debugger with $setting does not say why"; cat out.txt; exit 1; }
  if [ "$video" != none ]; then
    grep -qx "No window could be made: $reason; the run goes on without one" out.txt || { echo "FAIL: the window made with $setting does not say what was tried"; cat out.txt; exit 1; }
  fi
done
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
	-- the run's peak memory, for the commands whose cost must not grow with their range
	local status = io.open("/proc/self/status", "r")
	if status then
		for line in status:lines() do
			if line:find("^VmHWM:") then
				file:write(line, "\n")
			end
		end
		status:close()
	end
	file:close()
end)
LUA

# zn SYSTEM NAME [OPTION...]: runs NAME.cmd on the system for two seconds
# at most (a script whose cases are over runs on a frame, "gv", and quits);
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
no_rewind='No rewind state to go back to: rewinding is off (the rewind option keeps states)'
nothing_kept='No rewind state to go back to'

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
gv
quit
CMD
zn coh1002m state
in_order state "Breakpoint 1 set" "Stopped at breakpoint 1" "$saved" BFC00720 BFC00724 "$loaded" BFC00720 BFC00724 "$no_rewind"
[ -s sta/coh1002m/st1.sta ] || fail "state: no state file sta/coh1002m/st1.sta"

# the state in a new process: the run starts at the saved instruction
cat > resume.cmd <<'CMD'
print pc
step
print pc
gv
quit
CMD
zn coh1002m resume -state st1
in_order resume BFC00720 BFC00724

# Points whose own actions clear them: a watchpoint by its number, all
# watchpoints (one over the stack), and a registerpoint; each still reports
# its stop, and that its action cleared it. Before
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
gv
quit
CMD
zn coh1002m points
in_order points "points.cmd: line 1: line too long (at most 4095 characters)" "Watchpoint 1 set" "Watchpoint 1 cleared" "Stopped at watchpoint 1 writing ..." \
  "Watchpoint 2 set" "Cleared all watchpoints" "Stopped at watchpoint 2 writing ..." "Registerpoint 1 set" "Registerpoint 1 cleared" \
  "Stopped at registerpoint 1 (cleared by its action)" \
  "No watchpoints currently installed" "No registerpoints currently installed"

# Rewind on coh1000c: nothing kept at the first stop; after two steps, and
# after two steps over, back to the newest state kept, the one before the
# second of them.
cat > rewind.cmd <<'CMD'
rewind
print pc
step
step
print pc
rewind
print pc
gv
quit
CMD
zn coh1000c rewind -rewind
in_order rewind "$nothing_kept" BFC00000 BFC00008 BFC00004

cat > rewind_over.cmd <<'CMD'
over
over
print pc
rewind
print pc
gv
quit
CMD
zn coh1000c rewind_over -rewind
in_order rewind_over BFC00008 BFC00004

# Each rewind loads the newest state of the timeline the machine is on: the
# first after three steps the state before the third; after a run and two
# more steps, the states before those two, never one of the timeline the
# first rewind left.
cat > rewind_timeline.cmd <<'CMD'
step
step
step
print pc
rewind
print pc
gtime #100
print pc
step
print pc
step
rewind
print pc
rewind
print pc
gv
quit
CMD
zn coh1000c rewind_timeline -rewind
pcs=$(grep -E '^[0-9A-F]{8}$' rewind_timeline.txt | tr '\n' ' ')
read -r -a pc <<< "$pcs"
if [ ${#pc[@]} -ne 6 ] || [ "${pc[0]}" != BFC0000C ] || [ "${pc[1]}" != BFC00008 ] || [ "${pc[4]}" != "${pc[3]}" ] \
    || [ "${pc[5]}" != "${pc[2]}" ] || [ "${pc[2]}" = BFC00008 ]; then
  fail "rewind_timeline: the rewinds landed at ${pcs:-nothing}:"
  sed 's/^/    /' rewind_timeline.txt
fi

# R3000 stepping and interrupt cases

# Out of the board's subroutine from its return: past the delay slot, at
# the caller's instruction after the call's own delay slot.
cat > out.cmd <<'CMD'
bpset bfc006f8
go
out
print pc
bpclear
gv
quit
CMD
zn coh1002m out
in_order out "Stopped at breakpoint 1" BFC00720

# The interrupt line of the board's controller stops "gint" and "gex" at the
# handler's first instruction.
cat > gint.cmd <<'CMD'
gint
print pc
gv
quit
CMD
zn coh1002m gint
in_order gint "Stopped on interrupt (CPU ':maincpu', IRQ 0)" BFC00180

cat > gex.cmd <<'CMD'
gex
print pc
gv
quit
CMD
zn coh1002m gex
in_order gex "Stopped on exception (CPU ':maincpu', exception 0)" BFC00180

# A damaged state loaded at a stop: its error on the console, and the
# processor still at the stop.
mkdir -p sta/coh1002m
printf 'not a state' > sta/coh1002m/bad.sta
cat > bad_state.cmd <<'CMD'
bpset bfc00720
go
stateload bad
print pc
quit
CMD
zn coh1002m bad_state
in_order bad_state "Stopped at breakpoint 1" "Could not load state ..." "$loaded" BFC00720

# The same for a state of this machine whose body is damaged behind a
# whole header: the inflated body is checked before the pass is cut short.
if [ -s sta/coh1002m/st1.sta ]; then
  "$python" - sta/coh1002m/st1.sta sta/coh1002m/body.sta <<'PY'
import sys
data = bytearray(open(sys.argv[1], 'rb').read())
for i in range(48, min(len(data), 4096), 7):
    data[i] ^= 0x5a
open(sys.argv[2], 'wb').write(data)
PY
  sed 's/stateload bad/stateload body/' bad_state.cmd > bad_body.cmd
  zn coh1002m bad_body
  in_order bad_body "Stopped at breakpoint 1" "Could not load state ..." "$loaded" BFC00720
fi

# Counts that would never run down are errors naming the value, and the
# script goes on to its end; so does "gtime" without its time.
cat > counts.cmd <<'CMD'
step 0
over 0
step -1
over -1
over ffffffff
s (bfc00180)
gtime
print 600d
quit
CMD
zn coh1002m counts
in_order counts "Value '0' out of range..." "Value '0' out of range..." "Value '-1' out of range..." "Value '-1' out of range..." \
  "Value 'ffffffff' out of range..." "Value '(bfc00180)' out of range..." "counts.cmd: line 7: not enough parameters for command" 600D

# Sourcing: a script that sources itself nests to the bound and stops there
# with its error; a file that does not open is an error; an empty one runs
# nothing. Each time the calling script goes on, to its "quit".
printf 'source self.cmd\nprint 5e1f\n' > self.cmd
printf 'source self.cmd\nprint 600d\nquit\n' > source_self.cmd
zn coh1002m source_self
in_order source_self "Cannot source 'self.cmd': scripts nest at most ..." 5E1F 600D
printf 'source missing.cmd\nprint 600d\nsource /dev/null\nprint 600e\nquit\n' > source_missing.cmd
zn coh1002m source_missing
in_order source_missing "Cannot open command file 'missing.cmd': No such file or directory" 600D 600E

# "out" of the interrupt handler ends at its exception return, and the
# script goes on.
cat > out_handler.cmd <<'CMD'
gint
out
print 600d
quit
CMD
zn coh1002m out_handler
in_order out_handler "Stopped on interrupt (CPU ':maincpu', IRQ 0)" 600D

# A thousand watchpoints cost a thousand times one.
{
  for i in $(seq 0 999); do printf 'wpset %x,4,w\n' $((0x80100000 + 4 * i)); done
  echo 'print 600d'
  echo quit
} > watchpoints.cmd
start=$(date +%s)
zn coh1002m watchpoints
elapsed=$(( $(date +%s) - start ))
in_order watchpoints "Watchpoint 3E8 set" 600D
[ $elapsed -le 30 ] || fail "watchpoints: 1000 wpset lines took ${elapsed} s"

# Listings and dumps of huge ranges: the listing is written line by line in
# the memory a short one takes; a row past the range's length is cut to it
# and one past the line's limit is an error.
# (The sanitizer's quarantine of freed blocks would count as the listing's.)
peak() { sed -n 's/^VmHWM:[[:space:]]*\([0-9]*\) kB$/\1/p' "$1.txt"; }
no_quarantine="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=1"
printf 'dasm short.asm,bfc00000,10\nquit\n' > dasm_short.cmd
ASAN_OPTIONS=$no_quarantine zn coh1002m dasm_short
printf 'dasm long.asm,bfc00000,400000\nquit\n' > dasm_long.cmd
ASAN_OPTIONS=$no_quarantine zn coh1002m dasm_long
in_order dasm_long "Data dumped successfully"
lines=$(wc -l < long.asm)
[ "$lines" -eq $((0x400000 / 4)) ] || fail "dasm_long: $lines lines in the listing"
short_peak=$(peak dasm_short) long_peak=$(peak dasm_long)
if [ -z "$short_peak" ] || [ -z "$long_peak" ] || [ "$long_peak" -gt $((short_peak + 32768)) ]; then
  fail "dasm_long: peak memory ${long_peak:-?} kB beside ${short_peak:-?} kB for a short listing"
fi
cat > dump_rows.cmd <<'CMD'
dump row1.txt,80000000,10,1,1,100000000
dump row2.txt,80000000,10,1,1,ffffffffffffffff
dump row3.txt,80000000,100000,1,1,ffffffffffffffff
quit
CMD
zn coh1002m dump_rows
in_order dump_rows "Invalid row size! (must be at most 1000)" "Invalid row size! (must be at most 1000)" "Invalid row size! (must be at most 1000)"
for f in row1.txt row2.txt row3.txt; do
  [ ! -e $f ] || fail "dump_rows: the refused $f was written"
done

# A hard reset from the script makes a new machine that does not run the
# script again: it stops at its start for the user, where the script would
# start it over for ever. Each start warns of the set's missing dump. A Lua
# script (its state kept from start to start) sources a line at the second
# machine's first stop; sourced last, it runs before any script that
# machine was given: once the Lua script has been called a few times after
# that line with no hard reset pending, the machine has passed where a
# third start would come, and the Lua script ends the run.
cat > second_start.lua <<'LUA'
starts = (starts or 0) + 1
if starts == 2 then
	local sourced, after = false, 0
	emu.register_periodic(function()
		local machine = manager:machine()
		local debugger = machine:debugger()
		if starts ~= 2 or not debugger or debugger.execution_state ~= "stop" then
			return
		end
		if not sourced then
			sourced = true
			debugger:command("source past_start.cmd")
			return
		end
		-- a console command's redraw calls the script too: a few calls, so
		-- that the rest of the pass the line ran in is over
		local log = debugger.consolelog
		if log[#log] ~= "past the start" or machine.hard_reset_pending or machine.exit_pending then
			return
		end
		after = after + 1
		if after == 3 then
			local file = io.open("past_start.txt", "w")
			file:write("past the start\n")
			file:close()
			machine:exit()
		end
	end)
end
LUA
printf 'printf "past the start"\n' > past_start.cmd
printf 'hardreset\n' > hardreset.cmd
QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$vexo" coh1002m -debug -video none -sound none -rompath roms \
  -nothrottle -noreadconfig -skip_gameinfo -cfg_directory cfg -nvram_directory nvram -autoboot_script second_start.lua \
  -debugscript hardreset.cmd > hardreset.out 2>&1 &
pid=$!
starts() { grep -c "might not run correctly" hardreset.out; }
for _ in $(seq 1200); do
  [ -s past_start.txt ] || [ "$(starts)" -ge 3 ] || ! kill -0 $pid 2>/dev/null && break
  sleep 0.1
done
count=$(starts)
kill -TERM $pid 2>/dev/null
wait $pid
[ "$count" -eq 2 ] || fail "hardreset: $count machine starts where the reset makes one more"
[ -s past_start.txt ] || fail "hardreset: the second machine never stood at its start past its first pass: $(tail -n 5 hardreset.out)"

# One file, one writer: a second trace, or a save, into the file a trace
# writes (by any name of it) is refused until that trace ends. A comment file
# that does not load is kept aside and said, and the exit writes a new one
# with this run's comment.
mkdir -p comments
printf '<?xml version="1.0"?>\n<vexocommentfile version="1"><system name="coh1000c"><cpu tag=":maincpu"><comment address="0" color="0" crc="00000000">kept</comment></cpu></system></vexocommentfile' > comments/coh1000c.cmt
cp comments/coh1000c.cmt damaged.cmt
cat > one_writer.cmd <<'CMD'
trace same.tr,0
trace ./same.tr,1
save same.tr,bfc00000,4
trace off,0
trace same.tr,1
comadd bfc00000,new one
quit
CMD
zn coh1000c one_writer
refused="is written by the trace of CPU ':maincpu'; choose another"
in_order one_writer "Tracing CPU ':maincpu' to file same.tr" "File './same.tr' $refused" "File 'same.tr' $refused" "Stopped tracing on CPU ':maincpu'" "Tracing CPU ':audiocpu' to file same.tr"
grep -qx "Comment file comments/coh1000c.cmt is damaged: line 2: unclosed token" one_writer.out || fail "one_writer: the damaged comment file is not said: $(cat one_writer.out)"
cmp -s damaged.cmt comments/coh1000c.cmt.bad || fail "one_writer: the damaged comment file is not kept as comments/coh1000c.cmt.bad"
grep -q "new one" comments/coh1000c.cmt || fail "one_writer: the new comment file lacks the run's comment"

# SIGTERM during a long command ends the program at once: the command hears
# the exit request and says so; a file it was writing is not left as if
# written. Each script first writes a file, the sign that its long command
# has started.
long_commands=(
  "load /dev/zero,80000000,7fffffff|Exit requested, load stopped at ..."
  "dump big.txt,0,ffffffff|Exit requested, 'big.txt' not written"
  "save big.bin,0,ffffffff|Exit requested, 'big.bin' not written"
  "find 0,ffffffff,12345678|Exit requested, search stopped at ..."
  "dasm big.asm,0,ffffffff|Exit requested, 'big.asm' not written"
  "cheatinit ub,0,ffffffff|"
)
index=0
for row in "${long_commands[@]}"; do
  index=$((index + 1))
  command=${row%%|*} said=${row#*|}
  name=term$index
  # The signal may come between the marker and the long command's start,
  # and then ends the script before it: such a run is made again until the
  # console shows the command begun, never judged on which came first.
  for attempt in 1 2 3 4 5; do
  rm -f started.bin console.txt big.txt big.bin big.asm
  printf 'save started.bin,bfc00000,4\n%s\nquit\n' "$command" > $name.cmd
  QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy timeout 120 "$vexo" -debug -video none -sound none \
    coh1002m -rompath roms -seconds_to_run 2 -nothrottle -noreadconfig -skip_gameinfo \
    -state_directory sta -cfg_directory cfg -nvram_directory nvram \
    -autoboot_script console.lua -debugscript $name.cmd > $name.out 2>&1 &
  child=$!
  for _ in $(seq 600); do
    [ -s started.bin ] && break
    kill -0 $child 2>/dev/null || break
    sleep 0.1
  done
  if [ ! -s started.bin ]; then
    fail "$name ($command): its script never started"
    kill $child 2>/dev/null
    wait $child
    continue
  fi
  sent=$(date +%s%N)
  kill -TERM $child
  wait $child
  took=$(( ($(date +%s%N) - sent) / 1000000 ))
  [ -f console.txt ] && mv console.txt $name.txt || : > $name.txt
  [ $took -le 10000 ] || fail "$name ($command): ended ${took} ms after SIGTERM"
  for f in big.txt big.bin big.asm; do
    [ -e $f ] && fail "$name ($command): $f left behind"
  done
  grep -qxF ">$command" $name.txt && break
  done
  grep -qxF ">$command" $name.txt || fail "$name ($command): the command never began before the signal in five runs"
  [ -n "$said" ] && in_order $name "$said"
done

[ $failures -eq 0 ] || exit 1
echo "debug script runs on the ZN systems: ok"
