#!/usr/bin/env bash
# One run of the program for `make run`: the ZN test set of the root SYSTEM
# names (coh1002m when SYSTEM is unset or empty) when the build has it, in a
# window when there is a display, else headless for five seconds.
#   [SYSTEM=ROOT] run.sh PROGRAM ROMPATH [OPTION...]
# Options given after ROMPATH come last, so that they win over the defaults.
# The run's files (snapshots, configuration, NVRAM) go into the current folder.
set -uo pipefail

program=$(realpath -m "${1:?usage: run.sh PROGRAM ROMPATH [OPTION...]}")
rompath=$(realpath -m "${2:?usage: run.sh PROGRAM ROMPATH [OPTION...]}")
shift 2

system=${SYSTEM:-coh1002m}
# the sets the build wrote, named to the user who asks for another
sets=
for set in "$rompath"/*.zip; do
  [ -f "$set" ] && sets+="$(basename "$set" .zip) "
done
if [ ! -f "$rompath/$system.zip" ] && [ -n "${SYSTEM:-}" ] && [ -n "$sets" ]; then
  echo "run: there is no set $system.zip in $rompath; SYSTEM names one of: ${sets% }" >&2
  exit 2
elif [ ! -f "$rompath/$system.zip" ]; then
  echo "run: $rompath/$system.zip is not there (the ZN test BIOS is not built yet); running the empty system ___empty"
  system=___empty
elif ! "$program" "$system" -noreadconfig -showconfig >/dev/null 2>&1; then
  echo "run: this build does not list $system yet; running the empty system ___empty"
  system=___empty
fi

words=("$system" -rompath "$rompath")
# the environment the program runs in, printed with the command so that the
# printed line, pasted into a shell, runs the same
environment=()
if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  echo "run: $system in a window (display ${DISPLAY:-${WAYLAND_DISPLAY}})"
  mode=window
else
  environment=(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy)
  words+=(-video none -sound none -nothrottle -snapview native -seconds_to_run 5)
  mode=headless
  # what the run will do once the options given after the defaults have won
  seconds=5 throttle=unthrottled
  all=("${words[@]}" "$@")
  for ((i = 0; i < ${#all[@]}; i++)); do
    case "${all[i]}" in
      -seconds_to_run|-str) seconds=${all[i + 1]:-} ;;
      -throttle) throttle=throttled ;;
      -nothrottle) throttle=unthrottled ;;
    esac
  done
  if [ "$seconds" = 0 ]; then
    span="until it is ended"
  elif [ "$seconds" = 1 ]; then
    span="for 1 emulated second"
  else
    span="for $seconds emulated seconds"
  fi
  echo "run: $system headless $span, $throttle (neither DISPLAY nor WAYLAND_DISPLAY is set)"
fi

command=(env "${environment[@]}" "$program" "${words[@]}" "$@")
line=$(printf '%q ' "${command[@]:1}")
echo "run: ${line% }"
# a final frame older than this run is another run's, not this one's
stamp=$(mktemp)
trap 'rm -f "$stamp"' EXIT
"${command[@]}"
status=$?
echo "run: $system ended with status $status"
if [ "$mode" = headless ]; then
  snapdir=$("$program" -showconfig 2>/dev/null | awk '$1 == "snapshot_directory" { print $2 }')
  final="${snapdir:-snap}/$system/final.png"
  if [ -f "$final" ] && [ "$final" -nt "$stamp" ]; then
    echo "run: the last frame is in $(realpath "$final")"
  elif [ -f "$final" ]; then
    echo "run: this run wrote no final frame ($final is from an earlier run)"
  else
    echo "run: no final frame was written ($final is missing)"
  fi
fi
exit $status
