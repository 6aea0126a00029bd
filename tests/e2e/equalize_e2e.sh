#!/bin/bash
# The preview dialog's "Equalization" page from "Edit -> Color Adjust -> Equalize ...", driven as a
# person would on a photo-like picture: grips moved with the keyboard and one dragged with the
# mouse, a channel left out of the list, Preview showing the result, "Equalize" pressed down, OK,
# File -> Save, and the saved file compared with what pictaro-cli makes of the same chain
# (IEApplyThreshold, then IEHistEqualize, then HistAutoEqualize, each on the one before). The page
# through "All ..." and Cancel leave the file as it was. Every step leaves a screenshot in OUTDIR.
#
# usage: equalize_e2e.sh PICTARO VERSION OUTDIR   (PICTARO_CLI in the environment names pictaro-cli)
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: equalize_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: equalize_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: equalize_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}
CLI=${PICTARO_CLI:-$(dirname "$EXE")/../cli/pictaro-cli}
[ -x "$CLI" ] || { echo "SKIP: no pictaro-cli at $CLI"; exit 77; }

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# --- the pictures ---------------------------------------------------------------------------------

step pictures
DIR=$WORK/pictures
mkdir -p "$DIR"
# Smooth shapes with film grain, as a photo has; larger than the panes, so they show a reduction.
convert -seed 11 -size 400x300 plasma:fractal -blur 0x2 -resize 1200x900! \
  \( -size 1200x900 xc:gray50 -attenuate 0.5 +noise Gaussian -colorspace Gray \) -compose Overlay -composite \
  -depth 8 -type TrueColor "$WORK/original.png" 2>/dev/null || fail "convert failed"
for n in cancel equalize; do cp "$WORK/original.png" "$DIR/$n.png"; done

write_settings "\"FolderStart\"=\"$DIR\""
start_display
start_program
wait_until "the folder" "is grid.count 2 && is grid.file.0 cancel.png"

