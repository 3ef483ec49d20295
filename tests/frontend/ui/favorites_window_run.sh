#!/usr/bin/env bash
# Favourites from the system chooser in an X window of its own (Xvfb):
# "coh1002m" is typed, each key held until a frame has taken it, and the
# favourites key (Alt+F) pressed on its row. Each run has one thing at or
# before favorites.ini (in the run's ui_path): a file may not grow
# past 40 bytes (a size limit, SIGXFSZ ignored), a device node (mknod here, only when run as
# root), a folder, a read-only file: the failed save is said with the file
# and the reason, and what was there is left as it was. A ui_path not there yet is made and the file
# written with coh1002m's record. Removing the last favourite through a
# favorites.ini that is a link keeps the link and the file it names, which
# then holds no favourite.
#   favorites_window_run.sh PROGRAM ZN_SET_DIR
set -u
vexo=$(realpath "$1")
roms=$(realpath -m "$2")
here=$(cd "$(dirname "$0")" && pwd)
. "$here/chooser_session.sh"

# within TEST...: TEST passes within a minute, while the run goes on
within() {
  for _ in $(seq 600); do
    "$@" && return 0
    kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  "$@"
}
said() { grep -qxF -- "$1" "$work/$name/run.txt"; }

# toggle NAME LIMIT TEST...: the chooser with NAME/ui as its ui_path (under
# the file size limit LIMIT in bytes, or none), coh1002m's favourite
# toggled, and TEST awaited; SIGTERM then ends it as closing its window does
toggle() {
  name=$1
  local limit=$2
  shift 2
  # the UI options, ui_path among them, come from the run's own ui.ini
  mkdir -p "$work/$name/home/.vexo"
  echo "ui_path ui" > "$work/$name/home/.vexo/ui.ini"
  cd "$work/$name"
  local limited=()
  [ "$limit" = none ] || limited=(prlimit "--fsize=$limit")
  # through a pipe, to a file the limit does not hold; $run is the program
  (echo "$BASHPID" > pid; trap '' XFSZ; HOME="$work/$name/home" exec "${limited[@]}" "$vexo" -rompath "$roms" \
    -pluginspath "$keystep_plugins" -window -resolution0 640x480) 2>&1 | cat > run.txt &
  local pipeline=$!
  for _ in $(seq 200); do [ -s pid ] && break; sleep 0.05; done
  run=$(cat pid)
  cd "$work"
  id=$(window_of ___empty)
  if [ -z "$id" ]; then
    fail "$name: no window: $(tail -n3 "$name/run.txt")"
  else
    xdotool mousemove 0 0
    # the chooser is up and taking keys once frames run
    frames 30 || fail "$name: the chooser ran no frames"
    local key
    for key in c o h 1 0 0 2 m alt+f; do
      tap "$key" || { fail "$name: the chooser did not take $key"; break; }
    done
    within "$@" || fail "$name: not $*: $(grep -v '^ \|^$' "$name/run.txt" | tail -n 5)"
  fi
  kill -TERM "$run" 2>/dev/null
  wait "$pipeline"
}
header=$'[ROOT_FOLDER]\n[Favorite]'

# the lockstep's own files are shorter than the favourites file
mkdir -p full/ui && echo older > full/ui/favorites.ini
toggle full 40 said "Could not save the favorites: Error writing ui/favorites.ini: File too large"
[ "$(cat full/ui/favorites.ini)" = older ] || fail "full: favorites.ini is not the older file: $(head -c 60 full/ui/favorites.ini)"
ls full/ui | grep -q '\.tmp$' && fail "full: temporary files left: $(ls full/ui)"

mkdir -p folder/ui/favorites.ini && echo kept > folder/ui/favorites.ini/kept
toggle folder none said "Could not save the favorites: Error replacing ui/favorites.ini: it is not a regular file (a folder)"
[ "$(cat folder/ui/favorites.ini/kept 2>/dev/null)" = kept ] || fail "folder: favorites.ini is no longer the folder with its file"

mkdir -p readonly/ui && echo older > readonly/ui/favorites.ini && chmod 0444 readonly/ui/favorites.ini
toggle readonly none said "Could not save the favorites: Error replacing ui/favorites.ini: it is read-only"
[ "$(cat readonly/ui/favorites.ini)" = older ] || fail "readonly: favorites.ini is not the older file"

if [ "$(id -u)" = 0 ]; then
  mkdir -p device/ui && mknod device/ui/favorites.ini c 1 3
  toggle device none said "Could not save the favorites: Error replacing ui/favorites.ini: it is not a regular file (a character device)"
  [ -c device/ui/favorites.ini ] || fail "device: favorites.ini is no longer the device"
else
  echo "device: not run as root, no device node can be made: skipped"
fi

# a folder not there yet is made, and the favourite saved
saved_with() { [ "$(head -n 2 "$1" 2>/dev/null)" = "$header" ] && grep -qx coh1002m "$1"; }
toggle missing none saved_with missing/ui/favorites.ini
grep -F "Could not save the favorites" missing/run.txt && fail "missing: the save was said to fail"

# the last favourite removed through a link: the link stays, naming a file of none
mkdir -p linked/ui linked/elsewhere
cp missing/ui/favorites.ini linked/elsewhere/mine.ini
ln -s ../elsewhere/mine.ini linked/ui/favorites.ini
none_in() { [ "$(cat "$1" 2>/dev/null)" = "$header" ]; }
toggle linked none none_in linked/elsewhere/mine.ini
grep -F "Could not save the favorites" linked/run.txt && fail "linked: the save was said to fail"
[ -L linked/ui/favorites.ini ] && [ "$(readlink linked/ui/favorites.ini)" = ../elsewhere/mine.ini ] || fail "linked: favorites.ini is no longer the link"

[ "$failures" -eq 0 ]
