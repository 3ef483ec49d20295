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

run=
trap '[ -n "$run" ] && kill $run 2>/dev/null; [ -n "${xvfb:-}" ] && kill $xvfb 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT
. "$here/xvfb_start.sh"

mkdir -p set
"$python" "$here/../../vexo/drivers/zn/bios/mkset.py" "$vexo" "$(dirname "$VEXO_ZN_TECMO_BIOS")" set coh1002m || { echo "could not make the coh1002m set"; exit 1; }
