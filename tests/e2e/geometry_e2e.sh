#!/bin/bash
# Resize, crop and the custom rotation from the "Edit" menu, driven as a person would on a real
# picture: resize to 50 % with the aspect ratio kept, crop to a rectangle drawn with the mouse,
# resize again with the aspect ratio off (the current size is still that of the file as read),
# then turn by a typed angle with a flip on the preview dialog's Rotate page ("Custom ..."). After each dialog the preview's size says what was done.
#
# usage: geometry_e2e.sh PICTARO VERSION OUTDIR
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: geometry_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: geometry_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: geometry_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

step pictures
DIR=$WORK/pictures
mkdir -p "$DIR"
convert -size 640x480 plasma:fractal -seed 7 -depth 8 "$DIR/photo.png" 2>/dev/null || fail "convert failed"
cp "$DIR/photo.png" "$WORK/original.png"

write_settings "\"FolderStart\"=\"$DIR\""
start_display
start_program
wait_until "the picture in the preview" "is preview.bitmap 640x480"

# --- resize with the aspect ratio kept -----------------------------------------------------------

step resize-aspect
menu menubar.TBEdit popup.TBResize
dialog_titled "Image Resize"
check "current size and starting values" "ctl_is EditWidthCur value 640 && ctl_is EditHeightCur value 480 &&
  ctl_is UpDownWN value 640 && ctl_is UpDownHN value 480 && ctl_is UpDownWI value 100 && ctl_is UpDownHI value 100"
check "up-down ranges" "ctl_is UpDownWN range 1,32767 && ctl_is UpDownHI range 1,32767"
check "aspect kept at start" "ctl_is CheckBoxMAR value 1 && ctl_is CheckBoxMAR text 'Maintain Aspect Ratio'"
check "the buttons" "ctl_is BitBtnOk value OK && ctl_is BitBtnCancel value Cancel && ctl_is BtnHelp value Help"
check "every control inside the dialog" "inside EditWidthCur window.0.geometry && inside UpDownHI window.0.geometry &&
  inside CheckBoxMAR window.0.geometry && inside BtnHelp window.0.geometry"
type_into UpDownWI 50
# 320 / 1.3333334 (the aspect ratio in single precision) is just below 240.
wait_until "the other fields follow" "ctl_is UpDownWN value 320 && ctl_is UpDownHN value 239 && ctl_is UpDownHI value 49"
shot resize-aspect
press BitBtnOk
closed "Image Resize"
wait_until "the preview resized" "is preview.bitmap 320x239"

# --- crop to a rectangle drawn with the mouse ----------------------------------------------------

step crop
menu menubar.TBEdit popup.TBCrop
dialog_titled "Crop Image"
check "the dialog's view holds the preview's image" "is window.0.bitmap 320x239 && is window.0.zoom 100"
check "position line and usage note" "ctl_is Label2 value 'Position:' && ctl_is SpeedButton1 kind button &&
  ctl_is Label1 value 'Select the area of the image you would like to maintain :'"
