#!/usr/bin/env bash
# Installs the Debian 12 packages Kelvane needs to build, run and test.
#   tools/install-deps.sh            what the build and the tests need
#   tools/install-deps.sh package    also what checking the Debian package needs (lintian)
#   tools/install-deps.sh bench      also what the driver-mode benchmark scripts need
# Runs apt-get directly as root, through sudo otherwise; does nothing when all are present.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev
  libglib2.0-dev libglib2.0-bin
  libgps-dev gpsd
  libmm-glib-dev python3-dbusmock dbus-daemon
  libsdl2-dev libx11-dev libxext-dev libxtst-dev
  libfreetype-dev libfontconfig-dev fonts-dejavu-core
  libpng-dev
  clang libclang-rt-14-dev
  xvfb xauth xdotool imagemagick x11-utils
  scdoc file desktop-file-utils appstream
  valgrind
  libmicrohttpd-dev
  chromium chromium-driver python3-selenium python3-pil
)
if [ "${1:-}" = package ]; then
  packages+=(lintian)
fi
if [ "${1:-}" = bench ]; then
  packages+=(gpsd-clients tmux)
fi

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
as_root=()
[ "$(id -u)" -ne 0 ] && as_root=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
