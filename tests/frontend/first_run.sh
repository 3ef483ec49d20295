#!/usr/bin/env bash
# A new user's first runs, as the user makes them, over the sets make run's
# build writes: the start of coh1002m says nothing the user need not read
# (no checksum warning for files whose checksums nobody knows, no missing
# translation, no sound library's own lines); every board family's root
# starts and sounds after its first second; a state saved with sound loads
# without it and at another output rate and goes on exactly; two SIGTERMs
# leave a WAV that sox reads; a negative run time is refused.
#   first_run.sh PROGRAM BIOS_DIR MKSET LSAN_SUPPRESSIONS
set -u
vexo=$(realpath "$1") bios_dir=$(realpath "$2") mkset=$(realpath "$3") supp=$(realpath "$4")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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

# The default start, the host's sound module and all, as make run's window
# run would start it on a machine without a sound card.
in_dir default "$vexo" coh1002m "${sets[@]}" -video none -nothrottle -seconds_to_run 1
status_is default 0
for line in "WRONG CHECKSUMS" "EXPECTED:" "Error opening translation file" "ALSA lib" "XDG_RUNTIME_DIR"; do
  never_says default "$line"
done

# Every family's root, five seconds each, all at once: heard in each second
# after the first (a level a listener hears, and more than one value).
for root in "${roots[@]}"; do
  in_dir "$root" "$vexo" "$root" "${sets[@]}" -video none -sound none -nothrottle -seconds_to_run 5 -wavwrite sound.wav &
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

# A state saved at the end of the second emulated second with sound at the
# host's rate, loaded with no sound and at another rate: each goes on to the
# same last frame as the run that never stopped.
state_at_two='emu.add_machine_frame_notifier(function() if manager.machine.time.seconds >= 2 and not saved then saved = true manager.machine:save("two") end end)'
printf '%s\n' "$state_at_two" >save_at_two.lua
run_to_four=("$vexo" coh1002m "${sets[@]}" -video none -nothrottle -seconds_to_run 4 -snapview native -statename state)
in_dir straight env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "${run_to_four[@]}" -samplerate 48000
in_dir saved env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "${run_to_four[@]}" -samplerate 48000 -autoboot_script "$work/save_at_two.lua"
status_is straight 0
status_is saved 0
if [ -s saved/sta/state/two.sta ]; then
  for loaded in "-sound none" "-samplerate 22050"; do
    name=loaded_${loaded// /_}
    name=${name//-/}
    mkdir -p "$name/sta/state"
    cp saved/sta/state/two.sta "$name/sta/state/"
    # shellcheck disable=SC2086
    in_dir "$name" env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "${run_to_four[@]}" $loaded -state two
    status_is "$name" 0
    never_says "$name" "Could not load state"
    if ! cmp -s straight/snap/coh1002m/final.png "$name/snap/coh1002m/final.png"; then
      fail "$name: the last frame differs from the run that never stopped"
    fi
  done
else
  fail "saved: no state two.sta: $(tail -n 5 saved/out.txt)"
fi

# Two SIGTERMs once a second has passed: the WAV's header is written first.
mkdir -p twice
printf 'local f = io.open("one_second", "w")\nf:write("1")\nf:close()\n' >twice/one_second.lua
# (no timeout in between: it would pass each signal on twice)
(cd twice && exec env SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$vexo" coh1002m "${sets[@]}" \
  -video none -sound none -seconds_to_run 200 -autoboot_delay 1 -autoboot_script one_second.lua -wavwrite sound.wav >out.txt 2>&1) &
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

# A negative time to run is refused, naming the option, like a word.
for value in -3 abc; do
  in_dir "seconds_$value" "$vexo" coh1002m "${sets[@]}" -video none -sound none -seconds_to_run "$value"
  status_is "seconds_$value" 6
  says "seconds_$value" "seconds_to_run"
done

if [ $failures -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every first run went as a user expects"
