#!/bin/sh
# Installs what is missing, builds Pictaro in Release and starts it.
set -eu
cd "$(dirname "$0")"
./scripts/setup-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"

# Until the main window lands, show the engine at work: make a sample image, turn it into a
# JPEG with pictaro-cli and print what the information dialog will show for it.
SAMPLE_DIR=build/sample
mkdir -p "$SAMPLE_DIR"
awk 'BEGIN { w = 320; h = 200; printf "P3\n%d %d\n255\n", w, h;
  for (y = 0; y < h; y++) for (x = 0; x < w; x++)
    printf "%d %d %d\n", int(255 * x / (w - 1)), int(255 * y / (h - 1)), ((int(x / 20) + int(y / 20)) % 2) ? 220 : 60 }' \
  > "$SAMPLE_DIR/sample.ppm"
./build/src/cli/pictaro-cli "$SAMPLE_DIR/sample.ppm" "$SAMPLE_DIR/sample.jpg" Copy
./build/src/cli/pictaro-cli "$SAMPLE_DIR/sample.jpg" - Info
