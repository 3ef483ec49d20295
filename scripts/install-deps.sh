#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the benchmarks need.
# Idempotent: asks apt only when something is missing, and updates the package
# lists only then.
set -euo pipefail

packages=(
  build-essential binutils cmake ninja-build pkg-config make lld
  clang libclang-rt-14-dev
  python3 gettext-base gettext time pngcheck
  libgtest-dev libgmock-dev libbenchmark-dev
  zlib1g-dev libutf8proc-dev libjpeg62-turbo-dev
  lzma-dev liblzma-dev libexpat1-dev libpugixml-dev
  zip unzip 7zip libxml2-utils flac libflac-dev xxd
  python3-pil fonts-dejavu-core xfonts-utils pcf2bdf otf2bdf xfonts-base xfonts-unifont
  ffmpeg sox zint netpbm libpng-tools imagemagick icoutils libjpeg-turbo-progs jq rapidjson-dev liblua5.3-dev lua5.3
  lua-zlib-dev lua-filesystem-dev libedit-dev libsqlite3-dev sqlite3
  librsvg2-dev libcairo2-dev librsvg2-bin
  gcc-mipsel-linux-gnu binutils-mipsel-linux-gnu binutils-m68k-linux-gnu gcc-m68k-linux-gnu gdb-multiarch libmpfr-dev z80asm
  sdcc sdcc-ucsim z80dasm binutils-z80 libz80ex-dev
  libimgui-dev qtbase5-dev
  libsdl2-dev libwayland-dev libfontconfig-dev xvfb x11-utils x11-apps xdotool python3-xlib libgl1-mesa-dri libglx-mesa0 mesa-utils glslang-tools libgl-dev
  xinput libxi-dev libx11-dev
  portaudio19-dev libasound2-dev libportmidi-dev libasio-dev libsdl2-ttf-dev fontconfig fonts-liberation fonts-dejavu-core
  alsa-utils iproute2 curl python3-websockets chromium
  genisoimage libcdio-utils cdrdao bchunk sg3-utils
  dosfstools mtools hdparm
  libdsk-utils cpmtools
)

missing=()
for p in "${packages[@]}"; do
  status=$(dpkg-query -W -f='${db:Status-Status}' "$p" 2>/dev/null || true)
  [ "$status" = "installed" ] || missing+=("$p")
done

[ ${#missing[@]} -eq 0 ] && exit 0

echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then
  command -v sudo >/dev/null 2>&1 || { echo "need root (or sudo) to install: ${missing[*]}" >&2; exit 1; }
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
