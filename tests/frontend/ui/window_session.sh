# Sourced by the UI window runs once $here names this folder: the run moves
# to a scratch folder $work of its own, counts its failures with fail, and
# has Xvfb and the key lockstep started (xvfb_session.sh, keystep.sh).
work=$(mktemp -d)
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

. "$here/xvfb_session.sh"
. "$here/keystep.sh"
