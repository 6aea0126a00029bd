#!/bin/sh
# pictaro-cli's colour-mode and tone operations: each runs, bad arguments are usage errors, and
# a few outputs are checked byte for byte.
. "$(dirname "$0")/common.sh"

printf 'P3\n3 2\n255\n255 0 0  0 255 0  0 0 255\n1 2 3  200 100 50  100 150 200\n' > "$T/in.ppm"

for op in RemoveRedEyes ConvertToGray ConvertTo24Bit ConvertToBWOrdered ConvertToBW_FloydSteinberg Negative \
          HistAutoEqualize; do
  expect 0 "$T/in.ppm" "$T/$op.png" "$op"
  [ -s "$T/$op.png" ] || fail "$op wrote no output"
done
expect 0 "$T/in.ppm" "$T/t.png" ConvertToBWThreshold 130
expect 0 "$T/in.ppm" "$T/b.png" AdjustBrightnessContrastSaturation 10 20 0
expect 2 "$T/in.ppm" "$T/x.png" ConvertToBWThreshold high
expect 2 "$T/in.ppm" "$T/x.png" AdjustBrightnessContrastSaturation 10 20
expect 2 "$T/in.ppm" "$T/x.png" Negative 1

expect 0 "$T/in.ppm" "$T/gray.ppm" ConvertToGray
[ "$(pixels "$T/gray.ppm" 18)" = "53 53 53 181 181 181 20 20 20 1 1 1 117 117 117 143 143 143" ] ||
  fail "ConvertToGray: $(pixels "$T/gray.ppm" 18)"

expect 0 "$T/in.ppm" "$T/neg.ppm" --select rect:1,0,3,1 Negative
[ "$(pixels "$T/neg.ppm" 18)" = "255 0 0 255 0 255 255 255 0 1 2 3 200 100 50 100 150 200" ] ||
  fail "Negative on a selection: $(pixels "$T/neg.ppm" 18)"

expect 0 "$T/in.ppm" "$T/bright.ppm" AdjustBrightnessContrastSaturation 50 0 0
[ "$(pixels "$T/bright.ppm" 3)" = "149 224 255" ] || fail "brightness 50: $(pixels "$T/bright.ppm" 3)"

expect 0 "$T/in.ppm" "$T/ch.ppm" GetRGBChannelAll
[ ! -e "$T/ch.ppm" ] || fail "GetRGBChannelAll should write only the three channel files"
[ "$(pixels "$T/ch_Red.ppm" 18)" = "255 255 255 0 0 0 0 0 0 1 1 1 200 200 200 100 100 100" ] ||
  fail "red channel: $(pixels "$T/ch_Red.ppm" 18)"
[ "$(pixels "$T/ch_Blue.ppm" 3)" = "200 200 200" ] || fail "blue channel: $(pixels "$T/ch_Blue.ppm" 3)"
[ -s "$T/ch_Green.ppm" ] || fail "no green channel"
echo "cli colour modes ok"
