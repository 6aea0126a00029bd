#!/bin/bash
# The colour-adjustment preview dialog from the "Edit" menu, driven as a person would on a
# photo-like picture: each page opened through its command (Sharpen through "All ..."), a value
# typed, the result pane seen to change while the source pane stays, OK, File -> Save, and the
# saved file compared with what pictaro-cli makes of the same operation and values. Cancel leaves
# the picture as it was. Every dialog leaves a screenshot in OUTDIR.
#
# usage: previews_e2e.sh PICTARO VERSION OUTDIR   (PICTARO_CLI in the environment names pictaro-cli)
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: previews_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: previews_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: previews_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}
CLI=${PICTARO_CLI:-$(dirname "$EXE")/../cli/pictaro-cli}
[ -x "$CLI" ] || { echo "SKIP: no pictaro-cli at $CLI"; exit 77; }

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# --- the pictures: one copy of the same photo per page, in the grid's name order ---------------------

step pictures
DIR=$WORK/pictures
mkdir -p "$DIR"
# Smooth shapes with film grain, as a photo has; larger than the panes, so they show a reduction.
convert -seed 7 -size 400x300 plasma:fractal -blur 0x2 -resize 1200x900! \
  \( -size 1200x900 xc:gray50 -attenuate 0.5 +noise Gaussian -colorspace Gray \) -compose Overlay -composite \
  -depth 8 -type TrueColor "$WORK/original.png" 2>/dev/null || fail "convert failed"
NAMES=(cancel contrast gamma hsv rgb sharpen)
for n in "${NAMES[@]}"; do cp "$WORK/original.png" "$DIR/$n.png"; done

write_settings "\"FolderStart\"=\"$DIR\""
start_display
start_program
wait_until "the folder" "is grid.count 6 && is grid.file.0 cancel.png"

