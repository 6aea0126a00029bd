#!/bin/bash
# Rotating and flipping from the Edit menu, Undo Changes and Save, driven as a person would: a PNG
# picture turned a quarter, flipped, the flip undone and saved must hold exactly what pictaro-cli
# makes of the same rotation; a JPEG photo turned a quarter and saved must be turned in its DCT
# blocks (the pixels jpegtran's lossless turn gives, about the same file size). "Custom ..." opens
# the preview dialog on its Rotate page: a typed angle and a flip, Preview, the result pane turned
# and larger, OK and Save must give what pictaro-cli's Rotate and Flip make; Cancel leaves the
# file. Every step leaves a screenshot in OUTDIR with what the program's test hook said beside it.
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
# A photo-like picture for the turn by any angle, larger than the dialog's panes.
convert -seed 3 -size 300x200 plasma:fractal -blur 0x1 -resize 1200x800! -depth 8 -type TrueColor "$PICS/turn.png" ||
  fail "convert could not make turn.png"
cp "$PICS/photo.jpg" "$PICS/scene.png" "$PICS/turn.png" "$ORIG/"

dims() { identify -format '%wx%h' "$1[0]"; }
# same_pixels A B: the two files decode to the same pixels.
same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }

write_settings "\"FolderStart\"=\"$PICS\""
start_display
start_program
wait_until "the folder with photo.jpg first" "is folder '$PICS' && is grid.count 3 && is grid.file.0 photo.jpg"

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

# --- Custom ...: the preview dialog's Rotate page ---------------------------------------------------

# pane_size NAME: the WxH of an image view's picture (its value is "WxH digest").
pane_size() { ctl "$1" | cut -d' ' -f1; }

# open_rotate: "Custom ..." on turn.png, checked as it opens; angle 30 and the horizontal flip set,
# Preview pressed, the result pane turned.
open_rotate() {
  menu menubar.TBEdit popup.text:Rotate popup.TBRotCustom
  dialog_titled Previews
  wait_until "both panes show the picture" "ctl_is ImageViewSource visible 1 && ctl_is ImageViewResult visible 1"
  check "the Rotate page alone" "ctl_is PageControl1 title Rotate && ctl_is TrackBarAngle visible 1"
  check "the angle from -180.00 to 180.00 in hundredths, at 0" "ctl_is TrackBarAngle range -18000,18000 &&
    ctl_is TrackBarAngle value 0 && ctl_is EditAngle value 0.00"
  check "the flips, off" "ctl_is CheckBoxHor text Horizontally && ctl_is CheckBoxHor value 0 &&
    ctl_is CheckBoxVer text Vertically && ctl_is CheckBoxVer value 0"
  check "every control of the page inside the dialog" "inside LabelRotate window.0.geometry &&
    inside EditAngle window.0.geometry && inside TrackBarAngle window.0.geometry &&
    inside CheckBoxVer window.0.geometry && inside BitBtnOk window.0.geometry"
  SOURCE=$(ctl ImageViewSource)
  RESULT=$(ctl ImageViewResult)
  check "source and result alike at the start" "[ '$SOURCE' = '$RESULT' ]"
  type_into EditAngle 30.00
  wait_until "the track bar follows" "ctl_is TrackBarAngle value 3000"
  press CheckBoxHor
  wait_until "flip on" "ctl_is CheckBoxHor value 1"
  press BtnPreview
  wait_until "the result pane turned" "[ \"\$(ctl ImageViewResult)\" != '$RESULT' ]"
  check "the source pane stayed" "ctl_is ImageViewSource value '$SOURCE'"
  # Turned by 30 degrees the picture grows both ways.
  read -r SW SH <<<"$(pane_size ImageViewSource | tr x ' ')"
  read -r RW RH <<<"$(pane_size ImageViewResult | tr x ' ')"
  echo "   source pane ${SW}x$SH, result pane ${RW}x$RH"
  check "the result larger than the source" "[ $RW -gt $SW ] && [ $RH -gt $SH ]"
}

step select-turn
click grid.item.2
wait_until "turn.png in the preview" "is preview.bitmap 1200x800 && [[ \"\$(val status.2)\" == '$PICS/turn.png'* ]]"
PREVIEW=$(val control.ImageView1.value)
# The colour the preview shows around a smaller picture, its background: a turn fills the corners
# it uncovers with it.
# (bottom right: the top left holds the button back to the default size).
read -r VX VY VW VH <<<"$(val preview.viewport | tr , ' ')"
BG=$(import -display "$DISPLAY" -window root -crop "1x1+$((VX + VW - 3))+$((VY + VH - 3))" +repage -depth 8 txt:- |
  grep -o '#[0-9A-Fa-f]\{6\}' | head -1)
echo "   the preview's background: $BG"
[ -n "$BG" ] || fail "no colour read from the screen"

step custom-cancel
open_rotate
shot custom-rotate-page
press BitBtnCancel
closed Previews
check "the preview as it was" "is preview.bitmap 1200x800"
check "the same pixels, nothing to undo" "is control.ImageView1.value '$PREVIEW' && is action.TBUndo.enabled 0"
cmp -s "$PICS/turn.png" "$ORIG/turn.png" || fail "Cancel changed turn.png"

step custom-ok
open_rotate
press BitBtnOk
closed Previews
"$CLI" "$ORIG/turn.png" "$WORK/turned.png" Rotate 30 1 ierFast "$BG" || fail "pictaro-cli Rotate failed"
"$CLI" "$WORK/turned.png" "$WORK/expected-turn.png" Flip fdHorizontal || fail "pictaro-cli Flip failed"
wait_until "the preview turned" "is preview.bitmap $(dims "$WORK/expected-turn.png")"
shot custom-rotated
menu menubar.TBFile popup.TBSave
wait_until "turn.png written" "! cmp -s '$PICS/turn.png' '$ORIG/turn.png'"
cmp "$PICS/turn.png" "$WORK/expected-turn.png" ||
  fail "turn.png is not what pictaro-cli makes of Rotate 30 1 ierFast and Flip fdHorizontal"

exit_program
echo "PASS"
