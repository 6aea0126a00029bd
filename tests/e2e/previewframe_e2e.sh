#!/bin/bash
# The preview dialog's frame on a large photo, driven as a person would: the panes show a copy
# sized to the result pane, made again to the new size once the dialog is made larger; the result
# follows a typed value (Lock Preview is checked as the dialog opens); OK shows its progress in
# percent, and its Cancel leaves the picture and the file as they were, with nothing to undo.
#
# usage: previewframe_e2e.sh PICTARO VERSION OUTDIR
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: previewframe_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: previewframe_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: previewframe_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

step pictures
DIR=$WORK/pictures
mkdir -p "$DIR"
# 30 megapixels: HSL on the whole of it takes a second or more, long enough for its progress
# to be seen and cancelled.
# (A quick resize and light compression: the picture only has to be large. The grain gives
# neighbouring pixels colours of their own, as a photo's have, so that HSL works on each.)
convert -seed 11 -size 400x320 plasma:fractal -blur 0x2 -filter Triangle -resize 6000x5000! -attenuate 0.4 \
  +noise Uniform -depth 8 -type TrueColor -quality 10 "$DIR/large.png" 2>/dev/null || fail "convert failed"
cp "$DIR/large.png" "$WORK/original.png"

write_settings "\"FolderStart\"=\"$DIR\""
start_display
start_program
wait_until "the folder" "is grid.count 1 && is grid.file.0 large.png"
click grid.item.0
wait_until "the photo in the preview" "is preview.bitmap 6000x5000"
PREVIEW=$(val control.ImageView1.value)

# fits NAME: the image the pane shows fits inside the pane and touches it on one side.
fits() {
  local size rect w h
  size=$(ctl "$1" | cut -d' ' -f1)
  rect=$(ctl "$1" rect)
  w=$(echo "$rect" | cut -d, -f3)
  h=$(echo "$rect" | cut -d, -f4)
  awk -v s="$size" -v w="$w" -v h="$h" 'BEGIN {
    split(s, a, "x"); exit !(a[1] <= w && a[2] <= h && (w - a[1] <= 8 || h - a[2] <= 8))
  }'
}

step open
menu menubar.TBEdit "popup.text:Color Adjust" popup.TBHSL
wait_until "the dialog" "is windows 1 && is window.0.title Previews"
focus Previews window.0.active
wait_until "the reduced copy in both panes" "ctl_is ImageViewResult visible 1 && fits ImageViewResult && fits ImageViewSource"
check "locked from the start, nothing at work" "ctl_is CheckBoxLockPreview value 1 && ctl_is LabelWorking visible 0 &&
  ctl_is ProgressPreview visible 0"
SMALL=$(ctl ImageViewResult | cut -d' ' -f1)
shot opened

step resize
ID=$(xdotool search --onlyvisible --name '^Previews$' | head -n1)
[ -n "$ID" ] || fail "no Previews window"
# Kept on the 1600 x 1000 display, so that every control can still be clicked.
xdotool windowmove "$ID" 20 20 windowsize "$ID" 1500 940 || fail "xdotool windowsize failed"
wait_until "a larger copy for the larger pane" "[ \"\$(ctl ImageViewResult | cut -d' ' -f1)\" != '$SMALL' ] && fits ImageViewResult"
LARGE=$(ctl ImageViewResult | cut -d' ' -f1)
check "larger, 6:5 still" "[ ${LARGE%x*} -gt ${SMALL%x*} ] && [ \$(( ${LARGE%x*} * 5 - ${LARGE#*x} * 6 )) -le 6 ] &&
  [ \$(( ${LARGE#*x} * 6 - ${LARGE%x*} * 5 )) -le 6 ]"
check "source and result alike" "[ \"\$(ctl ImageViewSource)\" = \"\$(ctl ImageViewResult)\" ]"
check "every control inside the dialog" "inside ImageViewResult window.0.geometry && inside BitBtnOk window.0.geometry"
shot resized

step follow
# The resize took the keyboard away, as no window manager gives it back.
focus Previews window.0.active
RESULT=$(ctl ImageViewResult)
type_into EditHSLHue 90
wait_until "the result follows the value" "! ctl_is ImageViewResult value '$RESULT' && [[ \"\$(ctl ImageViewResult)\" == '$LARGE '* ]]"
shot hue

step ok-progress
press BitBtnOk
wait_until "OK's progress box" "[ -n \"\$(window_with name ProgressApply)\" ] && ctl_is ProgressApplyBar visible 1"
wait_until "a percentage under way" "[ \"\$(ctl ProgressApplyBar)\" -gt 0 ] 2>/dev/null"
check "in percent" "ctl_is ProgressApplyBar range 0,100 && ctl_is BtnCancelApply visible 1"
shot progress
wait_until "done: the picture changed" "is windows 0 && ! is control.ImageView1.value '$PREVIEW'"
# The Edit menu sets its items as it opens.
click menubar.TBEdit
wait_until "the Edit menu open" "has popup.TBUndo"
check "one edit to undo" "is action.TBUndo.enabled 1"
click popup.TBUndo
wait_until "menus closed" "is popups 0"
wait_until "undone" "is control.ImageView1.value '$PREVIEW'"

step cancel-ok
menu menubar.TBEdit "popup.text:Color Adjust" popup.TBHSL
wait_until "the dialog again" "is windows 1 && is window.0.title Previews"
focus Previews window.0.active
type_into EditHSLHue 90
press BitBtnOk
# Cancel as soon as the box offers it: the work is stopped part way.
wait_until "OK's progress box" "ctl_is BtnCancelApply visible 1"
press BtnCancelApply
wait_until "both closed" "is windows 0"
sleep 1
snap
check "the picture as it was" "is control.ImageView1.value '$PREVIEW'"
click menubar.TBEdit
wait_until "the Edit menu open" "has popup.TBUndo"
check "nothing to undo" "is action.TBUndo.enabled 0"
key Escape
wait_until "menus closed" "is popups 0"
cmp -s "$DIR/large.png" "$WORK/original.png" || fail "Cancel changed the file"

exit_program
echo "PASS"
