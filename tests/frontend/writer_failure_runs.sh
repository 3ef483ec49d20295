#!/usr/bin/env bash
# The writers a run drives, each in every run of the table: the error log
# (-log), the debugger's "snap" (its console line read back at the stop), a
# script's screen:snapshot with a name, the snapshot key's under a -snapname
# that numbers none, the final snapshot of -seconds_to_run, the burn-in
# picture of -burnin, the cheat file output.xml that loading cheats writes,
# the WAV recording of -wavwrite, the movies of -aviwrite and -mngwrite, the
# input recording of -record with its timecode file, and the debugger's file
# commands save, dump, dasm, memdump and trace. Each run has one
# thing in the way of every file: no file may grow (a size limit, SIGXFSZ
# ignored), a device node (made here with mknod, so only when run as root),
# a folder, or a folder that is not there yet. Where the write fails, the
# failure is said with the file and the host's reason, where it was asked
# (the console, the script's result) as well, and what was there before is
# left as it was: the older file whole, the device a device, the folder
# with its file. A missing folder is made and the file written. A trace is
# written as it goes, in place: its failure is said, and no older trace kept.
# The recorders and the debugger's commands take a device as the user's
# choice: into one that takes nothing their failure is said, and it stays.
# An input recording or timecode file that cannot be made ends the start,
# so its folder has a run of its own; a start that fails for want of ROMs
# keeps the older recording, timecode file, movies and WAV. The UI font's
# cache meets the same obstacles; -createconfig meets SIGTERM while it
# replaces vexo.ini; and folders that cannot be made are said with why.
#   writer_failure_runs.sh PROGRAM TEST_BIOS LSAN_SUPPRESSIONS
set -u
vexo=$(realpath "$1") bios=$(realpath "$2") supp=$(realpath "$3")
work=$(mktemp -d)
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
trap 'rm -rf "$work"' EXIT
# kept here, where the ordinary user's run below can read it too
cp "$supp" "$work/lsan.supp" && supp=$work/lsan.supp
unset DISPLAY WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy QT_QPA_PLATFORM=offscreen \
  LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"

mkdir files roms
cp "$bios" files/m534002c-61.ic353
printf '\x31\x41\x59\x26\x53\x58\x97\x93' > files/mg01.ic652
(cd files && zip -q -X -j ../roms/coh1002m.zip m534002c-61.ic353 mg01.ic652) || fail "zip could not make the set"

printf 'snap x\nsave dbg/s.bin,0,100\ndump dbg/d.txt,0,100\ndasm dbg/a.asm,0,100\nmemdump dbg/m.txt\ntrace dbg/t.txt\nstep\ntrace off\ngo\n' > snap.cmd
# the named snapshot's result, and the console's lines, on the error output:
# a size limit would hold a file the script wrote them to
cat > writers.lua <<'LUA'
local asked = false
emu.register_frame_done(function ()
  if asked then return end
  asked = true
  local err, why = manager:machine().screens[":screen"]:snapshot("y.png")
  emu.print_error("snapshot: " .. tostring(err) .. " " .. tostring(why))
  -- the snapshot key's: a -snapname of no number names one file
  manager:machine():video():snapshot()
end)
emu.register_stop(function ()
  for _, line in ipairs(manager:machine():debugger().consolelog) do emu.print_error("console: " .. line) end
end)
LUA
printf 'STARTFONT 2.1\nFONTBOUNDINGBOX 8 10 0 -2\nCHARS 1\nSTARTCHAR A\nENCODING 65\nDWIDTH 8 0\nBBX 8 2 0 0\nBITMAP\nFF\n81\nENDCHAR\nENDFONT\n' > tiny.bdf
cat > cheat.xml <<'XML'
<?xml version="1.0"?>
<vexocheat version="1">
  <cheat desc="Kept">
    <script state="run"><action>temp0=1</action></script>
  </cheat>
</vexocheat>
XML

