#!/bin/sh
# Installs the Debian packages Pictaro needs to build and test, when any is missing.
set -eu
PACKAGES="cmake ninja-build g++ pkg-config
  libjpeg62-turbo-dev libpng-dev libtiff-dev libgif-dev liblcms2-dev libexiv2-dev libopenjp2-7-dev zlib1g-dev libfftw3-dev libturbojpeg0-dev libjpeg-turbo-progs
  libglib2.0-dev
  libgtest-dev googletest libbenchmark-dev
  qt6-base-dev
  xvfb xauth xdotool xclip imagemagick python3
  xdg-utils"
missing=""
for p in $PACKAGES; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
SUDO=""
[ "$(id -u)" = 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
