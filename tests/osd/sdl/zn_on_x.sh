# Sourced by the window tests of the ZN test set, with vexo and here set: a
# work folder to run in, the failure count, an X server of the test's own on
# a free display (Mesa's software GL) and the coh1002m set made from the test
# BIOS. A run the test keeps in $run ends with the server at exit.
work=$(mktemp -d)
cd "$work" || exit 1
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

if [ -z "${VEXO_ZN_TECMO_BIOS:-}" ] || [ ! -f "$VEXO_ZN_TECMO_BIOS" ]; then
  echo "no test BIOS at '${VEXO_ZN_TECMO_BIOS:-}'"
  exit 1
fi

exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
run=
trap '[ -n "$run" ] && kill $run 2>/dev/null; kill $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
# what SDL's X and GL libraries keep for the process shows as leaks
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
python=/usr/bin/python3
[ -x "$python" ] || python=python3

mkdir -p set
"$python" "$here/../../vexo/drivers/zn/bios/mkset.py" "$vexo" "$(dirname "$VEXO_ZN_TECMO_BIOS")" set coh1002m || { echo "could not make the coh1002m set"; exit 1; }
