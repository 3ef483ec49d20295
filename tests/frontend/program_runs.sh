#!/usr/bin/env bash
# The program as a user runs it, each case judged by its exit status, what it
# printed and the files it left: SIGINT and SIGTERM end a run as closing its
# window does, a second signal ends it once the files are finished; a default
# start prints only the program's own lines; a negative time limit is
# refused; a run ends cleanly under each SDL video driver, windowed and with
# "-video none"; missing and damaged ROM sets stop the start; files that
# cannot be written or read are named with the host's reason; what can be
# in the way of a save, and six runs saving into one folder at once.
#   program_runs.sh PROGRAM TEST_BIOS RUN_SH LSAN_SUPPRESSIONS [x11]
# With "x11" the runs go to an X server of their own (Xvfb) instead.
set -u
vexo=$(realpath "$1") bios=$(realpath "$2") run_sh=$(realpath "$3") supp=$(realpath "$4") mode=${5:-headless}
work=$(mktemp -d)
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
trap 'rm -rf "$work"' EXIT

export SDL_AUDIODRIVER=dummy LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
if [ "$mode" = x11 ]; then
  # -noreset: a server that resets as its last client leaves drops the
  # next run's connection while it does, which a busy machine makes likely
  exec 3<> "$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
  for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
  export DISPLAY=":$(head -n1 "$work/display")" LIBGL_ALWAYS_SOFTWARE=1
else
  unset DISPLAY WAYLAND_DISPLAY
