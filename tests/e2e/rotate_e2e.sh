#!/bin/bash
# Rotating and flipping from the Edit menu, Undo Changes and Save, driven as a person would: a PNG
# picture turned a quarter, flipped, the flip undone and saved must hold exactly what pictaro-cli
# makes of the same rotation; a JPEG photo turned a quarter and saved must be turned in its DCT
# blocks (the pixels jpegtran's lossless turn gives, about the same file size). Every step leaves
# a screenshot in OUTDIR with what the program's test hook said beside it.
#
# usage: rotate_e2e.sh PICTARO VERSION OUTDIR   (PICTARO_CLI in the environment names pictaro-cli)
# Exits 77 (skipped) when the virtual display, the input tools or jpegtran are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: rotate_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: rotate_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: rotate_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}
CLI=${PICTARO_CLI:-$(dirname "$EXE")/../cli/pictaro-cli}
command -v jpegtran >/dev/null 2>&1 || { echo "SKIP: jpegtran is not installed"; exit 77; }
[ -x "$CLI" ] || { echo "SKIP: no pictaro-cli at $CLI"; exit 77; }

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# --- the pictures --------------------------------------------------------------------------------

step pictures
PICS=$WORK/pictures
ORIG=$WORK/originals
mkdir -p "$PICS" "$ORIG"
# A JPEG of whole 16 x 16 blocks (4:2:0), as cameras write them, and a PNG that is not square.
convert -size 640x480 plasma:fractal -seed 7 -sampling-factor 2x2 -quality 90 "$PICS/photo.jpg" ||
  fail "convert could not make photo.jpg"
convert -size 320x200 gradient:gold-navy -fill white -draw 'rectangle 20,20 80,60' -depth 8 "$PICS/scene.png" ||
  fail "convert could not make scene.png"
cp "$PICS/photo.jpg" "$PICS/scene.png" "$ORIG/"

dims() { identify -format '%wx%h' "$1[0]"; }
# same_pixels A B: the two files decode to the same pixels.
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

write_settings "\"FolderStart\"=\"$PICS\""
start_display
start_program
wait_until "the folder with photo.jpg first" "is folder '$PICS' && is grid.count 2 && is grid.file.0 photo.jpg"

# --- PNG: rotate 90, flip, undo the flip, save ----------------------------------------------------

step select-png
click grid.item.1
wait_until "scene.png in the preview" "is preview.bitmap 320x200 && [[ \"\$(val status.2)\" == '$PICS/scene.png'* ]]"
shot png-selected

step rotate-90
menu menubar.TBEdit popup.text:Rotate popup.TBRot90
wait_until "turned a quarter" "is preview.bitmap 200x320"
shot png-rotated-90

step flip-horizontal
menu menubar.TBEdit popup.text:Flip popup.TBFlipHor
wait_until "still upright after the flip" "is preview.bitmap 200x320"
shot png-flipped

step undo
menu menubar.TBEdit popup.TBUndo
wait_until "Undo brings back the rotated picture" "is preview.bitmap 200x320"
shot png-undone

step save-png
menu menubar.TBFile popup.TBSave
"$CLI" "$ORIG/scene.png" "$WORK/expected.png" Rotate 90 1 ierBilinear '#a0a0a0' || fail "pictaro-cli failed"
wait_until "the file written" "! cmp -s '$PICS/scene.png' '$ORIG/scene.png'"
cmp "$PICS/scene.png" "$WORK/expected.png" || fail "the saved PNG is not what pictaro-cli makes of Rotate 90"
# The flip that was undone must not be in the file: the flipped picture differs.
"$CLI" "$WORK/expected.png" "$WORK/flipped.png" Flip fdHorizontal || fail "pictaro-cli failed"
same_pixels "$PICS/scene.png" "$WORK/flipped.png" && fail "the undone flip was saved"
shot png-saved

# --- JPEG: rotate 90 and save, losslessly ----------------------------------------------------------

step select-jpeg
click grid.item.0
wait_until "photo.jpg in the preview" "is preview.bitmap 640x480 && [[ \"\$(val status.2)\" == '$PICS/photo.jpg'* ]]"
shot jpeg-selected

step rotate-jpeg
menu menubar.TBEdit popup.text:Rotate popup.TBRot90
wait_until "turned a quarter" "is preview.bitmap 480x640"
shot jpeg-rotated

step save-jpeg
menu menubar.TBFile popup.TBSave
wait_until "the file written" "! cmp -s '$PICS/photo.jpg' '$ORIG/photo.jpg'"
# Rotate turns counter-clockwise; jpegtran's 270 is the same quarter turn.
jpegtran -perfect -copy all -rotate 270 -outfile "$WORK/lossless.jpg" "$ORIG/photo.jpg" || fail "jpegtran failed"
check "saved at the size shown" "[ \"\$(dims '$PICS/photo.jpg')\" = 480x640 ]"
same_pixels "$PICS/photo.jpg" "$WORK/lossless.jpg" || fail "the saved JPEG is not the lossless turn of the original"
BEFORE=$(stat -c %s "$ORIG/photo.jpg")
AFTER=$(stat -c %s "$PICS/photo.jpg")
echo "   photo.jpg: $BEFORE bytes before, $AFTER after"
awk -v a="$BEFORE" -v b="$AFTER" 'BEGIN { d = (b - a) / a; exit !(d < 0.05 && d > -0.05) }' ||
  fail "the file size changed by more than 5 % ($BEFORE -> $AFTER)"
wait_until "the thumbnail refreshed, Save off again" "is preview.bitmap 480x640"
shot jpeg-saved

exit_program
echo "PASS"
