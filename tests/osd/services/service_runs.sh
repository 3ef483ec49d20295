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

# The server's port is fixed, so runs from two build trees on one machine
# take turns: the other's server would answer this one's clients.
exec 9>/tmp/vexo-output-port-8000.lock
flock -w 600 9 || fail "another run kept port 8000 for ten minutes"

mkdir state
# the run lasts until the clients have made their requests and is then ended
# as a closed window ends it; its own limit only ends a fault
"$vexo" ___empty -output network -video none -sound none -seconds_to_run 300 -state_directory state >run.txt 2>&1 &
pid=$!
"$python" "$here/output_client.py" state requested &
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
for _ in $(seq 1 1800); do
  [ -e requested ] && break
  kill -0 "$client" 2>/dev/null || break
  sleep 0.1
done
# every request made (or the clients gone): the run is ended
kill -INT "$pid" 2>/dev/null
wait "$client" || fail "the clients failed"
wait "$pid"; status=$?
[ "$status" -eq 0 ] || fail "the served run ended with $status: $(tail -5 run.txt)"
grep -F "Output server:" run.txt && fail "the server did not serve"
exec 9>&-

[ "$failures" -eq 0 ] || exit 1
echo "all service runs passed"
