# Sourced by the window tests once DISPLAY and $work are set: key presses in lockstep
# with the program's frames (keystep.lua, which the program's boot.lua runs),
# so that each press is sampled once whatever the load: the program parks
# after a frame's input poll, the key goes down, one frame runs, the key goes
# up while the program is parked again, then it runs on. Sets keystep_boot,
# a boot.lua that runs keystep.lua, for -pluginspath; needs $id, the window.
keystep_dir="$work/keystep"
mkdir -p "$keystep_dir/plugins"
mkfifo "$keystep_dir/step"
export VEXO_KEYSTEP="$keystep_dir"
printf 'dofile([[%s]])\n' "$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/keystep.lua" >"$keystep_dir/plugins/boot.lua"
keystep_plugins="$keystep_dir/plugins"

# the input code token of an xdotool key name (of the last key of a chord
# such as shift+F7)
key_token() {
  case ${1##*+} in
    Return) echo KEYCODE_ENTER ;;
    Escape) echo KEYCODE_ESC ;;
    space) echo KEYCODE_SPACE ;;
    Delete) echo KEYCODE_DEL ;;
    Tab | Up | Down | Left | Right | Home | End | Insert) echo "KEYCODE_$(echo "${1##*+}" | tr '[:lower:]' '[:upper:]')" ;;
    grave) echo KEYCODE_TILDE ;;
    F[0-9] | F[0-9][0-9]) echo "KEYCODE_${1##*+}" ;;
    [a-z] | [0-9]) echo "KEYCODE_$(echo "${1##*+}" | tr '[:lower:]' '[:upper:]')" ;;
    *) echo "" ;;
  esac
}

# the frame the program parked at after frame FRAME (or any, when none), and
# whether the key was down there, in $parked_frame and $parked_down; fails
# when the program parks no more within a minute
keystep_parked_after() {
  local after=${1:--1} line
  for _ in $(seq 6000); do
    line=$(cat "$keystep_dir/parked" 2>/dev/null)
    if [ -n "$line" ] && [ "${line% *}" -gt "$after" ]; then
      parked_frame=${line% *} parked_down=${line#* }
      return 0
    fi
    kill -0 "$run" 2>/dev/null || return 1
    sleep 0.01
  done
  return 1
}
# lets the parked program run one frame (a program that ended reads nothing)
keystep_step() { timeout 60 bash -c 'echo >"$1"' _ "$keystep_dir/step"; }

# tap KEY [quiet]: pressed for exactly one of the program's input samples; a key
# that also types a control character (Return, Tab, Escape, BackSpace) for
# two: a menu takes the character in the frame after the first sample and
# the key in the next, and none of these keys repeats
tap() {
  local key=$1 samples=1 seen=0 frame
  local report=fail
  [ "${2:-}" = quiet ] && report=:
  case $key in Return | Tab | Escape | BackSpace) samples=2 ;; esac
  # a park of this press, not one of the last
  rm -f "$keystep_dir/parked"
  key_token "$key" >"$keystep_dir/hold"
  if ! keystep_parked_after; then
    rm -f "$keystep_dir/hold"
    timeout 1 bash -c 'echo >"$1"' _ "$keystep_dir/step"
    $report "the program did not park for $key"
    return 1
  fi
  xdotool windowfocus --sync "$id" keydown "$key" 2>/dev/null
  # a round trip, so that the server has sent the key before the frame runs
  xdotool getwindowfocus >/dev/null 2>&1
  # frames until enough polls saw the key down (the server's event may
  # reach the program a poll late)
  local parked=yes first=no
  for _ in $(seq 20); do
    frame=$parked_frame
    keystep_step
    keystep_parked_after "$frame" || { parked=no; break; }
    # the frame after the first that saw the key ends the press, whatever it
    # saw: that first sample may have started another system, whose keyboard
    # knows nothing of a key already down
    [ "$first" = yes ] && break
    if [ "$parked_down" = 1 ]; then
      seen=1 first=yes
      [ "$samples" = 1 ] && break
    fi
  done
  xdotool keyup "$key" 2>/dev/null
  xdotool getwindowfocus >/dev/null 2>&1
  rm -f "$keystep_dir/hold"
  # a program that parked after the wait gave up goes on too
  if [ "$parked" = yes ]; then keystep_step; else timeout 1 bash -c 'echo >"$1"' _ "$keystep_dir/step"; fi
  [ "$seen" -ge 1 ] || { $report "the program did not see $key down"; return 1; }
}

# frames COUNT: lets the program run COUNT frames, each one it reports
frames() {
  local frame
  rm -f "$keystep_dir/parked"
  : >"$keystep_dir/hold"
  keystep_parked_after || { rm -f "$keystep_dir/hold"; return 1; }
  for _ in $(seq "$1"); do
    frame=$parked_frame
    keystep_step
    keystep_parked_after "$frame" || { rm -f "$keystep_dir/hold"; return 1; }
  done
  rm -f "$keystep_dir/hold"
  keystep_step
}
