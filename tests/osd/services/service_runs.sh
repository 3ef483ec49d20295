#!/usr/bin/env bash
# The program's network and MIDI verbs, and its output server with Python
# clients on the loopback interface.
set -u
vexo="$1"
python="$2"
here="$3"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$vexo" -listnetwork >out.txt 2>err.txt; status=$?
[ "$status" -eq 0 ] || fail "listnetwork ended with $status"
printf 'Available network adapters:\n    TAP/TUN Device\n' | cmp -s - out.txt || fail "listnetwork printed: $(cat out.txt)"

# without an ALSA sequencer PortMidi sees no ports
if [ ! -e /dev/snd/seq ]; then
  "$vexo" -listmidi >out.txt 2>err.txt; status=$?
  [ "$status" -eq 0 ] || fail "listmidi ended with $status"
  printf '\nNo MIDI ports were found\n' | cmp -s - out.txt || fail "listmidi printed: $(cat out.txt)"
fi

mkdir state
"$vexo" ___empty -output network -video none -sound none -seconds_to_run 8 -state_directory state >run.txt 2>&1 &
pid=$!
"$python" "$here/output_client.py" state &
client=$!
# the listener, once it is up: on the loopback address only; a minute,
# or the run's end, is a fault even on a busy machine
for _ in $(seq 1 600); do
  ss -ltn | grep -q ':8000 ' && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
listeners=$(ss -ltn | awk '$4 ~ /:8000$/ { print $4 }')
[ "$listeners" = "127.0.0.1:8000" ] || fail "listening on: $listeners"
wait "$client" || fail "the clients failed"
wait "$pid"; status=$?
[ "$status" -eq 0 ] || fail "the served run ended with $status: $(tail -5 run.txt)"

[ "$failures" -eq 0 ] || exit 1
echo "all service runs passed"
