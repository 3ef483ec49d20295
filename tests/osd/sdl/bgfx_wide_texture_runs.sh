#!/usr/bin/env bash
# A chain whose pass samples a PNG 70,000 pixels wide (a red half and a blue
# half): a texture side no 16-bit size holds, once drawn sheared. The picture
# is refused with a message naming it, the chain is refused, and the window
# shows the screen as the shipped "default" chain shows it. That chain is
# saved as UTF-16 with CR line ends, its comment ending at the first of them,
# and loads as written.
set -u
vexo="$1"
bgfx_folder="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/zn_on_x.sh"

mkdir -p bgfx/chains art
ln -s "$bgfx_folder/shaders" bgfx/shaders
ln -s "$bgfx_folder/effects" bgfx/effects
"$python" -c 'import sys; t = open(sys.argv[1], "rb").read().replace(b"\r\n", b"\n").replace(b"\n", b"\r"); open(sys.argv[2], "wb").write(b"\xff\xfe" + t.decode("utf-8").encode("utf-16-le"))' \
  "$bgfx_folder/chains/default.json" bgfx/chains/default.json
cat >bgfx/chains/wide.json <<'EOF'
{ "name": "Wide", "author": "test",
  "targets": [ { "name": "output", "mode": "native", "bilinear": false, "doublebuffer": false } ],
  "passes": [ { "effect": "misc/blit", "name": "Wide", "output": "output", "input": [ { "sampler": "s_tex", "texture": "wide.png" } ] } ] }
EOF
"$python" - art/wide.png <<'EOF'
import struct, sys, zlib
width, height = 70000, 2
def chunk(kind, data):
    return struct.pack('>I', len(data)) + kind + data + struct.pack('>I', zlib.crc32(kind + data) & 0xffffffff)
row = b'\0' + b'\xff\x00\x00' * (width // 2) + b'\x00\x00\xff' * (width - width // 2)
with open(sys.argv[1], 'wb') as f:
    f.write(b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', width, height, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(row * height)) + chunk(b'IEND', b''))
EOF

# the run's window, once it is 640 x 480, as import's crop geometry
window_crop() {
  local id g
  for _ in $(seq 600); do
    id=$(xwininfo -root -tree 2>/dev/null | grep -F '[coh1002m]"' | awk '{print $1}' | head -n1)
    g=$([ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | awk '/Absolute upper-left X:/ {x=$4} /Absolute upper-left Y:/ {y=$4} /Width:/ {w=$2} /Height:/ {h=$2} END {print w "x" h "+" x "+" y}')
    case "$g" in 640x480+*) echo "$g"; return 0 ;; esac
    sleep 0.1
  done
  return 1
}
# the window once two grabs a second apart agree and the test scene's
# thousands of colours are up
still_picture() {  # OUT
  local crop previous=none
  crop=$(window_crop) || return 1
  for _ in $(seq 120); do
    if import -window root -crop "$crop" +repage "$1.new.png" 2>/dev/null && [ "$previous" != none ] && \
       [ "$(compare -metric AE "$1.new.png" "$previous" null: 2>&1)" = "0" ] && [ "$(identify -format '%k' "$1.new.png")" -ge 1000 ]; then
      mv "$1.new.png" "$1"; return 0
    fi
    [ -f "$1.new.png" ] && mv "$1.new.png" "$1.previous.png" && previous="$1.previous.png"
    sleep 1
  done
  return 1
}

for chain in default wide; do
  mkdir -p "run_$chain"
  (cd "run_$chain" && exec "$vexo" coh1002m -rompath ../set -window -resolution0 640x480 -nofilter -video bgfx -bgfx_path ../bgfx \
     -bgfx_screen_chains "$chain" -artpath ../art -seconds_to_run 240 >"../run_$chain.txt" 2>&1) &
  run=$!
  still_picture "$chain.png" || fail "the $chain chain's window never showed a still picture: $(tail -n3 "run_$chain.txt")"
  kill $run 2>/dev/null; wait $run 2>/dev/null; run=
done

grep -qE "Unable to (parse|load|open) chain" run_default.txt && fail "the default chain saved as UTF-16 with CR line ends was refused: $(cat run_default.txt)"
grep -qF "wide.png: picture of 70000x2 pixels refused" run_wide.txt || fail "no refusal of the wide picture: $(cat run_wide.txt)"
grep -qF "Unable to load chain" run_wide.txt && grep -qF "falling back to no post processing" run_wide.txt || \
  fail "the wide chain was not refused: $(cat run_wide.txt)"
if [ -f default.png ] && [ -f wide.png ]; then
  differ=$(compare -metric AE default.png wide.png null: 2>&1 | cut -d' ' -f1)
  echo "the wide chain's window against the default chain's: $differ pixels differ"
  [ "$differ" = "0" ] || fail "with the wide chain refused the window differs from the default chain's in $differ pixels"
fi
[ "$failures" = 0 ] && echo "the wide picture is refused and the screen drawn"
exit $((failures > 0))