# open_page SUBMENU-ITEM TAB-CAPTION: the dialog from "Edit -> Color Adjust", checked as it opens.
open_page() {
  menu menubar.TBEdit "popup.text:Color Adjust" "popup.$1"
  dialog_titled Previews
  wait_until "both panes show the reduced copy" "ctl_is ImageViewSource visible 1 && ctl_is ImageViewResult visible 1 &&
    [[ \"\$(ctl ImageViewResult)\" == *x*' '* ]]"
  # Reduced to the pane: smaller than the 1200 x 900 picture, in its proportions.
  RSIZE=$(ctl ImageViewResult | cut -d' ' -f1)
  local w=${RSIZE%x*} h=${RSIZE#*x}
  check "the copy is reduced, 4:3" "[ $w -lt 1200 ] && [ $h -lt 900 ] && [ \$(( w * 3 - h * 4 )) -le 4 ] && [ \$(( h * 4 - w * 3 )) -le 4 ]"
  check "the page" "ctl_is PageControl1 title '$2'"
  check "source and result alike at the start" "[ \"\$(ctl ImageViewSource)\" = \"\$(ctl ImageViewResult)\" ]"
  check "the buttons" "ctl_is BtnPreview value Preview && ctl_is BtnReset value Reset && ctl_is BtnCopyResult value '<<' &&
    ctl_is CheckBoxLockPreview value 1 && ctl_is BitBtnOk value OK && ctl_is BitBtnCancel value Cancel"
  check "panes side by side, every control inside the dialog" "inside ImageViewSource window.0.geometry &&
    inside ImageViewResult window.0.geometry && inside BtnCopyResult window.0.geometry && inside BitBtnOk window.0.geometry"
  SOURCE=$(ctl ImageViewSource)
  RESULT=$(ctl ImageViewResult)
}

# result_changed: the result pane shows a new picture of the same size; the source pane stays.
result_changed() {
  wait_until "the result pane changed" "[ \"\$(ctl ImageViewResult)\" != '$RESULT' ] && [[ \"\$(ctl ImageViewResult)\" == '$RSIZE '* ]]"
  check "the source pane stayed" "ctl_is ImageViewSource value '$SOURCE'"
  RESULT=$(ctl ImageViewResult)
}

# --- Contrast: unlocked, the result waits for Preview ------------------------------------------------

step contrast
select_picture 1 contrast.png
open_page TBContrast Contrast
check "contrast and brightness from -100 to 100 at 0" "ctl_is TrackBarContrast range -100,100 && ctl_is TrackBarContrast value 0 &&
  ctl_is TrackBarBrightness range -100,100 && ctl_is EditBrightness value 0"
press CheckBoxLockPreview
wait_until "unlocked" "ctl_is CheckBoxLockPreview value 0"
type_into EditContrast 40
wait_until "the track bar follows" "ctl_is TrackBarContrast value 40"
sleep 0.3
snap
check "not locked: the result pane waits" "ctl_is ImageViewResult value '$RESULT'"
press BtnPreview
result_changed
shot contrast
ok_and_save contrast ContrastRGB 40

# --- HSV: locked from the start, the result follows the value ----------------------------------------

step hsv
select_picture 3 hsv.png
open_page TBHSV HSV
check "hue, saturation, value" "ctl_is TrackBarHSVHue range -180,180 && ctl_is TrackBarHSVSat range -100,100 &&
  ctl_is TrackBarHSVVal range -100,100"
BASE=$(ctl ShapeHSVBase)
type_into EditHSVHue 30
result_changed
check "the colour boxes: the mean colour, then turned" "[[ '$BASE' == '#'* ]] && ctl_is ShapeHSVBase value '$BASE' &&
  [[ \"\$(ctl ShapeHSVNew)\" == '#'* ]] && ! ctl_is ShapeHSVNew value '$BASE'"
shot hsv
ok_and_save hsv HSVvar 30 0 0

# --- RGB ------------------------------------------------------------------------------------------

step rgb
select_picture 4 rgb.png
open_page TBRGB RGB
check "offsets from -255 to 255" "ctl_is TrackBarRed range -255,255 && ctl_is TrackBarGreen range -255,255 &&
  ctl_is TrackBarBlue range -255,255"
type_into EditRed 50
result_changed
# A leading minus would read as an option of xdotool type: typed as keys.
press EditBlue
wait_until "EditBlue has the keyboard" "is focus EditBlue"
key ctrl+a BackSpace minus 2 0
wait_until "-20 typed" "ctl_is EditBlue value -20"
result_changed
shot rgb
ok_and_save rgb IntensityRGBall 50 0 -20

# --- Gamma Correction on red and green ---------------------------------------------------------------

step gamma
select_picture 2 gamma.png
open_page TBGamma "Gamma Correction"
check "track bar 1 .. 100, every channel" "ctl_is TrackBarGamma range 1,100 && ctl_is TrackBarGamma value 10 &&
  ctl_is CheckBoxGammaRed value 1 && ctl_is CheckBoxGammaGreen value 1 && ctl_is CheckBoxGammaBlue value 1"
type_into EditGamma 20
result_changed
press CheckBoxGammaBlue
wait_until "blue off" "ctl_is CheckBoxGammaBlue value 0"
result_changed
shot gamma
ok_and_save gamma GammaCorrect 2 RG

# --- Sharpen, through "All ..." ------------------------------------------------------------------

step sharpen
select_picture 5 sharpen.png
open_page TBAllColorAdjust Contrast
# Ctrl+Shift+Tab from a control of the first page wraps round to the last tab, Sharpen.
press EditContrast
wait_until "the first page has the keyboard" "is focus EditContrast"
key ctrl+shift+Tab
wait_until "the Sharpen page" "ctl_is PageControl1 title Sharpen && ctl_is TrackBarSharpenAmplitude visible 1"
check "amplitude 1 .. 50, window 1 .. 64" "ctl_is TrackBarSharpenAmplitude range 1,50 && ctl_is TrackBarSharpenWindow range 1,64"
type_into EditSharpenAmplitude 25
result_changed
# The window reaches window / 2 pixels each way, scaled to the reduced copy: 4 and 3 both reach
# one pixel of it, 12 two.
type_into EditSharpenWindow 12
result_changed
shot sharpen
ok_and_save sharpen Sharpen 25 12

# --- "<<" and Cancel: nothing changes -------------------------------------------------------------

step cancel
select_picture 0 cancel.png
open_page TBRGB RGB
press EditGreen
wait_until "EditGreen has the keyboard" "is focus EditGreen"
key ctrl+a BackSpace minus 1 0 0
wait_until "-100 typed" "ctl_is EditGreen value -100"
press BtnCopyResult
wait_until "the result moved into the source" "[ \"\$(ctl ImageViewSource)\" != '$SOURCE' ] && ctl_is EditGreen value 0"
shot copied-back
press BitBtnCancel
closed Previews
snap
check "the preview as it was" "is control.ImageView1.value '$PREVIEW'"
cmp -s "$DIR/cancel.png" "$WORK/original.png" || fail "Cancel changed the file"

exit_program
echo "PASS"
