# Sourced by the chooser's window runs once $roms names the ZN set's folder
# and $here this folder: a run without coh1002m.zip there ends with nothing
# to run; otherwise it has its scratch folder, failures and X session
# (window_session.sh), and window_of to wait for a window.
if [ ! -f "$roms/coh1002m.zip" ]; then
  echo "no coh1002m.zip in $roms: nothing to run"
  exit 0
fi
. "$here/window_session.sh"

# the window whose title ends in [NAME] (empty after a minute, or once the
# program $run has ended)
window_of() {
  local found=
  for _ in $(seq 600); do
    found=$(xwininfo -root -tree 2>/dev/null | grep -F -- "[$1]\"" | grep -F '"VEXO: ' | awk '{print $1}' | head -n1)
    [ -n "$found" ] && break
    [ -z "$run" ] || kill -0 "$run" 2>/dev/null || break
    sleep 0.1
  done
  echo "$found"
}
