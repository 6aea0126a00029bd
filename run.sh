#!/bin/sh
# Installs what is missing, builds Pictaro in Release and starts it.
set -eu
cd "$(dirname "$0")"
./scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "Pictaro is built (build/src/app/pictaro), but there is no display to show it on." >&2
  exit 1
fi
exec ./build/src/app/pictaro
