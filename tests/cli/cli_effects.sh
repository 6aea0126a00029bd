#!/bin/sh
# pictaro-cli's filter and effect operations: each runs, bad arguments are refused, and the
# bytes written are those the engine computes.
. "$(dirname "$0")/common.sh"
repeat() { i=0; out=""; while [ $i -lt "$1" ]; do out="$out $2"; i=$((i + 1)); done; echo "${out# }"; }

# 3 x 3 gray 50 with 100 in the middle; 5 x 5 black with one white pixel in the middle.
printf 'P3\n3 3\n255\n50 50 50 50 50 50 50 50 50\n50 50 50 100 100 100 50 50 50\n50 50 50 50 50 50 50 50 50\n' \
  > "$T/dot.ppm"
{ printf 'P3\n5 5\n255\n'; for i in $(seq 25); do [ "$i" = 13 ] && echo "255 255 255" || echo "0 0 0"; done; } \
  > "$T/white.ppm"
expect 0 "$T/dot.ppm" "$T/copy.ppm" Copy

expect 0 "$T/dot.ppm" "$T/o.ppm" Sharpen 10 3
expect 0 "$T/dot.ppm" "$T/o.ppm" BumpMapping 1 1 4 4 '#FFFFFF' 30
expect 0 "$T/dot.ppm" "$T/o.ppm" wave 1 3 90 1
expect 0 "$T/dot.ppm" "$T/o.ppm" lens 1 1 3 3 2.5

# Centre 8, neighbours -1: the pixel of 100 among 50 becomes 255, the rest |-50| = 50.
expect 0 "$T/dot.ppm" "$T/o.ppm" ApplyFilter -1 -1 -1 -1 8 -1 -1 -1 -1 1
[ "$(pixels "$T/o.ppm")" = "$(repeat 12 50) 255 255 255 $(repeat 12 50)" ] ||
  fail "ApplyFilter bytes: $(pixels "$T/o.ppm")"

# Sharpen with N = 1 multiplies by 1 + A / 10.
expect 0 "$T/dot.ppm" "$T/o.ppm" Sharpen 10 1
[ "$(pixels "$T/o.ppm")" = "$(repeat 12 100) 200 200 200 $(repeat 12 100)" ] ||
  fail "Sharpen bytes: $(pixels "$T/o.ppm")"

# Maximum with r = 1 grows the white pixel into a 3 x 3 square; opening removes it.
expect 0 "$T/white.ppm" "$T/o.ppm" MorphFilter 1 0
row0=$(repeat 15 0); mid="0 0 0 $(repeat 9 255) 0 0 0"
[ "$(pixels "$T/o.ppm")" = "$row0 $mid $mid $mid $row0" ] || fail "MorphFilter maximum: $(pixels "$T/o.ppm")"
expect 0 "$T/white.ppm" "$T/o.ppm" MorphFilter 1 2
[ "$(pixels "$T/o.ppm")" = "$(repeat 75 0)" ] || fail "MorphFilter opening: $(pixels "$T/o.ppm")"
# Only the selection changes.
expect 0 "$T/white.ppm" "$T/o.ppm" --select rect:2,0,5,5 MorphFilter 1 0
mid="0 0 0 0 0 0 $(repeat 6 255) 0 0 0"
[ "$(pixels "$T/o.ppm")" = "$row0 $mid $mid $mid $row0" ] || fail "MorphFilter on a selection: $(pixels "$T/o.ppm")"

# Refraction 1 and no wave amplitude change nothing.
expect 0 "$T/dot.ppm" "$T/o.ppm" lens 1 1 3 3 1
cmp -s "$T/copy.ppm" "$T/o.ppm" || fail "lens with refraction 1 changed the image"
expect 0 "$T/dot.ppm" "$T/o.ppm" wave 0 10 0 0
cmp -s "$T/copy.ppm" "$T/o.ppm" || fail "wave without amplitude changed the image"

# A 1 x 1 image opens no dialog: nothing changes.
printf 'P3\n1 1\n255\n200 100 50\n' > "$T/one.ppm"
expect 0 "$T/one.ppm" "$T/o.ppm" Sharpen 10 1
[ "$(pixels "$T/o.ppm")" = "200 100 50" ] || fail "1 x 1 image changed: $(pixels "$T/o.ppm")"

expect 2 "$T/dot.ppm" "$T/o.ppm" ApplyFilter 0 0 0 0 1 0 0 0 0
expect 2 "$T/dot.ppm" "$T/o.ppm" Sharpen 10 x
expect 2 "$T/dot.ppm" "$T/o.ppm" BumpMapping 1 1 4 4 white 30
expect 2 "$T/dot.ppm" "$T/o.ppm" lens 1 1 3 3 two
expect 2 "$T/dot.ppm" "$T/o.ppm" wave 1 3 90 2
expect 2 "$T/dot.ppm" "$T/o.ppm" MorphFilter 1
echo "cli effects ok"