fi
# what the GL libraries that SDL loads and unloads keep shows as leaks of
# unnamed modules; without GL (the dummy driver) leaks are still checked
gl_env=(ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0")

# the ZN test set: the test BIOS and a first key, the BIOS first and deflated
mkdir files roms
cp "$bios" files/m534002c-61.ic353
printf '\x31\x41\x59\x26\x53\x58\x97\x93' > files/mg01.ic652
(cd files && zip -q -X -j ../roms/coh1002m.zip m534002c-61.ic353 mg01.ic652) || fail "zip could not make the set"
# an autoboot script run after one emulated second leaves this file
printf 'local f = io.open("one_second", "w")\nf:write("1")\nf:close()\n' > one_second.lua

# Every run has a folder of its own and a deadline that only a fault reaches.
# start NAME ENV... -- ARGS...: starts the program in the background, $pid;
# the caller keeps the deadline, since timeout would pass on a signal twice
start() {
  local name=$1; shift
  local environment=()
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  mkdir -p "$work/$name"
  cd "$work/$name"
  env "${environment[@]}" $deadline "$vexo" "$@" >out.txt 2>&1 &
  pid=$!
  cd "$work"
}
# run NAME ENV... -- ARGS...: runs it to its end, the status in $work/NAME/status
run() {
  deadline="timeout -k 10 240" start "$@"
  wait $pid
  echo $? > "$work/$1/status"
}
deadline=
# ends NAME: waits for the started run to end, at most 30 s; its status then
ends() {
  for _ in $(seq 600); do kill -0 $pid 2>/dev/null || break; sleep 0.05; done
  if kill -0 $pid 2>/dev/null; then
    fail "$1: still running 30 s after the signal"
    kill -KILL $pid
  fi
  wait $pid; echo $? > "$work/$1/status"
}
# expect NAME STATUS LINE...: the run ended with STATUS and printed every LINE
expect() {
  local name=$1 want=$2; shift 2
  local got line
  got=$(cat "$work/$name/status")
  [ "$got" = "$want" ] || fail "$name: status $got, not $want: $(tail -n 5 "$work/$name/out.txt")"
  for line in "$@"; do
    grep -qF -- "$line" "$work/$name/out.txt" || fail "$name: no '$line' in: $(tail -n 5 "$work/$name/out.txt")"
  done
}
absent() { ! grep -qF -- "$2" "$work/$1/out.txt" || fail "$1 printed '$2': $(grep -F -- "$2" "$work/$1/out.txt" | head -n 3)"; }
has_files() { local f; for f in "${@:2}"; do [ -s "$work/$1/$f" ] || fail "$1 left no $f"; done; }
no_files() { local f; for f in "${@:2}"; do [ ! -e "$work/$1/$f" ] || fail "$1 left $f"; done; }

set_args=(coh1002m -rompath "$work/roms" -sound none)
if [ "$mode" = x11 ]; then
  signal_modes=(window)
  drivers=(x11)
else
  signal_modes=(headless)
  drivers=(offscreen dummy)
fi
driver_env() { if [ "$1" = dummy ]; then echo SDL_VIDEODRIVER=dummy; else echo SDL_VIDEODRIVER="$1" "${gl_env[@]}"; fi; }
mode_args() { if [ "$1" = window ]; then echo -window -resolution0 640x480; else echo -video none; fi; }

# A signal once an emulated second has passed: the run ends with 0 and
# writes its NVRAM and configuration. The host time it took is printed.
for signal_mode in "${signal_modes[@]}"; do
  driver=${drivers[-1]}
  for sig in INT TERM; do
    name=signal_${signal_mode}_$sig
    # shellcheck disable=SC2046
    start "$name" $(driver_env "$driver") -- "${set_args[@]}" $(mode_args "$signal_mode") \
      -seconds_to_run 200 -autoboot_delay 1 -autoboot_script "$work/one_second.lua"
    for _ in $(seq 1200); do [ -s "$work/$name/one_second" ] || ! kill -0 $pid 2>/dev/null && break; sleep 0.1; done
    if [ ! -s "$work/$name/one_second" ] || ! kill -0 $pid 2>/dev/null; then
      fail "$name: no emulated second passed: $(tail -n 5 "$work/$name/out.txt")"
      kill -KILL $pid 2>/dev/null; wait $pid 2>/dev/null
      continue
    fi
    sent=$(date +%s%N)
    kill -$sig $pid
    ends "$name"
    ended=$(date +%s%N)
    echo "$name: ended $(( (ended - sent) / 1000000 )) ms after SIG$sig"
    expect "$name" 0
    has_files "$name" cfg/default.cfg cfg/coh1002m.cfg nvram/coh1002m/at28c16
  done

  # two signals at once, of two kinds since two of one kind may arrive as
  # one: the one taken second ends the process by that signal, once the
  # orderly exit has finished its files (a WAV header that sox reads)
  name=signal_${signal_mode}_twice
  # shellcheck disable=SC2046
  start "$name" $(driver_env "$driver") -- "${set_args[@]}" $(mode_args "$signal_mode") \
    -seconds_to_run 200 -autoboot_delay 1 -autoboot_script "$work/one_second.lua" -wavwrite x.wav
  for _ in $(seq 1200); do [ -s "$work/$name/one_second" ] || ! kill -0 $pid 2>/dev/null && break; sleep 0.1; done
  kill -TERM $pid; kill -INT $pid
  ends "$name"
  status=$(cat "$work/$name/status")
  [ "$status" -eq 130 ] || [ "$status" -eq 143 ] || fail "$name: status $status, not that of SIGINT or SIGTERM"
  has_files "$name" x.wav cfg/default.cfg cfg/coh1002m.cfg nvram/coh1002m/at28c16
  # the header counts the samples of the emulated second (48 kHz), give or
  # take the frame the signals came in
  samples=$(soxi -s "$work/$name/x.wav" 2>&1)
  [ "$samples" -ge 40000 ] 2>/dev/null || fail "$name: the WAV header does not count the emulated second: $samples"
done

# One emulated second under each driver, windowed and not: status 0, the
# final frame written, and the soft renderer never speaks of OpenGL.
for driver in "${drivers[@]}"; do
  for window in window headless; do
    name=driver_${driver}_$window
    # shellcheck disable=SC2046
    run "$name" $(driver_env "$driver") -- "${set_args[@]}" $(mode_args "$window") -seconds_to_run 1 -nothrottle
    expect "$name" 0
    has_files "$name" snap/coh1002m/final.png
    absent "$name" "OpenGL"
  done
done
if [ "$mode" = x11 ]; then
  [ "$failures" -eq 0 ] || exit 1
  echo "all program runs on X passed"
  exit 0
fi

# A default start from the install folder, which holds the English
# catalogue where the default "languagepath" finds it, as the build folder
# does beside the program: no translation error, and nothing the libraries
# print of their own (SDL trying Wayland without XDG_RUNTIME_DIR, libasound
# without a sound card) unless -verbose; the program says once what is not
# available. The sound libraries' own allocations are not this run's to judge.
catalogue=$(dirname "$vexo")/language/English/strings.mo
if cmake --install "$(dirname "$vexo")" --prefix "$work/installed" >"$work/install.txt" 2>&1; then
  cmp -s "$catalogue" "$work/installed/language/English/strings.mo" || fail "the install put no catalogue in language/English: $(tail -n 3 "$work/install.txt")"
else
  fail "the install failed: $(tail -n 3 "$work/install.txt")"
fi
msgunfmt --force-po "$catalogue" > "$work/english.po" 2>&1 || fail "msgunfmt cannot read $catalogue: $(cat "$work/english.po")"
msgfmt --check -o /dev/null "$work/english.po" 2>"$work/english_check.txt" || fail "msgfmt --check: $(cat "$work/english_check.txt")"
grep -qF '"Language: en\n"' "$work/english.po" && grep -qF 'charset=UTF-8' "$work/english.po" \
  || fail "the English catalogue's header: $(cat "$work/english.po")"
[ "$(grep -c '^msgid ' "$work/english.po")" -eq 1 ] || fail "the English catalogue translates texts: $(head -n 30 "$work/english.po")"
default_env=(-u SDL_VIDEODRIVER -u SDL_AUDIODRIVER -u XDG_RUNTIME_DIR -u WAYLAND_DISPLAY "${gl_env[@]}")
run installed "${default_env[@]}" -- coh1002m -rompath "$work/roms" -video none -seconds_to_run 1 -nothrottle
expect installed 0
for line in "Error opening translation file" "Error reading translation file" "ALSA lib" "XDG_RUNTIME_DIR" "SDL:"; do
  absent installed "$line"
done
for line in "MIDI devices are not available" "The audio device is not available"; do
  [ "$(grep -cF -- "$line" "$work/installed/out.txt")" -le 1 ] || fail "installed: '$line' more than once"
done
# the host without an ALSA sequencer (as a machine without a sound card) is named once
if [ ! -e /dev/snd/seq ]; then
  expect installed 0 "MIDI devices are not available: the host's MIDI system did not open"
fi
(cd "$work/installed" && env "${default_env[@]}" timeout -k 10 240 "$vexo" coh1002m -rompath "$work/roms" -video none -seconds_to_run 1 -nothrottle -verbose >verbose.txt 2>&1)
echo $? > "$work/installed/status"
mv "$work/installed/verbose.txt" "$work/installed/out.txt"
expect installed 0 "Loaded 0 translations from file English" "Wayland: error: XDG_RUNTIME_DIR is invalid or not set in the environment."
if [ ! -e /dev/snd/seq ]; then
  expect installed 0 "ALSA lib seq_hw.c:" "open /dev/snd/seq failed: No such file or directory"
fi

# a negative time limit is refused as text that is no whole number is
for value in -3 abc 5x 2.6 0x3; do
  name=seconds_to_run_$value
  run "$name" SDL_VIDEODRIVER=dummy -- "${set_args[@]}" -video none -seconds_to_run "$value"
done
expect seconds_to_run_-3 6 'Error: option seconds_to_run expects a number of seconds from 0 up, not "-3"'
for value in abc 5x 2.6 0x3; do
  expect seconds_to_run_$value 6 "Error: option seconds_to_run expects an integer, not \"$value\""
done
# in an INI file such a line is refused, the file named, and the run (of
# the empty system: the options are the front-end's) goes on
mkdir -p "$work/ini_not_a_number"
printf 'frameskip 2.6\nspeed 0.05x\n' > "$work/ini_not_a_number/vexo.ini"
run ini_not_a_number SDL_VIDEODRIVER=dummy -- ___empty "${set_args[@]:1}" -video none -seconds_to_run 1 -nothrottle
expect ini_not_a_number 0 "While parsing" "vexo.ini:" 'Error: option frameskip expects an integer, not "2.6"' \
  'Error: option speed expects a number, not "0.05x"'
no_files seconds_to_run_-3 nvram/coh1002m/at28c16
# the average speed counts the run's seconds, as "seconds_to_run" does
name=average_two_seconds
run "$name" SDL_VIDEODRIVER=dummy -- "${set_args[@]}" -video none -seconds_to_run 2 -nothrottle
expect "$name" 0 "% (2 seconds)"

# a video value no renderer answers to falls back to soft
name=video_unknown
run "$name" SDL_VIDEODRIVER=dummy -- "${set_args[@]}" -video vulkan -window -seconds_to_run 1 -nothrottle
expect "$name" 0 "Invalid video value vulkan; reverting to software"

# a window the host cannot make ends the start as a fatal error, with the host's reason
name=window_refused
run "$name" SDL_VIDEODRIVER=dummy -- "${set_args[@]}" -video opengl -window -seconds_to_run 1 -nothrottle
expect "$name" 3 "OpenGL): OpenGL support is either not configured"
# a side past what the host makes is refused by name, as the option is read
name=resolution_too_large
run "$name" SDL_VIDEODRIVER=dummy -- "${set_args[@]}" -window -resolution0 65536x65536 -seconds_to_run 1 -nothrottle
expect "$name" 6 'Error: option resolution0 expects "auto" or <width>x<height>[x<depth>][@<refresh rate>] (sides 1 to 16384, depth 0 to 32, rate 1 to 1000), not "65536x65536"'

# make run's headless command line, pasted into a shell as it was printed
mkdir pasted
(cd pasted && timeout -k 10 240 bash "$run_sh" "$vexo" "$work/roms" >run_sh.txt 2>&1)
line=$(sed -n 's/^run: \(SDL_VIDEODRIVER=.*\)$/\1/p' pasted/run_sh.txt)
if [ -n "$line" ]; then
  mkdir pasted/again
  (cd pasted/again && env -u SDL_VIDEODRIVER -u SDL_AUDIODRIVER timeout -k 10 240 bash -c "$line" >out.txt 2>&1)
  status=$?
  [ "$status" -eq 0 ] || fail "the printed command line ended with $status: $(tail -n 5 pasted/again/out.txt)"
  [ -s pasted/again/snap/coh1002m/final.png ] || fail "the printed command line left no final frame"
else
  fail "run.sh printed no command line with its environment: $(grep '^run:' pasted/run_sh.txt)"
fi

# Sets that cannot run: status 2, the missing files named with the set and
# the folders they were sought in, and no NVRAM written by a machine that
# never ran.
mkdir -p sets/empty sets/one_missing sets/truncated sets/damaged
(cd files && zip -q -X -j ../sets/one_missing/coh1002m.zip m534002c-61.ic353)
head -c 1000 roms/coh1002m.zip > sets/truncated/coh1002m.zip
# bytes in the middle of the BIOS's deflate data
cp roms/coh1002m.zip sets/damaged/coh1002m.zip
printf '\xff%.0s' $(seq 64) | dd of=sets/damaged/coh1002m.zip bs=1 seek=200 conv=notrunc status=none
for set in empty:m534002c-61.ic353 one_missing:mg01.ic652 truncated:m534002c-61.ic353 damaged:m534002c-61.ic353; do
  name=set_${set%%:*}
  run "$name" SDL_VIDEODRIVER=dummy -- coh1002m -rompath "$work/sets/${set%%:*}" -sound none -video none -seconds_to_run 1
  # a member the archive holds but cannot give is said as such, not as missing
  said="${set#*:} NOT FOUND (tried in coh1002m)"
  if [ "$name" = set_damaged ]; then
    said="$work/sets/damaged/coh1002m.zip: ${set#*:} cannot be decompressed to the 524288 bytes it declares"
    absent "$name" "${set#*:} NOT FOUND"
  fi
  expect "$name" 2 "$said" "Folders searched (rompath): $work/sets/${set%%:*}" \
    "Required files are missing, the machine cannot be run."
  no_files "$name" nvram/coh1002m/at28c16
done

# Files that cannot be written or read: the file and the host's reason, on
# the error channel; a fatal one once, without an earlier announcement. The
# movies, which the front-end opens, on the empty system; the others on the
# set, whose sound, screen, settings, NVRAM and states they are.
touch afile
head -c 64 /dev/zero > "$work/garbage.sta"
while IFS='|' read -r name status system options message; do
  # shellcheck disable=SC2086
  run "$name" SDL_VIDEODRIVER=dummy -- "$system" "${set_args[@]:1}" -video none -seconds_to_run 1 -nothrottle $options
  expect "$name" "$status" "$message"
  absent "$name" "Ignoring VEXO exception"
  absent "$name" "osd_file::error"
done <<EOF
wavwrite|0|coh1002m|-wavwrite $work/afile/x.wav|Could not create WAV file $work/afile/x.wav: Not a directory
aviwrite|0|___empty|-aviwrite x.avi -snapshot_directory $work/afile/s|Could not create movie file $work/afile/s/x.avi: Not a directory
mngwrite|0|___empty|-mngwrite x.mng -snapshot_directory $work/afile/s|Could not create movie file $work/afile/s/x.mng: Not a directory
snapshot|0|coh1002m|-snapshot_directory $work/afile/s|Could not write snapshot: Error creating $work/afile/s/coh1002m/final.png: Not a directory
nvram|0|coh1002m|-nvram_directory $work/afile/n|Error creating $work/afile/n/coh1002m/at28c16: Not a directory
config|0|coh1002m|-cfg_directory $work/afile/c|Error creating $work/afile/c/coh1002m.cfg: Not a directory
record|3|coh1002m|-record x.inp -input_directory $work/afile/i|Fatal error: Could not create input recording $work/afile/i/x.inp: Not a directory
state_missing|0|coh1002m|-state missing|Could not load state sta/coh1002m/missing.sta: No such file or directory
state_damaged|0|coh1002m|-state $work/garbage.sta|Could not load state $work/garbage.sta: not a state of this machine (invalid header)
EOF
# a state that does not load leaves the run as it started
has_files state_missing nvram/coh1002m/at28c16
# FIFOs where the snapshot, the movie and the WAV file go are refused, never waited on
mkdir -p fifos/snap/coh1002m
mkfifo fifos/snap/coh1002m/final.png fifos/snap/x.avi fifos/x.wav
run fifos SDL_VIDEODRIVER=dummy -- "${set_args[@]}" -video none -seconds_to_run 1 -nothrottle -aviwrite x.avi -wavwrite x.wav
expect fifos 0 "Could not create WAV file x.wav: " "Could not create movie file snap/x.avi: " "Could not write snapshot: Error replacing snap/coh1002m/final.png: it is not a regular file (a FIFO)"
# a WAV file that cannot grow past 100 KB: the failed writes are named at its close
(trap '' XFSZ; ulimit -f 100; run wav_short SDL_VIDEODRIVER=dummy -- "${set_args[@]}" -video none -seconds_to_run 1 -nothrottle -wavwrite x.wav)
expect wav_short 0 "Could not write WAV file x.wav: File too large"
# no file may grow at all: every file that opens fails on its first write;
# the output goes through a pipe, to a file the limit does not hold
mkdir -p files_full/ini
printf 'comadd bfc00000,this run\ngo\n' > files_full/comment.cmd
(cd files_full && (trap '' XFSZ; ulimit -f 0; exec env SDL_VIDEODRIVER=dummy QT_QPA_PLATFORM=offscreen timeout -k 10 240 "$vexo" "${set_args[@]}" \
  -video none -seconds_to_run 1 -nothrottle -mngwrite x.mng -writeconfig -inipath ini -debug -debugscript comment.cmd) 2>&1 | cat > out.txt; exit "${PIPESTATUS[0]}")
echo $? > files_full/status
expect files_full 0 "Could not write movie file snap/x.mng: File too large" \
  "Could not write snapshot: Error writing snap/coh1002m/final.png: File too large" \
  "Error writing nvram/coh1002m/at28c16: File too large" "Error writing cfg/coh1002m.cfg: File too large" \
  "Error writing ini/coh1002m.ini: File too large" "Error writing comments/coh1002m.cmt: File too large"
absent files_full "png_error"

# What can be in the way of a save, each in one file of a run (the cfg
# files, the NVRAM, the -writeconfig INI and the comment file; -createconfig's
# vexo.ini and ui.ini): a link, a hard link, a FIFO or a folder at the name
# of the old fixed temporary file is neither followed nor removed; a target
# that is a link has the file it names replaced; a read-only one is left and
# said. Nothing else changes, every target is whole and no temporary file
# is left.
obstacles=(tmp_symlink tmp_hardlink tmp_fifo tmp_folder linked readonly)
previous() {
  case $1 in
    *.cfg) printf '<?xml version="1.0"?>\n<vexoconfig version="10"><system name="%s"/></vexoconfig>\n' "$2" ;;
    *.cmt) printf '<?xml version="1.0"?>\n<vexocommentfile version="1"><system name="coh1002m"/></vexocommentfile>\n' ;;
    *.ini) printf '# previous\n' ;;
    *) head -c 2080 /dev/zero ;;
  esac
}
# whole FILE: the file is complete of its kind
whole() {
  case $1 in
    *.cfg) xmllint --xpath '/vexoconfig/system' "$1" >/dev/null 2>&1 ;;
    *.cmt) xmllint --xpath '/vexocommentfile/system/cpu/comment' "$1" >/dev/null 2>&1 ;;
    *.ini) [ "$(grep -c '^[a-z]' "$1")" -gt 20 ] && [ -z "$(tail -c 1 "$1")" ] ;;
    *) [ "$(stat -c %s "$1")" -eq 2080 ] ;;
  esac
}
# obstacle KIND FILE: puts it in the way of FILE, which holds its previous contents
obstacle() {
  local kind=$1 file=$2
  mkdir -p "$(dirname "$file")"
  previous "$file" "$(basename "$file" .cfg)" > "$file"
  echo "victim of $file" > "$file.victim"
  case $kind in
    tmp_symlink) ln -s "$(basename "$file").victim" "$file.tmp" ;;
    tmp_hardlink) ln "$file.victim" "$file.tmp" ;;
    tmp_fifo) mkfifo "$file.tmp" ;;
    tmp_folder) mkdir "$file.tmp" ;;
    linked) mkdir -p keep; mv "$file" "keep/$(basename "$file")"; ln -s "$PWD/keep/$(basename "$file")" "$file" ;;
    readonly) chmod 444 "$file"; cp "$file" "$file.before" ;;
  esac
}
# cleared NAME KIND FILE: what the run left of FILE and what was in its way
cleared() {
  local name=$1 kind=$2 file=$3
  local at="$work/$name/$file"
  [ "$(cat "$at.victim")" = "victim of $file" ] || fail "$name: $kind: the file beside $file changed"
  case $kind in
    tmp_symlink) [ -L "$at.tmp" ] || fail "$name: $kind: the link at $file.tmp is gone" ;;
    tmp_hardlink|tmp_fifo|tmp_folder) [ -e "$at.tmp" ] && [ ! -L "$at.tmp" ] || fail "$name: $kind: $file.tmp is gone" ;;
  esac
  case $kind in
    linked) { [ -L "$at" ] && whole "$work/$name/keep/$(basename "$file")"; } || fail "$name: $kind: $file is no more a link to a whole file"
      ls "$work/$name/keep" | grep -E '\.[0-9A-Za-z]{8}\.tmp$' && fail "$name: a temporary file is left beside the file $file names" ;;
    readonly) { cmp -s "$at" "$at.before" && [ "$(stat -c %a "$at")" = 444 ]; } || fail "$name: $kind: the read-only $file changed"
      grep -qxF "Error replacing $file: it is read-only" "$work/$name/out.txt" || fail "$name: $kind: not said: $(tail -n 5 "$work/$name/out.txt")" ;;
    *) { [ -f "$at" ] && [ ! -L "$at" ] && whole "$at"; } || fail "$name: $kind: $file is not a whole file" ;;
  esac
  ls "$(dirname "$at")" | grep -E '\.[0-9A-Za-z]{8}\.tmp$' && fail "$name: a temporary file is left beside $file"
}
machine_files=(cfg/default.cfg cfg/coh1002m.cfg nvram/coh1002m/at28c16 ini/coh1002m.ini comments/coh1002m.cmt)
printf 'comadd bfc00000,this run\ngo\n' > comment.cmd
for round in 0 1 2; do
  name=in_the_way_$round
  mkdir -p "$name"
  for i in "${!machine_files[@]}"; do
    (cd "$name" && obstacle "${obstacles[$(( (i + 2 * round) % 6 ))]}" "${machine_files[$i]}")
  done
  run "$name" SDL_VIDEODRIVER=dummy QT_QPA_PLATFORM=offscreen -- "${set_args[@]}" -video none -seconds_to_run 1 -nothrottle \
    -writeconfig -inipath ini -debug -debugscript "$work/comment.cmd"
  expect "$name" 0
  for i in "${!machine_files[@]}"; do
    cleared "$name" "${obstacles[$(( (i + 2 * round) % 6 ))]}" "${machine_files[$i]}"
  done
