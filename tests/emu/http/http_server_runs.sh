#!/usr/bin/env bash
# The HTTP server as a user starts it: "-http -http_port PORT -http_root DIR"
# on the empty system, reached by curl, raw sockets and a WebSocket client
# library on 127.0.0.1 only. Files below the root are served, paths leaving
# it and oversized requests are refused, a canary beside the root never
# shows, "/api/machine" gives the machine's description, "/" sends
# "update_machine" to a WebSocket, and only 127.0.0.1:PORT listens.
#   http_server_runs.sh PROGRAM
set -u
vexo=$(realpath "$1")
work=$(mktemp -d)
cd "$work"
failures=0 checks=0
pass() { checks=$((checks + 1)); }
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
check() { # NAME EXPECTED ACTUAL
  if [ "$2" = "$3" ]; then pass; else fail "$1: expected [$2], got [$3]"; fi
}
server=""
trap '[ -n "$server" ] && kill "$server" 2>/dev/null; wait 2>/dev/null; rm -rf "$work"' EXIT

mkdir -p web/sub web/a web/lib.d
printf '<p>index</p>' > web/index.html
printf '<p>sub</p>' > web/sub/index.html
printf 'gz' > web/a/b.tar.gz
printf 'jpg' > web/x.JPG
printf 'readme' > web/lib.d/readme
printf 'CANARY' > secret
ln -s ../secret web/link

port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
unset DISPLAY WAYLAND_DISPLAY
SDL_AUDIODRIVER=dummy SDL_VIDEODRIVER=dummy "$vexo" -http -http_port "$port" -http_root web -video none -sound none \
  -seconds_to_run 600 >out.txt 2>&1 &
server=$!
up=0
for _ in $(seq 600); do
  curl -s -o /dev/null "http://127.0.0.1:$port/" && { up=1; break; }
  kill -0 "$server" 2>/dev/null || break
  sleep 0.1
done
[ $up = 1 ] || { echo "FAIL: the server did not come up on 127.0.0.1:$port"; cat out.txt; exit 1; }

crlf() { printf '%s' "$1" | sed 's/$/\r/'; }
url="http://127.0.0.1:$port"
# every answer says when it was made; the rest is compared
reply() { curl -si --path-as-is "$url$1" | grep -av '^Date: '; }
ok_reply() { printf 'HTTP/1.1 200 OK\r\nContent-Type: %s\r\nContent-Length: %d\r\n\r\n%s' "$1" "${#2}" "$2"; }
error_reply=$(printf 'HTTP/1.1 400 Bad Request\r\nContent-Length: 5\r\n\r\nError')
missing_reply=$(printf 'HTTP/1.1 404 Not Found\r\nContent-Length: 5\r\n\r\nError')

check "/" "$(ok_reply text/html '<p>index</p>')" "$(reply /)"
check "/sub/" "$(ok_reply text/html '<p>sub</p>')" "$(reply /sub/)"
check "/a/b.tar.gz" "$(ok_reply application/x-gunzip gz)" "$(reply /a/b.tar.gz)"
# an extension the table does not name, in any case, is bytes
check "/x.JPG" "$(ok_reply application/octet-stream jpg)" "$(reply /x.JPG)"
check "/lib.d/readme" "$(ok_reply application/octet-stream readme)" "$(reply /lib.d/readme)"
check "/index.html?x=1" "$(ok_reply text/html '<p>index</p>')" "$(reply '/index.html?x=1')"
check "missing" "$missing_reply" "$(reply /missing.html)"
for target in /../secret /%2e%2e/secret /sub/../../secret /a%00b /link; do
  got=$(reply "$target")
  check "$target" "$error_reply" "$got"
  case $got in *CANARY*) fail "$target showed the canary" ;; esac
done

# raw requests, through a socket that shows every byte
raw() { # REQUEST-PYTHON-EXPRESSION: prints the reply and "closed" once the server closes
  python3 - "$port" "$1" <<'EOF'
import socket, sys
s = socket.create_connection(("127.0.0.1", int(sys.argv[1])), timeout=20)
s.sendall(eval(sys.argv[2]))
data = b""
try:
    while True:
        chunk = s.recv(65536)
        if not chunk:
            data += b"<closed>"
            break
        data += chunk
except socket.timeout:
    data += b"<open>"
sys.stdout.write("".join(line for line in data.decode("latin-1").splitlines(True) if not line.startswith("Date: ")))
EOF
}
refused() { printf 'HTTP/1.1 %s\r\nConnection: close\r\nContent-Length: 0\r\n\r\n<closed>' "$1"; }
check "GET x.html" "$(printf 'HTTP/1.0 400 Bad Request\r\nContent-Length: 0\r\n\r\n<closed>')" "$(raw 'b"GET x.html HTTP/1.0\r\n\r\n"')"
check "17 KiB head" "$(refused '431 Request Header Fields Too Large')" \
  "$(raw 'b"GET / HTTP/1.1\r\nX-Fill: " + b"x" * 17408 + b"\r\n\r\n"')"
check "3 KiB target" "$(refused '414 URI Too Long')" "$(raw 'b"GET /" + b"a" * 3072 + b" HTTP/1.1\r\n\r\n"')"
check "2 MB body" "$(refused '413 Payload Too Large')" \
  "$(raw 'b"POST / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 2000000\r\n\r\n"')"
check "length -1" "$(refused '400 Bad Request')" "$(raw 'b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: -1\r\n\r\n"')"
check "length abc" "$(refused '400 Bad Request')" "$(raw 'b"GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: abc\r\n\r\n"')"
check "served on" "$(ok_reply text/html '<p>index</p>')" "$(reply /)"

# the machine's description
check "/api/machine" '{"name":"___empty","devices":[":",":screen"]}' "$(curl -s "$url/api/machine" | jq -c .)"
check "HEAD /api/machine" "$(printf 'HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 45\r\n\r\n')" \
  "$(curl -sI "$url/api/machine" | grep -av '^Date: ')"
check "POST /api/machine" "405" "$(curl -s -o /dev/null -w '%{http_code}' -X POST "$url/api/machine")"

# a WebSocket on "/" gets "update_machine" once
ws=$(/usr/bin/python3 - "$port" <<'EOF' 2>&1
import asyncio, sys
import websockets
async def main():
    async with websockets.connect(f"ws://127.0.0.1:{sys.argv[1]}/") as ws:
        print(await asyncio.wait_for(ws.recv(), 20))
asyncio.run(main())
EOF
)
check "websocket /" "update_machine" "$ws"

# only the loopback address listens
check "listener" "127.0.0.1:$port" "$(ss -ltnH "sport = :$port" | awk '{print $4}')"

kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
server=""
if [ $failures -gt 0 ]; then
  echo "http server runs: $failures of $((checks + failures)) checks failed"
  exit 1
fi
echo "http server runs: $checks checks passed"
