#!/usr/bin/env bash
# The writers a run drives, each in every run of the table: the error log
# (-log), the debugger's "snap" (its console line read back at the stop), a
# script's screen:snapshot with a name, the final snapshot of -seconds_to_run,
# the burn-in picture of -burnin and the cheat file output.xml that loading
# cheats writes. Each run has one
# thing in the way of every file: no file may grow (a size limit, SIGXFSZ
# ignored), a device node (made here with mknod, so only when run as root),
# a folder, or a folder that is not there yet. Where the write fails, the
# failure is said with the file and the host's reason, where it was asked
# (the console, the script's result) as well, and what was there before is
# left as it was: the older file whole, the device a device, the folder
# with its file. A missing folder is made and the file written.
#   writer_failure_runs.sh PROGRAM TEST_BIOS LSAN_SUPPRESSIONS
set -u
vexo=$(realpath "$1") bios=$(realpath "$2") supp=$(realpath "$3")
work=$(mktemp -d)
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
trap 'rm -rf "$work"' EXIT
unset DISPLAY WAYLAND_DISPLAY
export SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy QT_QPA_PLATFORM=offscreen \
  LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"

mkdir files roms
cp "$bios" files/m534002c-61.ic353
printf '\x31\x41\x59\x26\x53\x58\x97\x93' > files/mg01.ic652
(cd files && zip -q -X -j ../roms/coh1002m.zip m534002c-61.ic353 mg01.ic652) || fail "zip could not make the set"

printf 'snap x\ngo\n' > snap.cmd
# the named snapshot's result, and the console's lines, on the error output:
# a size limit would hold a file the script wrote them to
cat > writers.lua <<'LUA'
local asked = false
emu.register_frame_done(function ()
  if asked then return end
  asked = true
  local err, why = manager:machine().screens[":screen"]:snapshot("y.png")
  emu.print_error("snapshot: " .. tostring(err) .. " " .. tostring(why))
end)
emu.register_stop(function ()
  for _, line in ipairs(manager:machine():debugger().consolelog) do emu.print_error("console: " .. line) end
end)
LUA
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
# the files the writers write, below the run's folder
targets=(snap/x.png snap/y.png snap/coh1002m/final.png snap/coh1002m/burnin-screen.png cheat/output.xml)
# prepare NAME: the run's folder, its snapshot folders and the cheat file
prepare() {
  mkdir -p "$work/$1/snap/coh1002m" "$work/$1/cheat"
  cp cheat.xml "$work/$1/cheat/coh1002m.xml"
}

# no file may grow: every write fails, and the older files stay whole
prepare full
for f in "${targets[@]}" error.log; do echo older > "full/$f"; done
run full 0 -log -cheatpath cheat
expect full 0 \
  "Could not write the error log error.log: File too large; nothing more is written to it" \
  "console: Could not save screen #0 snapshot: Error writing snap/x.png: File too large" \
  "snapshot: failure Error writing snap/y.png: File too large" \
  "Could not write snapshot: Error writing snap/coh1002m/final.png: File too large" \
  "Could not write the burn-in picture: Error writing snap/coh1002m/burnin-screen.png: File too large" \
  "Could not write the cheat file output.xml: Error writing cheat/output.xml: File too large"
for f in "${targets[@]}"; do
  [ "$(cat "full/$f")" = older ] || fail "full: $f is not the older file: $(head -c 60 "full/$f" | od -c | head -n 2)"
done
ls full/snap full/cheat full/snap/coh1002m | grep -q '\.tmp$' && fail "full: temporary files left: $(ls -R full/snap full/cheat)"

# a device or a folder at every name: refused as what it is, and left so
for kind in device folder; do
  if [ "$kind" = device ] && [ "$(id -u)" != 0 ]; then
    echo "device: not run as root, no device node can be made: skipped"
    continue
  fi
  prepare "$kind"
  for f in "${targets[@]}"; do
    if [ "$kind" = device ]; then
      # the null device's numbers: a write into it would be taken and lost
      mknod "$kind/$f" c 1 3
    else
      mkdir "$kind/$f" && echo kept > "$kind/$f/kept"
    fi
  done
  run "$kind" none -cheatpath cheat
  what=$([ "$kind" = device ] && echo "a character device" || echo "a folder")
  expect "$kind" 0 \
    "console: Could not save screen #0 snapshot: Error replacing snap/x.png: it is not a regular file ($what)" \
    "snapshot: access_denied Error replacing snap/y.png: it is not a regular file ($what)" \
    "Could not write snapshot: Error replacing snap/coh1002m/final.png: it is not a regular file ($what)" \
    "Could not write the burn-in picture: Error replacing snap/coh1002m/burnin-screen.png: it is not a regular file ($what)" \
    "Could not write the cheat file output.xml: Error replacing cheat/output.xml: it is not a regular file ($what)"
  for f in "${targets[@]}"; do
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

# folders not there yet are made, and every file written whole
prepare missing
run missing none -cheatpath "new/cheat;cheat" -snapshot_directory new/snap
expect missing 0 "console: Saved screen #0 snapshot as 'new/snap/x.png'" "snapshot: nil nil"
for f in new/snap/x.png new/snap/y.png new/snap/coh1002m/final.png new/snap/coh1002m/burnin-screen.png; do
  [ "$(head -c 8 "missing/$f" | od -An -tx1 | tr -d ' ')" = 89504e470d0a1a0a ] || fail "missing: no PNG $f"
done
xmllint --xpath '/vexocheat/cheat[@desc="Kept"]' missing/new/cheat/output.xml >/dev/null 2>&1 \
  || fail "missing: no whole new/cheat/output.xml: $(ls -R missing/new)"

[ "$failures" = 0 ] || exit 1
echo "writer failure runs: ok"