# open_dialog ITEM: "Edit -> Color Adjust -> ITEM", the dialog open and with the keyboard.
open_dialog() {
  menu menubar.TBEdit "popup.text:Color Adjust" "popup.$1"
  wait_until "the dialog Previews" "is windows 1 && is window.0.title Previews"
  focus Previews window.0.active
  wait_until "both panes show the picture" "ctl_is ImageViewSource visible 1 && ctl_is ImageViewResult visible 1 &&
    [ \"\$(ctl ImageViewSource)\" = \"\$(ctl ImageViewResult)\" ]"
  SOURCE=$(ctl ImageViewSource)
  RESULT=$(ctl ImageViewResult)
}

# result_changed: the result pane shows a new picture; the source pane stays.
result_changed() {
  wait_until "the result pane changed" "[ \"\$(ctl ImageViewResult)\" != '$RESULT' ]"
  check "the source pane stayed" "ctl_is ImageViewSource value '$SOURCE'"
  check "the result has the source's size" "[ \"\$(ctl ImageViewResult | cut -d' ' -f1)\" = \"\$(echo '$SOURCE' | cut -d' ' -f1)\" ]"
  RESULT=$(ctl ImageViewResult)
}

# grip_x RULER LEVEL: the screen column of LEVEL on the ruler (the ruler leaves 7 pixels at
# either end, so that a grip at 0 or 255 shows whole).
grip_x() {
  local IFS=,
  # shellcheck disable=SC2046
  set -- $(ctl "$1" rect) "$2"
  echo $(($1 + 7 + $5 * ($3 - 15) / 255))
}
grip_y() {
  local IFS=,
  # shellcheck disable=SC2046
  set -- $(ctl "$1" rect)
  echo $(($2 + $4 / 2))
}

# --- Equalize ...: keys, a drag, a channel left out, Preview, Equalize, OK, Save -------------------

step open
select_picture 1 equalize.png
open_dialog TBEqualize
check "one page, Equalization" "ctl_is PageControl1 title Equalization && ctl_is RulerThreshold visible 1"
check "rulers at their start" "ctl_is RulerThreshold value 0,255 && ctl_is RulerEqualize value 0,255 &&
  ctl_is LabelThresholdRed value '0 - 255' && ctl_is LabelEqualizeBlue value '0 - 255'"
check "the list: red, green, blue checked" "ctl_is CheckBoxEqualizeRed value 1 && ctl_is CheckBoxEqualizeGreen value 1 &&
  ctl_is CheckBoxEqualizeBlue value 1 && ctl_is CheckBoxEqualizeGray value 0"
check "Equalize is up" "ctl_is BtnEqualize value Equalize && ctl_is BtnEqualize checked 0"
check "the histogram of red, green and blue with both full ranges" \
  "[[ \"\$(ctl HistogramEqualize)\" == 'Red,Green,Blue|0,255|0,255|'* ]]"
check "every control inside the dialog" "inside HistogramEqualize window.0.geometry && inside RulerEqualize window.0.geometry &&
  inside LabelEqualizeBlue window.0.geometry && inside BtnEqualize window.0.geometry && inside BitBtnOk window.0.geometry"
shot opened

step keyboard
# Unlocked (it opens locked), the result pane waits for Preview.
press CheckBoxLockPreview
wait_until "unlocked" "ctl_is CheckBoxLockPreview value 0"
# A click on the low grip gives the ruler the keyboard without moving it.
xdotool mousemove "$(grip_x RulerThreshold 0)" "$(grip_y RulerThreshold)" click 1 || fail "xdotool click failed"
wait_until "the threshold ruler has the keyboard" "is focus RulerThreshold && ctl_is RulerThreshold value 0,255"
key --repeat 30 --delay 10 Right
wait_until "the low grip at 30" "ctl_is RulerThreshold value 30,255"
key --repeat 20 --delay 10 shift+Left
wait_until "the high grip at 235" "ctl_is RulerThreshold value 30,235"
check "red, green and blue take the threshold" "ctl_is LabelThresholdRed value '30 - 235' &&
  ctl_is LabelThresholdGreen value '30 - 235' && ctl_is LabelThresholdBlue value '30 - 235'"
check "the histogram marks it" "[[ \"\$(ctl HistogramEqualize)\" == 'Red,Green,Blue|30,235|0,255|'* ]]"
snap
check "not locked: the result pane waits" "ctl_is ImageViewResult value '$RESULT'"
press BtnPreview
result_changed

step channel
press CheckBoxEqualizeBlue
wait_until "blue left out" "ctl_is CheckBoxEqualizeBlue value 0 && [[ \"\$(ctl HistogramEqualize)\" == 'Red,Green|'* ]]"

step drag
# The equalisation's low grip taken with the mouse and dragged 60 pixels to the right.
X0=$(grip_x RulerEqualize 0)
Y0=$(grip_y RulerEqualize)
xdotool mousemove "$X0" "$Y0" mousedown 1 mousemove $((X0 + 20)) "$Y0" mousemove $((X0 + 40)) "$Y0" \
  mousemove $((X0 + 60)) "$Y0" mouseup 1 || fail "xdotool drag failed"
wait_until "the low grip moved" "! ctl_is RulerEqualize value 0,255"
LOW=$(ctl RulerEqualize | cut -d, -f1)
check "dragged about a quarter of the ruler" "[ '$LOW' -ge 30 ] && [ '$LOW' -le 90 ] && ctl_is RulerEqualize value '$LOW,255'"
check "red and green take it, blue keeps 0" "ctl_is LabelEqualizeRed value '$LOW - 255' &&
  ctl_is LabelEqualizeGreen value '$LOW - 255' && ctl_is LabelEqualizeBlue value '0 - 255'"
wait_until "the ruler has the keyboard" "is focus RulerEqualize"
key --repeat 10 --delay 10 shift+Left
wait_until "the high grip at 245" "ctl_is RulerEqualize value '$LOW,245' && ctl_is LabelEqualizeGreen value '$LOW - 245' &&
  ctl_is LabelEqualizeBlue value '0 - 255'"
press BtnPreview
result_changed
shot ranges

step equalize
press BtnEqualize
wait_until "Equalize down" "ctl_is BtnEqualize checked 1"
press BtnPreview
result_changed
shot equalize

step ok
press BitBtnOk
wait_until "Previews closed" "is windows 0"
wait_until "the preview changed" "! is control.ImageView1.value '$PREVIEW'"
menu menubar.TBFile popup.TBSave
"$CLI" "$WORK/original.png" "$WORK/step1.png" IEApplyThreshold 30,30,30 235,235,235 || fail "pictaro-cli IEApplyThreshold failed"
"$CLI" "$WORK/step1.png" "$WORK/step2.png" IEHistEqualize "$LOW,$LOW,0" 245,245,255 || fail "pictaro-cli IEHistEqualize failed"
"$CLI" "$WORK/step2.png" "$WORK/expected.png" HistAutoEqualize || fail "pictaro-cli HistAutoEqualize failed"
wait_until "equalize.png written" "! cmp -s '$DIR/equalize.png' '$WORK/original.png'"
cmp "$DIR/equalize.png" "$WORK/expected.png" || fail "equalize.png is not what pictaro-cli's chain makes"

# --- All ...: the page among the others; Cancel leaves the file ---------------------------------------

step cancel
select_picture 0 cancel.png
open_dialog TBAllColorAdjust
# Ctrl+Tab from a control of the first page walks the tabs: HSV, HSL, RGB, Equalization.
press EditContrast
wait_until "the first page has the keyboard" "is focus EditContrast"
for _ in 1 2 3 4; do key ctrl+Tab; done
wait_until "the Equalization page" "ctl_is PageControl1 title Equalization && ctl_is RulerEqualize visible 1"
check "the rulers start again" "ctl_is RulerThreshold value 0,255 && ctl_is RulerEqualize value 0,255 && ctl_is BtnEqualize checked 0"
press CheckBoxEqualizeGray
wait_until "gray checked" "ctl_is CheckBoxEqualizeGray value 1 && [[ \"\$(ctl HistogramEqualize)\" == 'Red,Green,Blue,Gray|'* ]]"
xdotool mousemove "$(grip_x RulerEqualize 0)" "$(grip_y RulerEqualize)" click 1 || fail "xdotool click failed"
wait_until "the equalisation ruler has the keyboard" "is focus RulerEqualize"
key --repeat 4 --delay 10 Page_Up
wait_until "the low grip at 64" "ctl_is RulerEqualize value 64,255 && ctl_is LabelEqualizeBlue value '64 - 255'"
press BtnPreview
result_changed
shot all-pages
press BitBtnCancel
wait_until "Previews closed" "is windows 0"
snap
check "the preview as it was" "is control.ImageView1.value '$PREVIEW'"
cmp -s "$DIR/cancel.png" "$WORK/original.png" || fail "Cancel changed the file"

exit_program
echo "PASS"
