#!/bin/sh
# pictaro-cli's rotation, mirror and crop operations on tiny pictures.
. "$(dirname "$0")/common.sh"
A='255 0 0' B='0 255 0' C='0 0 255' D='1 2 3' E='200 100 50' F='9 9 9'
ppm in 3 2 "$A $B $C $D $E $F"

# A quarter turn counter-clockwise: the old top-right pixel becomes the top-left one.
ppm turned 2 3 "$C $F $B $E $A $D"
expect 0 "$T/in.ppm" "$T/r90.ppm" Rotate 90 1 ierBilinear '#000000'
cmp -s "$T/r90.ppm" "$T/turned.ppm" || fail "Rotate 90 is not the counter-clockwise quarter turn"
expect 0 "$T/r90.ppm" "$T/r0.ppm" Rotate -90 0 ierFast '#000000'
cmp -s "$T/r0.ppm" "$T/in.ppm" || fail "Rotate -90 does not undo Rotate 90"

ppm mirrored 3 2 "$C $B $A $F $E $D"
expect 0 "$T/in.ppm" "$T/fh.ppm" Flip fdHorizontal
cmp -s "$T/fh.ppm" "$T/mirrored.ppm" || fail "Flip fdHorizontal"
ppm upside 3 2 "$D $E $F $A $B $C"
expect 0 "$T/in.ppm" "$T/fv.ppm" Flip fdVertical
cmp -s "$T/fv.ppm" "$T/upside.ppm" || fail "Flip fdVertical"

ppm cropped 2 1 "$E $F"
expect 0 "$T/in.ppm" "$T/crop.ppm" --select rect:1,1,3,2 CropSel
cmp -s "$T/crop.ppm" "$T/cropped.ppm" || fail "CropSel of a rectangle"
expect 0 "$T/in.ppm" "$T/nocrop.ppm" CropSel
cmp -s "$T/nocrop.ppm" "$T/in.ppm" || fail "CropSel without a selection changes nothing"

# The shear rotation's size: 100 x 50 by 30 degrees gives 112 x 94.
convert -size 100x50 -depth 8 'xc:#336699' "$T/big.ppm" 2>/dev/null || fail "ImageMagick could not make a test picture"
expect 0 "$T/big.ppm" "$T/r30.ppm" Rotate 30 1 ierFast '#FF8000'
expect 0 "$T/r30.ppm" - Info
[ "$(sed -n 4p "$T/out")" = "112 x 94 pixel" ] || fail "Rotate 30 size: $(sed -n 4p "$T/out")"
expect 0 "$T/big.ppm" "$T/r30b.ppm" Rotate 30.5 1 ierBicubic '#FF8000'

expect 2 "$T/in.ppm" "$T/x.ppm" Rotate ninety 1 ierFast '#000000'
expect 2 "$T/in.ppm" "$T/x.ppm" Rotate 90 2 ierFast '#000000'
expect 2 "$T/in.ppm" "$T/x.ppm" Rotate 90 1 ierNone '#000000'
expect 2 "$T/in.ppm" "$T/x.ppm" Rotate 90 1 ierFast red
expect 2 "$T/in.ppm" "$T/x.ppm" Flip fdDiagonal
expect 2 "$T/in.ppm" "$T/x.ppm" CropSel 1
[ ! -e "$T/x.ppm" ] || fail "bad usage left output"
echo "cli geometry ok"