done
for round in 0 1 2 3 4 5; do
  name=createconfig_in_the_way_$round
  mkdir -p "$name"
  (cd "$name" && obstacle "${obstacles[$round]}" vexo.ini && obstacle "${obstacles[$(( (round + 3) % 6 ))]}" ui.ini)
  run "$name" -- -createconfig
  # a file the verb could not write is its failure
  case "${obstacles[$round]} ${obstacles[$(( (round + 3) % 6 ))]}" in
    *readonly*) expect "$name" 3 "Unable to create file" ;;
    *) expect "$name" 0 ;;
  esac
  cleared "$name" "${obstacles[$round]}" vexo.ini
  # without its main file the verb writes none of the others
  if [ "${obstacles[$round]}" = readonly ]; then
    [ "$(cat "$name/ui.ini")" = "# previous" ] || fail "$name: ui.ini was written without vexo.ini"
  else
    cleared "$name" "${obstacles[$(( (round + 3) % 6 ))]}" ui.ini
  fi
done

# a value with a line end would write a line of its own into the INI
for value in $'a\nvolume -9' $'a\rb'; do
  name=createconfig_line_end
  run "$name" -- -createconfig -snapname "$value"
  expect "$name" 6 "Error: the value of option snapname holds a line end, which no INI line can hold"
  no_files "$name" vexo.ini
  rm -rf "${work:?}/$name"