# run NAME LIMIT [ARGS...]: the writers' run in NAME, whose snap and cheat
# folders the caller made; LIMIT is the file size limit in blocks, or none.
# The output goes through a pipe, to a file the limit does not hold.
run() {
  local name=$1 limit=$2
  shift 2
  (cd "$work/$name" && (trap '' XFSZ; [ "$limit" = none ] || ulimit -f "$limit"
    exec timeout -k 10 240 "$vexo" coh1002m -rompath "$work/roms" -sound none -video none -nothrottle -seconds_to_run 2 \
      -burnin -cheat -debug -debugscript "$work/snap.cmd" -autoboot_delay 0 -autoboot_script "$work/writers.lua" "$@") 2>&1 | cat > out.txt
    exit "${PIPESTATUS[0]}")
  echo $? > "$work/$name/status"
}
# expect NAME STATUS LINE...: the run ended with STATUS and printed every LINE whole
expect() {
  local name=$1 want=$2; shift 2
  local got line
  got=$(cat "$work/$name/status")
  [ "$got" = "$want" ] || fail "$name: status $got, not $want: $(tail -n 5 "$work/$name/out.txt")"
  for line in "$@"; do
    grep -qxF -- "$line" "$work/$name/out.txt" || fail "$name: no line '$line' in: $(grep -v '^ \|^$' "$work/$name/out.txt" | tail -n 12)"
  done
}
# the files the writers write, below the run's folder: those replaced whole,
# and those a device takes in place
targets=(snap/x.png snap/y.png snap/coh1002m/final.png snap/coh1002m/burnin-screen.png snap/coh1002m/fixed.png cheat/output.xml fp/tiny.bdc)
taken=(snd/w.wav snap/mv/a.avi snap/mv/m.mng rec/r.inp rec/r.inp.timecode dbg/s.bin dbg/d.txt dbg/a.asm dbg/m.txt)
# the recorders' options, the movies below the snapshot folder
recorders=(-wavwrite snd/w.wav -aviwrite mv/a.avi -mngwrite mv/m.mng -record r.inp -input_directory rec -record_timecode)
# the UI font, whose cache fp/tiny.bdc is made beside it
font=(-uifont tiny.bdf -fontpath fp)
# prepare NAME: the run's folder, its snapshot, recording and debugger
# folders, the cheat file and the font
prepare() {
  mkdir -p "$work/$1/snap/coh1002m" "$work/$1/snap/mv" "$work/$1/cheat" "$work/$1/snd" "$work/$1/rec" "$work/$1/dbg" "$work/$1/fp"
  cp cheat.xml "$work/$1/cheat/coh1002m.xml"
  cp tiny.bdf "$work/$1/fp/tiny.bdf"
}

# no file may grow: every write fails, and the older files stay whole
prepare full
for f in "${targets[@]}" "${taken[@]}" dbg/t.txt error.log; do echo older > "full/$f"; done
run full 0 -log -cheatpath cheat "${recorders[@]}" -snapname %g/fixed "${font[@]}"
expect full 0 \
  "Error writing fp/tiny.bdc: File too large" \
  "Could not write WAV file snd/w.wav: File too large" \
  "Error creating AVI: write error: snap/mv/a.avi: File too large" \
  "Could not write movie file snap/mv/m.mng: File too large" \
  "Could not write input recording rec/r.inp: File too large; the older file is kept" \
  "Could not write input timecode file rec/r.inp.timecode: File too large" \
  "console: Error writing file 'dbg/s.bin': File too large" \
  "console: Error writing file 'dbg/d.txt': File too large" \
  "console: Error writing file 'dbg/a.asm': File too large" \
  "console: Error writing file 'dbg/m.txt': File too large" \
  "console: Error writing the trace of CPU ':maincpu': dbg/t.txt: File too large" \
  "Could not write the error log error.log: File too large; nothing more is written to it" \
  "console: Could not save screen #0 snapshot: Error writing snap/x.png: File too large" \
  "snapshot: failure Error writing snap/y.png: File too large" \
  "Could not write snapshot: Error writing snap/coh1002m/final.png: File too large" \
  "Could not write the burn-in picture: Error writing snap/coh1002m/burnin-screen.png: File too large" \
  "Could not write snapshot: Error writing snap/coh1002m/fixed.png: File too large" \
  "Could not write the cheat file output.xml: Error writing cheat/output.xml: File too large"
for f in "${targets[@]}" "${taken[@]}"; do
  [ "$(cat "full/$f")" = older ] || fail "full: $f is not the older file: $(head -c 60 "full/$f" | od -c | head -n 2)"
done
ls full/snap full/cheat full/snap/coh1002m full/snap/mv full/snd full/rec full/dbg full/fp | grep -q '\.tmp$' && fail "full: temporary files left: $(ls -R full)"

