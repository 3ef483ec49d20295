#!/usr/bin/env bash
# Snapshots, states, movies and input recordings as a user names them, on the
# empty system: a dot in a folder of a name pattern stays part of the folder,
# a pattern that climbs out of its folder is refused, a folder in the way of
# a snapshot's number is passed over, recordings take absolute paths and one
# file is never given to two options, a bad "snapsize" is refused, and a
# recording that plays no frame is an error. On a full file system (a small
# tmpfs, where this test may mount one) every writer says why it stopped and
# leaves no file that is not whole (the WAV writer's run is the newcomer
# test's, as the empty system records no sound).
#   recording_runs.sh PROGRAM LSAN_SUPPRESSIONS
set -u
vexo=$(realpath "$1") supp=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
export LSAN_OPTIONS="suppressions=$supp:print_suppressions=0"
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
unset DISPLAY WAYLAND_DISPLAY
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# run NAME OPTION...: the empty system for a second in the folder NAME, its
# output in NAME/out.txt and its status in NAME/status
run() {
  local name=$1; shift
  mkdir -p "$name"
  (cd "$name" && timeout -k 10 120 "$vexo" ___empty -video none -sound none -seconds_to_run 1 "$@" >out.txt 2>&1; echo $? >status)
}
status_is() { [ "$(cat "$1/status")" = "$2" ] || fail "$1: status $(cat "$1/status"), not $2: $(tail -n 5 "$1/out.txt")"; }
says() { grep -qF -- "$2" "$1/out.txt" || fail "$1: no '$2' in: $(tail -n 5 "$1/out.txt")"; }
has() { [ -s "$1/$2" ] || fail "$1: no $2 among: $(cd "$1" && find . -type f ! -name out.txt ! -name status | sort | tr '\n' ' ')"; }
hasnt() { [ ! -e "$1/$2" ] || fail "$1: $2 should not be there"; }

echo 'manager:machine():video():snapshot() manager:machine():save("1")' >snap.lua
shoot=(-autoboot_script "$work/snap.lua" -autoboot_delay 0)

# the name patterns, a table: option value, then the file each run must write
while read -r name option value expected; do
  run "$name" "${shoot[@]}" "$option" "$value"
  status_is "$name" 0
  has "$name" "$expected"
done <<'TABLE'
dotted_folder -snapname my.dir/%g/%i snap/my.dir/___empty/0000.png
extension -snapname a.png snap/a.png
no_cart -snapname %d_cart/%i snap/___empty/0000.png
two_tokens -snapname %d_a/%d_b/%i snap/___empty/0000.png
dotted_state -statename v1.2/%g sta/v1.2/___empty/1.sta
TABLE

# climbing out of the folder is refused, with the option named
run climb_snap "${shoot[@]}" -snapname '../x/%i'
says climb_snap "leaves the snapshot folder"
hasnt climb_snap x
hasnt climb_snap ..png
run climb_state "${shoot[@]}" -statename '../../escst'
says climb_state "leaves the state folder"
has climb_state sta/___empty/1.sta

# a folder where the next snapshot's number would go is passed over
mkdir -p in_the_way/snap/___empty/0000.png
run in_the_way "${shoot[@]}"
has in_the_way snap/___empty/0001.png

# input recordings by absolute path, recorded and played back
run record -record "$work/abs/a.inp"
status_is record 0
[ -s abs/a.inp ] || fail "record: no $work/abs/a.inp"
run playback -playback "$work/abs/a.inp"
status_is playback 0
says playback "Input file: $work/abs/a.inp"
# one file for a reader and a writer, or for two writers
run same_inp -playback "$work/abs/a.inp" -record "$work/abs/a.inp"
status_is same_inp 3
says same_inp "Options -playback and -record both name the file $work/abs/a.inp"
run same_movie -aviwrite "$work/abs/m" -wavwrite "$work/abs/m"
says same_movie "Options -aviwrite and -wavwrite both name the file $work/abs/m"
# a recording whose body is no recording drives no frame
{ head -c 64 abs/a.inp; head -c 4096 /dev/urandom; } >junk.inp
run junk_playback -playback "$work/junk.inp"
status_is junk_playback 3
says junk_playback "plays no frame"

