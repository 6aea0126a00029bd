#!/bin/bash
# The colour modes of the "Edit" menu driven as a person would, each on its own copy of a photo:
# AutoEqualize, Convert to 24 bit (on a black-and-white copy), Convert to Gray, the two dithered
# black-and-white conversions and Negative (once taken back by Undo Changes), each followed by
# File -> Save; then Convert to BW Threshold with the slider moved by keyboard and OK, and once
# more left at 255 and closed with Esc (the dialog cannot be cancelled: it converts all the
# same). Every saved file must decode to the pixels pictaro-cli makes of the same operation on
# the same original. The pictures are PNG, decoded from a JPEG photo, so that both sides write
# the same lossless file.
#
# usage: colormodes_e2e.sh PICTARO VERSION OUTDIR   (PICTARO_CLI in the environment names pictaro-cli)
# Exits 77 (skipped) when the virtual display, the input tools or pictaro-cli are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: colormodes_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: colormodes_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: colormodes_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}
CLI=${PICTARO_CLI:-$(dirname "$EXE")/../cli/pictaro-cli}
[ -x "$CLI" ] || { echo "SKIP: no pictaro-cli at $CLI"; exit 77; }

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# --- the pictures --------------------------------------------------------------------------------

step pictures
PICS=$WORK/pictures
ORIG=$WORK/originals
mkdir -p "$PICS" "$ORIG"
convert -size 320x240 plasma:fractal -seed 11 -blur 0x1 -quality 90 "$WORK/photo.jpg" ||
  fail "convert could not make the photo"
# The black-and-white copy is a 1-bit PNG, the kind Convert to 24 bit turns into colour.
for name in equalize gray negative ordered floyd threshold escape; do
  convert "$WORK/photo.jpg" -depth 8 "PNG24:$PICS/$name.png" || fail "convert could not make $name.png"
done
convert "$WORK/photo.jpg" -monochrome "$PICS/bw.png" || fail "convert could not make bw.png"
cp "$PICS"/*.png "$ORIG/"

same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# The thumbnail of a file, by name.
item_of() { grep -E "^grid\.file\.[0-9]+=$1\$" "$SNAP" | head -n1 | sed 's/^grid\.file\.\([0-9]*\)=.*/grid.item.\1/'; }

write_settings "\"FolderStart\"=\"$PICS\""
start_display
start_program
wait_until "the folder of eight pictures" "is folder '$PICS' && is grid.count 8"

# show NAME: selects the picture and waits for it in the preview.
show() {
  wait_until "$1 in the grid" "[ -n \"\$(item_of $1)\" ]"
  click "$(item_of "$1")"
  wait_until "$1 in the preview" "is preview.bitmap 320x240 && [[ \"\$(val status.2)\" == '$PICS/$1'* ]]"
}
# saved_as_cli NAME OPERATION [ARG...]: Save, then the file must hold what pictaro-cli makes of the
# operation on the original.
saved_as_cli() {
  local name=$1
  shift
  menu menubar.TBFile popup.TBSave
  wait_until "$name written" "! cmp -s '$PICS/$name' '$ORIG/$name'"
  "$CLI" "$ORIG/$name" "$WORK/expected-$name" "$@" || fail "pictaro-cli failed on $*"
  same_pixels "$PICS/$name" "$WORK/expected-$name" || fail "$name is not what pictaro-cli makes of $*"
  # and the operation did change the picture: its pixels, or (black and white to 24 bit) its kind
  if [ "$1" = ConvertTo24Bit ]; then
    check "bw.png is RGB now" "[ \"\$(identify -format '%[channels]' '$PICS/$name')\" = srgb ]"
  else
    same_pixels "$PICS/$name" "$ORIG/$name" && fail "$* left $name as it was"
  fi
  wait_until "saved: nothing to undo" "is fastedit.canUndo 0"
}

# --- the direct commands -------------------------------------------------------------------------

# direct FILE SUBMENU ITEM OPERATION: the command on the picture, one undo step, Save.
direct() {
  step "$3"
  show "$1"
  check "nothing to undo yet" "is fastedit.canUndo 0"
  menu menubar.TBEdit "popup.text:$2" "popup.$3"
  wait_until "$3 done, one undo step" "is fastedit.canUndo 1"
  shot "$3"
  saved_as_cli "$1" "$4"
}

direct equalize.png "Color Adjust" TBAutoEqualize HistAutoEqualize
direct bw.png "Color Mode" TBConvertto24bit ConvertTo24Bit
direct gray.png "Color Mode" TBConverttogray ConvertToGray
direct ordered.png "Color Mode" TBConvertToBWOrdered ConvertToBWOrdered
direct floyd.png "Color Mode" TBConvertToBW_FloydSteinberg ConvertToBW_FloydSteinberg

# Undo Changes takes a colour command back whole: nothing left to save, the file untouched.
step undo
show negative.png
menu menubar.TBEdit popup.text:Effects popup.TBNegative
wait_until "inverted, one undo step" "is fastedit.canUndo 1"
menu menubar.TBEdit popup.TBUndo
wait_until "undone" "is fastedit.canUndo 0"
click menubar.TBFile
wait_until "the File menu open" "has popup.TBSave"
check "nothing to save" "is action.TBSave.enabled 0"
key Escape
wait_until "menus closed" "is popups 0"
cmp -s "$PICS/negative.png" "$ORIG/negative.png" || fail "the file changed without a save"

direct negative.png Effects TBNegative Negative

# --- the threshold dialog --------------------------------------------------------------------------

TITLE="Converting to black & white using a thresholding algorithm"
threshold_dialog() {
  menu menubar.TBEdit "popup.text:Color Mode" popup.TBConvertToBWThreshold
  wait_until "the threshold dialog" "is windows 1 && is window.0.title '$TITLE'"
  focus "$TITLE" window.0.active
  check "label and slider at 255" "ctl_is Label1 value 'Threshold = 255' && ctl_is RxSlider1 value 255 &&
    ctl_is RxSlider1 range 0,255"
  check "OK and no Cancel" "ctl_is BtnOk value OK && ! ctl BitBtnCancel >/dev/null && ! ctl BtnCancel >/dev/null"
  check "every control inside the dialog" "inside Label1 window.0.geometry && inside RxSlider1 window.0.geometry &&
    inside BtnOk window.0.geometry"
  wait_until "the slider has the keyboard" "is focus RxSlider1"
}

step threshold
show threshold.png
threshold_dialog
key Left Left Left
wait_until "three steps of 5 down" "ctl_is RxSlider1 value 240 && ctl_is Label1 value 'Threshold = 240'"
key Next
wait_until "a page of 25 down" "ctl_is RxSlider1 value 215 && ctl_is Label1 value 'Threshold = 215'"
key Up
wait_until "one step up" "ctl_is RxSlider1 value 220 && ctl_is Label1 value 'Threshold = 220'"
shot threshold-dialog
press BtnOk
wait_until "the dialog closed" "is windows 0"
wait_until "converted, one undo step" "is fastedit.canUndo 1"
shot threshold-converted
saved_as_cli threshold.png ConvertToBWThreshold 220

step threshold-escape
show escape.png
threshold_dialog
key Escape
wait_until "the dialog closed" "is windows 0"
wait_until "converted all the same" "is fastedit.canUndo 1"
saved_as_cli escape.png ConvertToBWThreshold 255

exit_program
echo "PASS"
