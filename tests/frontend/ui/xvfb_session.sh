# Sourced by the UI window runs once they are in their scratch folder $work:
# starts an Xvfb of its own on a free display and points SDL at it; on exit
# the program under test ($run, when one is running), then the server, are
# stopped and $work is removed. Sets DISPLAY and python (the Debian
# interpreter, which has python3-pil) and HOME, a folder in $work, so that the
# program's "ui.ini" goes to "$work/home/.vexo" and not to the user's.
exec 3<> "$work/display"
# no auto-repeat: a key held down is one press, however long a screenshot
# on a loaded host takes
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset -r >"$work/xvfb.log" 2>&1 &
xvfb=$!
trap 'kill $run 2>/dev/null; wait $run 2>/dev/null; kill $xvfb 2>/dev/null; wait $xvfb 2>/dev/null; rm -rf "$work"' EXIT
run=
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
export HOME="$work/home"
mkdir -p "$HOME"
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