# a device or a folder at every name: refused as what it is, and left so
for kind in device folder; do
  if [ "$kind" = device ] && [ "$(id -u)" != 0 ]; then
    echo "device: not run as root, no device node can be made: skipped"
    continue
  fi
  prepare "$kind"
  for f in "${targets[@]}" "${taken[@]}" dbg/t.txt; do
    if [ "$kind" = device ]; then
      # the null device's numbers, where a write would be taken and lost; the
      # full device's for the writers that take a device, to refuse the write
      case " ${targets[*]} " in *" $f "*) mknod "$kind/$f" c 1 3 ;; *) mknod "$kind/$f" c 1 7 ;; esac
    else
      mkdir "$kind/$f" && echo kept > "$kind/$f/kept"
    fi
  done
  if [ "$kind" = device ]; then
    # a device is named as it stands, never found in a folder the options give
    d=$work/device
    run device none -cheatpath cheat -wavwrite snd/w.wav -aviwrite "$d/snap/mv/a.avi" -mngwrite "$d/snap/mv/m.mng" \
      -record "$d/rec/r.inp" -record_timecode -snapname %g/fixed "${font[@]}"
  else
    run folder none -cheatpath cheat -wavwrite snd/w.wav -aviwrite mv/a.avi -mngwrite mv/m.mng -snapname %g/fixed "${font[@]}"
  fi
  what=$([ "$kind" = device ] && echo "a character device" || echo "a folder")
  if [ "$kind" = device ]; then
    expect device 0 \
      "Could not write WAV file snd/w.wav: No space left on device" \
      "Error creating AVI: write error: $d/snap/mv/a.avi: No space left on device" \
      "Could not write movie file $d/snap/mv/m.mng: No space left on device" \
      "Could not write input recording $d/rec/r.inp: No space left on device; the file, which this run did not make, keeps what was written" \
      "Could not write input timecode file $d/rec/r.inp.timecode: No space left on device" \
      "console: Error writing file 'dbg/s.bin': No space left on device" \
      "console: Error writing file 'dbg/d.txt': No space left on device" \
      "console: Error writing file 'dbg/a.asm': No space left on device" \
      "console: Error writing file 'dbg/m.txt': No space left on device" \
      "console: Error writing the trace of CPU ':maincpu': dbg/t.txt: No space left on device"
  else
    expect folder 0 \
      "Could not create WAV file snd/w.wav: a folder" \
      "Could not create movie file snap/mv/a.avi: a folder" \
      "Could not create movie file snap/mv/m.mng: a folder" \
      "console: Error opening file 'dbg/s.bin': a folder" \
      "console: Error opening file 'dbg/d.txt': a folder" \
      "console: Error opening file 'dbg/a.asm': a folder" \
      "console: Error opening file 'dbg/m.txt': a folder" \
      "console: Error opening file 'dbg/t.txt': a folder"
  fi
  expect "$kind" 0 \
    "console: Could not save screen #0 snapshot: Error replacing snap/x.png: it is not a regular file ($what)" \
    "snapshot: access_denied Error replacing snap/y.png: it is not a regular file ($what)" \
    "Could not write snapshot: Error replacing snap/coh1002m/final.png: it is not a regular file ($what)" \
    "Could not write the burn-in picture: Error replacing snap/coh1002m/burnin-screen.png: it is not a regular file ($what)" \
    "Could not write snapshot: Error replacing snap/coh1002m/fixed.png: it is not a regular file ($what)" \
    "Could not write the cheat file output.xml: Error replacing cheat/output.xml: it is not a regular file ($what)" \
    "Error replacing fp/tiny.bdc: it is not a regular file ($what)"
  for f in "${targets[@]}" "${taken[@]}" dbg/t.txt; do
    # the folder run's recording has a run of its own, below
    [ "$kind" = folder ] && case $f in rec/*) continue ;; esac
    if [ "$kind" = device ]; then
      [ -c "$kind/$f" ] || fail "$kind: $f is no longer the device: $(ls -l "$kind/$f")"
    else
      [ "$(cat "$kind/$f/kept" 2>/dev/null)" = kept ] || fail "$kind: $f is no longer the folder with its file: $(ls -la "$kind/$f")"
    fi
  done
  # the error log: its run cannot start, and says why
  mkdir -p "$kind-log"
  if [ "$kind" = device ]; then mknod "$kind-log/error.log" c 1 3; else mkdir "$kind-log/error.log"; fi
  prepare "$kind-log"
  run "$kind-log" none -log -cheatpath cheat
  expect "$kind-log" 3 "Could not open the error log error.log: $([ "$kind" = device ] && echo "not a regular file (a character device)" || echo "Is a directory")" \
    "Fatal error: running_machine::run: unable to open log file"
  [ "$kind" = device ] && { [ -c "$kind-log/error.log" ] || fail "$kind-log: error.log is no longer the device"; }
  [ "$kind" = folder ] && { [ -d "$kind-log/error.log" ] || fail "$kind-log: error.log is no longer the folder"; }
done

# a folder at the timecode file's name ends the start, said with what is in
# the way; the recording begun beside it keeps the older one
mkdir -p folder-rec/rec/r.inp.timecode
echo older > folder-rec/rec/r.inp
run folder-rec none -record r.inp -input_directory rec -record_timecode
expect folder-rec 3 "Fatal error: Could not create input timecode file rec/r.inp.timecode: a folder"
[ "$(cat folder-rec/rec/r.inp)" = older ] || fail "folder-rec: rec/r.inp is not the older file"
[ -d folder-rec/rec/r.inp.timecode ] || fail "folder-rec: the folder in the way is gone"
ls folder-rec/rec | grep -q '\.tmp$' && fail "folder-rec: temporary files left: $(ls folder-rec/rec)"

# a start that fails (no ROMs) records nothing: every older file stays whole
prepare nostart
mkdir -p nostart/noroms
for f in snd/w.wav snap/mv/a.avi snap/mv/m.mng rec/r.inp rec/r.inp.timecode; do echo older > "nostart/$f"; done
(cd nostart && timeout -k 10 60 "$vexo" coh1002m -rompath noroms -sound none -video none "${recorders[@]}" > out.txt 2>&1; echo $? > status)
expect nostart 2 "Fatal error: Required files are missing, the machine cannot be run."
for f in snd/w.wav snap/mv/a.avi snap/mv/m.mng rec/r.inp rec/r.inp.timecode; do
  [ "$(cat "nostart/$f")" = older ] || fail "nostart: $f is not the older file: $(head -c 60 "nostart/$f" | od -c | head -n 2)"
done
ls nostart/snap/mv nostart/snd nostart/rec | grep -q '\.tmp$' && fail "nostart: temporary files left: $(ls -R nostart)"

# SIGTERM while -createconfig stores vexo.ini ends it as it ends a run: the
# older file whole, no temporary left. Reading the older file (64 MiB of
# empty lines) before replacing it keeps the temporary there long enough
# for the signal to come while it is.
mkdir -p term
head -c $((64 << 20)) /dev/zero | tr '\0' '\n' > term/vexo.ini
(cd term && exec "$vexo" -createconfig -noreadconfig > out.txt 2>&1) &
pid=$!
for _ in $(seq 3000); do
  compgen -G "term/vexo.ini.*.tmp" > /dev/null && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.01
done
kill -TERM "$pid"
wait "$pid"
echo $? > term/status
expect term 0 "vexo.ini is not written: the exit was asked for"
[ "$(stat -c %s term/vexo.ini)" = $((64 << 20)) ] && [ -z "$(tr -d '\n' < term/vexo.ini | head -c 1)" ] || fail "term: vexo.ini is not the older file"
ls term | grep -q '\.tmp$' && fail "term: temporary files left: $(ls term)"

# folders that cannot be made, as an ordinary user (nobody, when run as
# root) meets a read-only parent: said with the reason they could not be made
mkdir -p user/ro user/home
chmod 0555 user/ro
user=()
user_vexo=$vexo
if [ "$(id -u)" = 0 ]; then
  chmod 755 "$work" && chmod -R a+rX "$work/roms" && chown 65534:65534 user user/home
  user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
  # the build may sit in a folder only root may enter (a clone in a folder of mktemp's)
  if ! "${user[@]}" test -x "$vexo"; then
    user_vexo=$work/vexo_user
    ln "$vexo" "$user_vexo" 2>/dev/null || cp "$vexo" "$user_vexo" || fail "user: no copy of the program for nobody to run"
  fi
fi
(cd user && HOME="$work/user/home" "${user[@]}" timeout -k 10 60 "$user_vexo" coh1002m -rompath "$work/roms" -sound none -video none -nothrottle \
  -seconds_to_run 1 -cfg_directory ro/cfg -nvram_directory ro/nv -snapshot_directory ro/snap > out.txt 2>&1; echo $? > status)
expect user 0 "Could not write snapshot: Error creating ro/snap/coh1002m/final.png: Permission denied" \
  "Error creating ro/nv/coh1002m/at28c16: Permission denied" "Error creating ro/cfg/coh1002m.cfg: Permission denied"

# folders not there yet are made, and every file written whole
prepare missing
rm -r missing/snd missing/dbg missing/rec
run missing none -cheatpath "new/cheat;cheat" -snapshot_directory new/snap "${recorders[@]}" -snapname %g/fixed
expect missing 0 "console: Saved screen #0 snapshot as 'new/snap/x.png'" "snapshot: nil nil" \
  "console: Data saved successfully" "console: Data dumped successfully" "console: Tracing CPU ':maincpu' to file dbg/t.txt"
[ "$(stat -c %s missing/dbg/s.bin 2>/dev/null)" = 256 ] || fail "missing: dbg/s.bin is not the 256 bytes saved: $(ls -l missing/dbg)"
grep -q '^00000000: ' missing/dbg/d.txt 2>/dev/null || fail "missing: no dump in dbg/d.txt"
grep -q '^00000000: ' missing/dbg/a.asm 2>/dev/null || fail "missing: no listing in dbg/a.asm"
grep -q '^BFC00004: ' missing/dbg/t.txt 2>/dev/null || fail "missing: no trace from the reset address in dbg/t.txt"
grep -q 'device :maincpu space program' missing/dbg/m.txt 2>/dev/null || fail "missing: no memory map in dbg/m.txt"
# the recording as a reader nobody here wrote sees it: its header's rate and
# channels, and every frame the sizes give, of the two seconds run
wav=$(ffprobe -v error -show_entries stream=codec_name,sample_rate,channels:format=duration -of default=nw=1 missing/snd/w.wav 2>&1)
case "$wav" in
  $'codec_name=pcm_s16le\nsample_rate=48000\nchannels=2\nduration=2.0'*|$'codec_name=pcm_s16le\nsample_rate=48000\nchannels=2\nduration=1.9'*) ;;
  *) fail "missing: snd/w.wav is no two-second 48 kHz stereo recording: $wav" ;;
esac
[ "$(( $(stat -c %s missing/snd/w.wav) - 44 ))" = "$(( $(sox missing/snd/w.wav -t s16 - 2>/dev/null | wc -c) ))" ] \
  || fail "missing: the samples sox reads are not the file's: $(soxi missing/snd/w.wav 2>&1)"
# the movies as a reader nobody here wrote sees them: the picture at the
# system's rate (and the sound beside it in the AVI) for the two seconds
probe=$(ffprobe -v error -count_frames -show_entries stream=codec_type,nb_read_frames -of csv=p=0 missing/new/snap/mv/a.avi 2>&1)
frames=$(echo "$probe" | awk -F, '$1 == "video" { print $2 }')
[ "${frames:-0}" -ge 100 ] 2>/dev/null || fail "missing: the AVI has no two seconds of frames: $probe"
echo "$probe" | grep -q '^audio,' || fail "missing: the AVI has no sound: $probe"
# the MNG from its signature to its end chunk, which only a whole stream has
[ "$(head -c 8 missing/new/snap/mv/m.mng 2>/dev/null | od -An -tx1 | tr -d ' ')" = 8a4d4e470d0a1a0a ] || fail "missing: no MNG new/snap/mv/m.mng"
[ "$(tail -c 12 missing/new/snap/mv/m.mng 2>/dev/null | head -c 8 | od -An -tx1 | tr -d ' ')" = 000000004d454e44 ] || fail "missing: new/snap/mv/m.mng does not end whole"
# the input recording: its magic, and the timecode file's header at its first byte
[ "$(head -c 8 missing/rec/r.inp 2>/dev/null | tr -d '\0')" = VEXOINP ] || fail "missing: no input recording rec/r.inp: $(ls -R missing/rec 2>&1)"
head -n 1 missing/rec/r.inp.timecode 2>/dev/null | grep -q '^# ' || fail "missing: no timecode file rec/r.inp.timecode"
for f in new/snap/x.png new/snap/y.png new/snap/coh1002m/final.png new/snap/coh1002m/burnin-screen.png new/snap/coh1002m/fixed.png; do
  [ "$(head -c 8 "missing/$f" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "missing: no PNG $f"
done
xmllint --xpath '/vexocheat/cheat[@desc="Kept"]' missing/new/cheat/output.xml >/dev/null 2>&1 \
  || fail "missing: no whole new/cheat/output.xml: $(ls -R missing/new)"

[ "$failures" = 0 ] || exit 1
echo "writer failure runs: ok"
