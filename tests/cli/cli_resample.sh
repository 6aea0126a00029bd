#!/bin/sh
# pictaro-cli's Resample on tiny pictures.
. "$(dirname "$0")/common.sh"
size() {  # size FILE -> "W x H pixel"
  expect 0 "$1" - Info
  sed -n 4p "$T/out"
}

# The fast linear resizer's own examples: 0, 100 enlarged to four pixels; 0, 100, 200, 40 halved.
ppm two 2 1 "0 0 0  100 100 100"
ppm four 4 1 "0 0 0  50 50 50  100 100 100  100 100 100"
expect 0 "$T/two.ppm" "$T/up.ppm" Resample 4 1 rfFastLinear
cmp -s "$T/up.ppm" "$T/four.ppm" || fail "Resample 4 1 of 0, 100"
ppm row 4 1 "0 0 0  100 100 100  200 200 200  40 40 40"
ppm halved 2 1 "100 100 100  200 200 200"
expect 0 "$T/row.ppm" "$T/down.ppm" Resample 2 1 rfFastLinear
cmp -s "$T/down.ppm" "$T/halved.ppm" || fail "Resample 2 1 of 0, 100, 200, 40"

# Every filter gives the requested size; -1 keeps the aspect ratio.
convert -size 40x30 gradient:red-blue -depth 8 "$T/big.ppm" 2>/dev/null || fail "ImageMagick could not make a test picture"
for f in rfNone rfTriangle rfHermite rfBell rfBSpline rfLanczos3 rfMitchell rfNearest rfLinear rfFastLinear \
  rfBilinear rfBicubic rfProjectBW rfProjectWB; do
  expect 0 "$T/big.ppm" "$T/$f.png" Resample 13 7 $f
  [ "$(size "$T/$f.png")" = "13 x 7 pixel" ] || fail "$f size: $(size "$T/$f.png")"
done
expect 0 "$T/big.ppm" "$T/aspect.ppm" Resample -1 15 rfFastLinear
[ "$(size "$T/aspect.ppm")" = "20 x 15 pixel" ] || fail "Resample -1 15: $(size "$T/aspect.ppm")"

expect 2 "$T/big.ppm" "$T/x.ppm" Resample 10 10 rfSmooth
expect 2 "$T/big.ppm" "$T/x.ppm" Resample ten 10 rfNone
expect 2 "$T/big.ppm" "$T/x.ppm" Resample 10 10
[ ! -e "$T/x.ppm" ] || fail "bad usage left output"
echo "cli resample ok"