# Where the view puts the image: the position line names the pixel under the mouse.
read -r CX CY <<<"$(centre "$(ctl ImageView1 rect)")"
xdotool mousemove "$CX" "$CY"
wait_until "the position line follows the mouse" '[[ "$(ctl Label2)" == "Position: X="* ]]'
POS=$(ctl Label2)
PX=${POS#Position: X=}; PX=${PX%%,*}
PY=${POS##*Y=}
# From pixel (40, 30) to pixel (239, 179): 200 x 150 pixels.
X1=$((CX + 40 - PX)) Y1=$((CY + 30 - PY)) X2=$((CX + 239 - PX)) Y2=$((CY + 179 - PY))
xdotool mousemove "$X1" "$Y1" mousedown 1 || fail "xdotool mousedown failed"
wait_until "the press at the first corner" "ctl_is Label2 value 'Position: X=40, Y=30'"
xdotool mousemove $(((X1 + X2) / 2)) $(((Y1 + Y2) / 2)) || fail "xdotool mousemove failed"
xdotool mousemove "$X2" "$Y2" || fail "xdotool mousemove failed"
wait_until "the drag at the second corner" "ctl_is Label2 value 'Position: X=239, Y=179'"
xdotool mouseup 1 || fail "xdotool mouseup failed"
check "no zoom from the drag" "is window.0.zoom 100"
shot crop-drawn
press BitBtnOk
closed "Crop Image"
wait_until "the preview cropped to the rectangle" "is preview.bitmap 200x150"

# --- OK without a rectangle changes nothing ------------------------------------------------------

step crop-nothing
menu menubar.TBEdit popup.TBCrop
dialog_titled "Crop Image"
press BitBtnOk
closed "Crop Image"
check "still cropped" "is preview.bitmap 200x150"

# --- resize with the aspect ratio off ------------------------------------------------------------

step resize-free
menu menubar.TBEdit popup.TBResize
dialog_titled "Image Resize"
check "current is still the file as read" "ctl_is EditWidthCur value 640 && ctl_is EditHeightCur value 480 &&
  ctl_is CheckBoxMAR value 1"
press CheckBoxMAR
wait_until "aspect off" "ctl_is CheckBoxMAR value 0"
type_into UpDownWI 50
wait_until "only the width follows" "ctl_is UpDownWN value 320 && ctl_is UpDownHN value 480 && ctl_is UpDownHI value 100"
shot resize-free
press BitBtnOk
closed "Image Resize"
wait_until "the preview stretched" "is preview.bitmap 320x480"

# --- Cancel changes nothing ----------------------------------------------------------------------

step resize-cancel
menu menubar.TBEdit popup.TBResize
dialog_titled "Image Resize"
type_into UpDownWN 100
press BitBtnCancel
closed "Image Resize"
check "unchanged" "is preview.bitmap 320x480"

# --- custom rotation ---------------------------------------------------------------------------

step rotate
menu menubar.TBEdit popup.text:Rotate popup.TBRotCustom
dialog_titled Previews
check "the Rotate page" "ctl_is PageControl1 title Rotate && ctl_is TrackBarAngle range -18000,18000 &&
  ctl_is TrackBarAngle value 0 && ctl_is EditAngle value 0.00"
check "the flips" "ctl_is CheckBoxHor text Horizontally && ctl_is CheckBoxVer text Vertically"
wait_until "the panes show the picture" "[[ \"\$(ctl ImageViewSource)\" == *x* ]]"
SOURCE=$(ctl ImageViewSource | cut -d' ' -f1)
type_into EditAngle 90.00
wait_until "the track bar follows" "ctl_is TrackBarAngle value 9000"
press CheckBoxHor
wait_until "flip on" "ctl_is CheckBoxHor value 1"
press BtnPreview
# A quarter turn: the result pane shows the source on its side.
wait_until "the result turned" "[ \"\$(ctl ImageViewResult | cut -d' ' -f1)\" = '${SOURCE#*x}x${SOURCE%x*}' ]"
shot rotate
press BitBtnOk
closed Previews
wait_until "the preview turned a quarter" "is preview.bitmap 480x320"

# --- undo: one level, the image before the rotation ---------------------------------------------

step undo
menu menubar.TBEdit popup.TBUndo
wait_until "the rotation undone" "is preview.bitmap 320x480"
shot undone

# Undo took back the rotation only: the preview still shows the resized and cropped picture, so
# Exit asks about it; No leaves the file as it was.
step exit
click toolbar.ItemExit
QUESTION="The image, $DIR/photo.png has changed. Do you want to save your changes?"
wait_until "Exit asks about the edits still shown" "is windows 1 && is window.0.text \"\$QUESTION\""
shot exit-question
click window.0.button.text:No
await_exit
cmp -s "$DIR/photo.png" "$WORK/original.png" || fail "the file changed without a save"
echo "PASS"
