#!/usr/bin/env bash
# Installs every Debian package the build, the tests and the benchmarks need.
# Idempotent: does nothing when all packages are already present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git sqlite3
  qtbase5-dev qtbase5-dev-tools qttools5-dev-tools qttranslations5-l10n
  libqt5sql5-sqlite libqt5opengl5-dev libqt5svg5-dev
  qtwebengine5-dev libqt5webchannel5-dev qtwebengine5-dev-tools
  libqwt-qt5-dev
  libavformat-dev libavcodec-dev libavutil-dev libswscale-dev libswresample-dev
  libgoogle-glog-dev libgflags-dev
  zlib1g-dev libjpeg-dev libpng-dev libminizip-dev libssl-dev libart-2.0-dev
  libxcb1-dev libx11-dev libxcb-xtest0-dev libqt5x11extras5-dev libxtst-dev
  xvfb xauth libgl1-mesa-dri libegl-mesa0 mesa-utils
  fonts-noto-cjk fontconfig
  libbenchmark-dev libgtest-dev libgmock-dev
  clang libclang-rt-14-dev
  ffmpeg imagemagick
  iproute2
)

missing=()
for p in "${PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  echo "Installing: ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Map the Windows font names the pages use onto the installed CJK font.
FONTCONF=/etc/fonts/conf.d/64-scenoral-cjk-aliases.conf
if [ ! -f "$FONTCONF" ]; then
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO tee "$FONTCONF" >/dev/null <<'XML'
<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "fonts.dtd">
<fontconfig>
  <alias binding="same"><family>宋体</family><prefer><family>Noto Serif CJK SC</family><family>Noto Sans CJK SC</family></prefer></alias>
  <alias binding="same"><family>SimSun</family><prefer><family>Noto Serif CJK SC</family><family>Noto Sans CJK SC</family></prefer></alias>
  <alias binding="same"><family>微软雅黑</family><prefer><family>Noto Sans CJK SC</family></prefer></alias>
  <alias binding="same"><family>Microsoft YaHei</family><prefer><family>Noto Sans CJK SC</family></prefer></alias>
</fontconfig>
XML
  $SUDO fc-cache -f >/dev/null 2>&1 || true
fi