# sizes no movie can take
for value in 0x0 -5x-5 abc 16385x10; do
  run "size_$value" -snapsize "$value"
  status_is "size_$value" 6
  says "size_$value" "option snapsize expects"
done
run tiny_movie -snapsize 2x2 -aviwrite tiny.avi
says tiny_movie "Error creating AVI"

# A full file system: a small tmpfs in a mount namespace of the test's own.
if unshare -m true 2>/dev/null; then
  for writer in avi mng inp final big; do
    case $writer in
      big) options=(-aviwrite "$work/full/$writer/out.avi" -snapsize 1024x1024 -seconds_to_run 1) ;;
      avi) options=(-aviwrite "$work/full/$writer/out.avi" -seconds_to_run 30) ;;
      mng) options=(-mngwrite "$work/full/$writer/out.mng" -seconds_to_run 30) ;;
      inp) options=(-record "$work/full/$writer/out.inp" -seconds_to_run 30 -nothrottle) ;;
      final) options=(-snapshot_directory "$work/full/$writer/snap" -seconds_to_run 1) ;;
    esac
    # the writers of headers meet a disk with no room at all, the others one
    # that fills as they write
    case $writer in final|inp) fill=1M ;; *) fill=40k ;; esac
    mkdir -p "full_$writer" full
    unshare -m bash -c 'mount -t tmpfs -o size=64k tmpfs "$1" && mkdir -p "$1/$2" && head -c "$4" /dev/zero >"$1/fill" 2>/dev/null;
      cd "$3" && timeout -k 10 120 "${@:5}" >out.txt 2>&1; echo $? >status; find "$1/$2" -type f -printf "%s %p\n" >files.txt' \
      full "$work/full" "$writer" "$work/full_$writer" "$fill" "$vexo" ___empty -video none -nothrottle "${options[@]}"
    status_is "full_$writer" 0
    case $writer in
      avi|mng) says "full_$writer" "Could not write movie file $work/full/$writer/out.$writer" ;;
      inp) says "full_$writer" "Could not write input recording $work/full/$writer/out.inp: No space left on device; nothing is recorded" ;;
      final) says "full_$writer" "No space left on device" ;;
      big) says "full_$writer" "at 1024x1024 takes" && says "full_$writer" "MB a minute, more than the" ;;
    esac
    while read -r size path; do
      [ "$size" -gt 0 ] || fail "full_$writer: $path is left empty"
      [ "$writer" = inp ] && fail "full_$writer: the broken recording $path is left"
    done <"full_$writer/files.txt"
  done
  # what a movie's writer kept of a full disk reads as a movie (the files
  # are gone with the namespace: the AVI run is made again on a folder)
  if command -v ffprobe >/dev/null; then
    mkdir -p probe
    unshare -m bash -c 'mount -t tmpfs -o size=256k tmpfs "$1" && head -c 200k /dev/zero >"$1/fill" 2>/dev/null;
      timeout -k 10 120 "${@:3}" >/dev/null 2>&1; cp "$1/out.avi" "$2/out.avi" 2>/dev/null; true' \
      full "$work/full" "$work/probe" "$vexo" ___empty -video none -nothrottle -seconds_to_run 30 -aviwrite "$work/full/out.avi"
    if [ -s probe/out.avi ]; then
      ffprobe -v error -count_frames -show_entries stream=nb_read_frames probe/out.avi >probe/ffprobe.txt 2>&1 ||
        fail "probe: ffprobe does not read the AVI left by a full disk: $(head -n 3 probe/ffprobe.txt)"
    fi
  fi
else
  echo "the full file system checks are skipped: this test may not make a mount namespace here"
fi

if [ $failures -ne 0 ]; then
  echo "$failures failures"
  exit 1
fi
echo "every recording went as named"
