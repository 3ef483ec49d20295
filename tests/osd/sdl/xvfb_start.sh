# Sourced by the window tests with work set: an X server of the test's own on
# a free display, chosen by the server itself (its pid in $xvfb), DISPLAY and
# SDL set for it with Mesa's software GL, and $python, the Debian interpreter,
# which has python3-xlib. A server that resets when its last client goes
# refuses the next one until it is back, which a busy machine makes long
# enough to fail a test that connects then: this one does not reset.
exec 3<> "$work/display"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb=$!
for _ in $(seq 300); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(head -n1 "$work/display")"
export SDL_VIDEODRIVER=x11 SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1
# SDL loads the X and GL libraries itself and unloads them at exit, so what
# they keep for the process shows as leaks of unnamed modules; our own code's
# leaks are checked by the dummy-driver runs and the unit tests
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
python=/usr/bin/python3
[ -x "$python" ] || python=python3
