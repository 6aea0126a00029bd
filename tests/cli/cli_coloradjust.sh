#!/bin/sh
# pictaro-cli's colour-adjustment and frequency-domain operations: each runs, bad arguments are
# refused, and the bytes written are those the engine computes.
. "$(dirname "$0")/common.sh"

printf 'P3\n3 2\n255\n250 100 10  0 255 0  0 0 255\n128 128 128  200 100 50  9 9 9\n' > "$T/in.ppm"

expect 0 "$T/in.ppm" "$T/o.ppm" ContrastRGB 50
expect 0 "$T/in.ppm" "$T/o.ppm" HSLvar 60 0 0
expect 0 "$T/in.ppm" "$T/o.ppm" GammaCorrect 2 RB
expect 0 "$T/in.ppm" "$T/o.ppm" IEApplyThreshold 10,10,10 240,240,240
expect 0 "$T/in.ppm" "$T/o.ppm" IEHistEqualize 50,50,50 200,200,200
expect 0 "$T/in.ppm" "$T/o.png" FFTSpectrum 1 -

# RGB offsets (10, 0, -20): (250, 100, 10) -> (255, 100, 0), the others likewise limited.
expect 0 "$T/in.ppm" "$T/o.ppm" IntensityRGBall 10 0 -20
[ "$(pixels "$T/o.ppm")" = "255 100 0 10 255 0 10 0 235 138 128 108 210 100 30 19 9 0" ] ||
  fail "IntensityRGBall bytes: $(pixels "$T/o.ppm")"

# HSV with zero offsets drifts on its 0 .. 99 scale: (200, 100, 50) -> (201, 103, 52), gray 128 -> 129.
expect 0 "$T/in.ppm" "$T/o.ppm" HSVvar 0 0 0
[ "$(pixels "$T/o.ppm")" = "250 100 13 0 255 0 0 0 255 129 129 129 201 103 52 8 8 8" ] ||
  fail "HSVvar bytes: $(pixels "$T/o.ppm")"

# Only the selection changes.
expect 0 "$T/in.ppm" "$T/o.ppm" --select rect:1,1,2,2 IntensityRGBall 10 0 -20
[ "$(pixels "$T/o.ppm")" = "250 100 10 0 255 0 0 0 255 128 128 128 210 100 30 9 9 9" ] ||
  fail "IntensityRGBall on a selection: $(pixels "$T/o.ppm")"

# No cleared frequency gives the image back; clearing all but the centre leaves its mean colour.
expect 0 "$T/in.ppm" "$T/copy.ppm" Copy
expect 0 "$T/in.ppm" "$T/o.ppm" FFT 0 -
cmp -s "$T/copy.ppm" "$T/o.ppm" || fail "FFT without cleared regions changed the image"
expect 0 "$T/in.ppm" "$T/o.ppm" FFT 0 "0,0,1,2;2,0,3,2;1,0,2,1"
[ "$(pixels "$T/o.ppm")" = "98 99 75 98 99 75 98 99 75 98 99 75 98 99 75 98 99 75" ] ||
  fail "FFT mean colour: $(pixels "$T/o.ppm")"

# A 1 x 1 image opens no dialog: nothing changes.
printf 'P3\n1 1\n255\n200 100 50\n' > "$T/one.ppm"
expect 0 "$T/one.ppm" "$T/o.ppm" IntensityRGBall 10 10 10
[ "$(pixels "$T/o.ppm")" = "200 100 50" ] || fail "1 x 1 image changed: $(pixels "$T/o.ppm")"

expect 2 "$T/in.ppm" "$T/o.ppm" GammaCorrect 0 R
expect 2 "$T/in.ppm" "$T/o.ppm" GammaCorrect 2 RX
expect 2 "$T/in.ppm" "$T/o.ppm" GammaCorrect 2 RR
expect 2 "$T/in.ppm" "$T/o.ppm" IEApplyThreshold 1,2,256 3,4,5
expect 2 "$T/in.ppm" "$T/o.ppm" IEHistEqualize 1,2 3,4,5
expect 2 "$T/in.ppm" "$T/o.ppm" FFT 0 "1,2,3"
expect 2 "$T/in.ppm" "$T/o.ppm" HSVvar 0 0
echo "cli coloradjust ok"
