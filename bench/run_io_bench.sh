#!/bin/sh
# Image I/O benchmarks beside their anchors, on the same file in the same run:
#   full JPEG decode      vs  djpeg            (target: within 1.1x)
#   256-px thumbnail      vs  djpeg -scale 1/8 (target: within 1.2x)
#   PNG and TIFF round trips (reported).
# Usage: bench/run_io_bench.sh [PHOTO.jpg]   (default: a 4000x3000 photo-like JPEG made here,
# quality 90, 4:2:0, with camera EXIF and a 160x120 EXIF thumbnail, as the shared corpus has.)
# Needs: build/ (./test.sh or ./run.sh), djpeg (libjpeg-turbo-progs), ImageMagick and exiftool
# for the default photo.
set -eu
cd "$(dirname "$0")/.."
BENCH=build/bench/bench_io
[ -x "$BENCH" ] || { echo "build first: cmake --build build"; exit 1; }
PHOTO=${1:-}
[ -n "$PHOTO" ] || PHOTO=$(bench/make_photo.sh)

# Mean wall time of a command over N runs, in milliseconds.
mean_ms() {
  n=$1; shift
  "$@" >/dev/null 2>&1  # warm the page cache
  start=$(date +%s%N)
  i=0
  while [ $i -lt "$n" ]; do "$@" >/dev/null; i=$((i + 1)); done
  end=$(date +%s%N)
  echo $(( (end - start) / n / 1000 )) | awk '{ printf "%.1f", $1 / 1000 }'
}

DJPEG_FULL=$(mean_ms 20 djpeg -dct int -outfile /dev/null "$PHOTO")
DJPEG_EIGHTH=$(mean_ms 50 djpeg -scale 1/8 -outfile /dev/null "$PHOTO")

PICTARO_BENCH_JPEG=$PHOTO "$BENCH" --benchmark_format=csv 2>/dev/null > /tmp/pictaro-bench-io.csv
ours() { grep "^\"$1/" /tmp/pictaro-bench-io.csv | cut -d, -f3 | awk '{ printf "%.1f", $1 }'; }
FULL=$(ours BM_JpegFullDecode)
THUMB=$(ours BM_JpegThumbnail256)

echo "photo: $PHOTO ($(identify -format '%wx%h' "$PHOTO" 2>/dev/null || echo '?'))"
printf '%-30s %10s %10s %8s %8s\n' "benchmark" "ours ms" "anchor ms" "ratio" "target"
printf '%-30s %10s %10s %8s %8s\n' "full JPEG decode" "$FULL" "$DJPEG_FULL" \
  "$(echo "$FULL $DJPEG_FULL" | awk '{ printf "%.2f", $1 / $2 }')" "<= 1.10"
printf '%-30s %10s %10s %8s %8s\n' "thumbnail, 256 px box" "$THUMB" "$DJPEG_EIGHTH" \
  "$(echo "$THUMB $DJPEG_EIGHTH" | awk '{ printf "%.2f", $1 / $2 }')" "<= 1.20"
for b in BM_PngRoundTrip BM_TiffLzwRoundTrip BM_TiffUncompressedRoundTrip; do  # ms per save + load
  printf '%-30s %10s\n' "$b" "$(ours $b)"
done