done

# Values with quotes, '#', blanks and ';' go into vexo.ini in the lines that
# read back as written: a second -createconfig, reading it, writes it again
# byte for byte. One whose quotes leave a '#' outside them, which no line
# can carry, is refused when it is given, naming its option.
name=createconfig_values
values=(snapname 'snaps #2' statename '"quoted"' cheatpath ' lead' artpath 'trail ' ctrlrpath 'a;b c' comment_directory '#ff'
  hashpath 'say "hi" there' samplepath 'x#y # z' fontpath '"' crosshairpath 'a "#b')
lines=('snapname                  "snaps #2"' 'statename                 ""quoted""' 'cheatpath                 " lead"'
  'artpath                   "trail "' 'ctrlrpath                 "a;b c"' 'comment_directory         "#ff"'
  'hashpath                  "say "hi" there"' 'samplepath                "x#y # z"' 'fontpath                  "'
  'crosshairpath             a "#b')
given=()
for ((i = 0; i < ${#values[@]}; i += 2)); do given+=("-${values[i]}" "${values[i + 1]}"); done
run "$name" -- -createconfig "${given[@]}"
expect "$name" 0
for line in "${lines[@]}"; do grep -qxF -- "$line" "$name/vexo.ini" || fail "$name: no line '$line' in vexo.ini"; done
cp "$name/vexo.ini" "$name/first.ini"
run "$name" -- -createconfig
expect "$name" 0
cmp -s "$name/first.ini" "$name/vexo.ini" || fail "$name: vexo.ini read back and written again differs: $(diff "$name/first.ini" "$name/vexo.ini" | head -n 6)"
rm -rf "${work:?}/$name"
for value in '"snaps #2"' '"#"' '#"#'; do
  run "$name" -- -createconfig -snapname "$value"
  expect "$name" 6 "Error: the value of option snapname cannot be held by an INI line, which would read a '#' of it as a comment or drop its outer quotes"
  no_files "$name" vexo.ini
  rm -rf "${work:?}/$name"
done

# Six runs at once in one folder, three times over: every save succeeds
# (the last complete one wins) and every cfg file is whole.
mkdir together
for round in 1 2 3; do
  pids=()
  for i in 1 2 3 4 5 6; do
    (cd together && exec env SDL_VIDEODRIVER=dummy timeout -k 10 240 "$vexo" "${set_args[@]}" -video none -seconds_to_run 1 -nothrottle \
      >"out_${round}_$i.txt" 2>&1) &
    pids+=($!)
  done
  for i in 1 2 3 4 5 6; do
    wait "${pids[$((i - 1))]}" || fail "together: run $i of round $round ended with $?: $(tail -n 3 "together/out_${round}_$i.txt")"
  done
  grep -hE "Could not write|Error (creating|writing|renaming|replacing)" together/out_"$round"_*.txt && fail "together: a save failed in round $round"
  for f in cfg/default.cfg cfg/coh1002m.cfg; do
    whole "together/$f" || fail "together: $f is not whole after round $round"
  done
  [ "$(stat -c %s together/nvram/coh1002m/at28c16)" -eq 2080 ] || fail "together: the NVRAM is not whole after round $round"
done
ls together/cfg together/nvram/coh1002m | grep -F .tmp && fail "together: temporary files are left"

# -createconfig in a folder that has gone
mkdir gone
(cd gone && rmdir "$work/gone" && timeout -k 10 240 "$vexo" -createconfig >"$work/createconfig.txt" 2>&1)
status=$?
[ "$status" -eq 3 ] || fail "createconfig in a removed folder ended with $status"
grep -qF "Error creating vexo.ini: No such file or directory" createconfig.txt || fail "createconfig: $(cat createconfig.txt)"
[ "$(grep -c "vexo.ini" createconfig.txt)" -eq 2 ] || fail "createconfig printed its error more than once: $(cat createconfig.txt)"

[ "$failures" -eq 0 ] || exit 1
echo "all program runs passed"
