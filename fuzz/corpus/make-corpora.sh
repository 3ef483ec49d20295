#!/usr/bin/env bash
# Makes the seed corpora in OUT/<target>/: archives by zip and 7zz, images by
# pnmtopng, icons by icotool, movies by ffmpeg, everything else by make_seeds.py, plus the
# hand-written seeds kept in ../seeds.
#   usage: make-corpora.sh OUT
set -euo pipefail

out=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in zip 7zz pnmtopng ffmpeg python3 jq msgfmt icotool; do
  command -v "$tool" >/dev/null || { echo "make-corpora: $tool is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"
for dir in "$here"/../seeds/*/; do
  mkdir -p "$out/$(basename "$dir")"
  cp "$dir"* "$out/$(basename "$dir")/"
done
python3 "$here/make_seeds.py" "$work" "$out"

# ZIP: stored, deflated, LZMA, ZIP64, folders, a comment, an unsupported method
z=$out/fuzz_unzip
mkdir -p "$z"
(
  cd "$work/tree"
  zip -q -X -0 -r "$z/stored.zip" .
  zip -q -X -9 -r "$z/deflated.zip" .
  zip -q -X -fz "$z/zip64.zip" readme.txt dir/code.bin
  zip -q -X -D "$z/nodirs.zip" readme.txt UPPER.TXT
  echo "archive comment" | zip -q -X -z "$z/comment.zip" empty.txt >/dev/null
  7zz a -bd -bso0 -tzip -mm=LZMA "$z/lzma.zip" readme.txt dir >/dev/null
  7zz a -bd -bso0 -tzip -mm=BZip2 "$z/bzip2.zip" readme.txt >/dev/null
  7zz a -bd -bso0 -tzip -mcu=on "$z/utf8names.zip" ./*.txt >/dev/null
)

# 7-Zip: each coder, solid and not, headers compressed and not
s=$out/fuzz_un7z
mkdir -p "$s"
(
  cd "$work/tree"
  7zz a -bd -bso0 -t7z -m0=LZMA "$s/lzma.7z" . >/dev/null
  7zz a -bd -bso0 -t7z -m0=LZMA2 -ms=off "$s/lzma2-nonsolid.7z" . >/dev/null
  7zz a -bd -bso0 -t7z -m0=Copy -mhc=off "$s/copy.7z" readme.txt dir >/dev/null
  7zz a -bd -bso0 -t7z -mf=BCJ -m0=LZMA "$s/bcj.7z" dir/code.bin >/dev/null
  7zz a -bd -bso0 -t7z -mf=ARM -m0=LZMA2 "$s/arm.7z" dir/code.bin >/dev/null
  7zz a -bd -bso0 -t7z -m0=Delta:4 -m1=LZMA "$s/delta.7z" dir/sub/data.bin >/dev/null
  7zz a -bd -bso0 -t7z -m0=PPMd "$s/ppmd.7z" readme.txt >/dev/null
  7zz a -bd -bso0 -t7z "$s/empty-file.7z" empty.txt >/dev/null
)

# zip paths: a path inside, a newline, the archive
p=$out/fuzz_zippath
mkdir -p "$p"
for entry in "dir/sub/data.bin:deflated.zip" "DIR\\SUB:stored.zip" ":lzma.zip" "dir/:nodirs.zip"; do
  printf '%s\n' "${entry%%:*}" | cat - "$z/${entry#*:}" > "$p/${entry#*:}.path"
done
printf 'dir/code.bin\n' | cat - "$s/lzma.7z" > "$p/lzma.7z.path"
printf 'dir\n' | cat - "$s/lzma2-nonsolid.7z" > "$p/nonsolid.7z.path"

# PNG: every colour type and depth pnmtopng makes, interlaced, with alpha,
# transparency, gamma and text
g=$out/fuzz_png
mkdir -p "$g"
(
  cd "$work/pnm"
  pnmtopng grey8.pgm > "$g/grey8.png"
  pnmtopng grey16.pgm > "$g/grey16.png"
  pnmtopng grey4.pgm > "$g/grey4.png"
  pnmtopng mono.pbm > "$g/mono.png"
  pnmtopng rgb8.ppm > "$g/rgb8.png"
  pnmtopng rgb16.ppm > "$g/rgb16.png"
  pnmtopng few.ppm > "$g/palette.png"
  pnmtopng -interlace rgb8.ppm > "$g/interlaced.png"
  pnmtopng -interlace grey16.pgm > "$g/interlaced16.png"
  pnmtopng -alpha=mask.pgm rgb8.ppm > "$g/rgba.png"
  pnmtopng -alpha=mask.pgm grey8.pgm > "$g/grey-alpha.png"
  pnmtopng -transparent=rgb:ff/00/00 few.ppm > "$g/palette-trns.png"
  pnmtopng -gamma=0.45 -text=text.txt -size="1 1 1" rgb8.ppm > "$g/chunks.png"
  pnmtopng -compression=0 grey8.pgm > "$g/stored.png"
) 2>/dev/null

# ICO and CUR: icotool's DIBs of each depth, a PNG entry, several sizes in
# one file and a cursor, from the PNGs above
i=$out/fuzz_ico
mkdir -p "$i"
icotool -c -b 1 -o "$i/mono1.ico" "$g/mono.png"
icotool -c -b 4 -o "$i/palette4.ico" "$g/palette.png"
icotool -c -b 8 -o "$i/palette8.ico" "$g/palette-trns.png"
icotool -c -b 24 -o "$i/rgb24.ico" "$g/rgb8.png"
icotool -c -b 32 -o "$i/rgba32.ico" "$g/rgba.png"
icotool -c -r "$g/rgba.png" -o "$i/png.ico"
icotool -c -o "$i/sizes.ico" -b 8 "$g/palette.png" -b 32 "$g/rgba.png" -r "$g/rgb8.png"
icotool -c --cursor -X 2 -Y 3 -b 32 -o "$i/cursor.cur" "$g/rgba.png"
# and the loader tests' hand-built corner cases (bit fields, core headers)
mkdir -p "$work/ico"
python3 "$here/../../tests/frontend/ui/ico_cases.py" "$work/ico"
cp "$work/ico"/*.ico "$i/"

# AVI: each frame format the reader knows, with 8- and 16-bit sound
a=$out/fuzz_avi
h=$out/fuzz_huffyuv
mkdir -p "$a" "$h"
video="-f lavfi -i testsrc=size=16x8:rate=5:duration=0.6"
sound="-f lavfi -i sine=frequency=440:sample_rate=8000:duration=0.6"
movie() {
  local name=$1; shift
  # shellcheck disable=SC2086
  ffmpeg -v error -nostdin -y $video "$@" -f avi "$a/$name.avi"
}
movie bgr24 -c:v rawvideo -pix_fmt bgr24
movie yuy2 -c:v rawvideo -pix_fmt yuyv422
movie uyvy -c:v rawvideo -pix_fmt uyvy422
movie i420 -c:v rawvideo -pix_fmt yuv420p -vtag I420
movie huffyuv -c:v huffyuv -pred left -pix_fmt yuv422p
movie huffyuv-plane -c:v huffyuv -pred plane -pix_fmt yuv422p
# shellcheck disable=SC2086
movie bgr24-s16 $sound -c:v rawvideo -pix_fmt bgr24 -c:a pcm_s16le -ac 2
# shellcheck disable=SC2086
movie yuy2-u8 $sound -c:v rawvideo -pix_fmt yuyv422 -c:a pcm_u8
python3 "$here/huffyuv_seed.py" "$a/huffyuv.avi" "$h/left.hfyu"
python3 "$here/huffyuv_seed.py" "$a/huffyuv-plane.avi" "$h/plane.hfyu"

# plugin descriptions by jq: on, off, without "start", a bad "plugin", trailing text
p=$out/fuzz_plugin
mkdir -p "$p"
jq -n '{plugin: {name: "hiscore", description: "Scores", type: "plugin", start: "true"}}' > "$p/start.json"
jq -n '{plugin: {name: "layout", description: "Layouts", type: "plugin", start: "false"}}' > "$p/off.json"
jq -n '{plugin: {name: "data", description: "Data", type: "library"}, extra: [1, 2.5, null]}' > "$p/nostart.json"
jq -n '{plugin: ["name", "description"]}' > "$p/array.json"
{ jq -n '{plugin: {name: "x", description: "y", type: "z"}}'; echo '{}'; } > "$p/trailing.json"
printf 'hiscore 0\nlayout 1\n' > "$p/plugin.ini"

# catalogues by msgfmt in both byte orders
l=$out/fuzz_language
mkdir -p "$l"
printf 'msgid ""\nmsgstr "Content-Type: text/plain; charset=UTF-8\\n"\n\nmsgid "Start"\nmsgstr "Beginnen"\n\nmsgid "Quit"\nmsgstr "Beenden"\n' > "$work/strings.po"
msgfmt --endianness=little -o "$l/little.mo" "$work/strings.po"
msgfmt --endianness=big -o "$l/big.mo" "$work/strings.po"
