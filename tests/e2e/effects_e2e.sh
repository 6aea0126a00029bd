#!/bin/bash
# The effect pages Bump map, Lens and Wave of the preview dialog, driven as a person would on a
# photo-like picture through "Edit -> Effects": each page opened by its command, its start values
# checked, values typed (the light's colour from the keyboard, the lens placed by a click on the
# source pane), Preview, the result pane seen to change while the source pane stays, OK, File ->
# Save, and the saved file compared with what pictaro-cli makes of the same operation and values.
# "All Effects ..." shows these pages among its tabs; Cancel leaves the picture as it was. Every
# page leaves a screenshot in OUTDIR.
#
# usage: effects_e2e.sh PICTARO VERSION OUTDIR   (PICTARO_CLI in the environment names pictaro-cli)
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: effects_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: effects_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: effects_e2e.sh PICTARO VERSION OUTDIR}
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
convert -seed 11 -size 400x300 plasma:fractal -blur 0x2 -resize 1200x900! \
  \( -size 1200x900 xc:gray50 -attenuate 0.5 +noise Gaussian -colorspace Gray \) -compose Overlay -composite \
  -depth 8 -type TrueColor "$WORK/original.png" 2>/dev/null || fail "convert failed"
NAMES=(all bump cancel lens wave)
for n in "${NAMES[@]}"; do cp "$WORK/original.png" "$DIR/$n.png"; done

write_settings "\"FolderStart\"=\"$DIR\""
start_display
start_program
wait_until "the folder" "is grid.count 5 && is grid.file.0 all.png"

# open_page ITEM [TAB-CAPTION]: the dialog from "Edit -> Effects", checked as it opens.
open_page() {
  menu menubar.TBEdit "popup.text:Effects" "popup.$1"
  dialog_titled Previews
  wait_until "both panes show a reduced copy" "ctl_is ImageViewSource visible 1 && ctl_is ImageViewResult visible 1 &&
    [ \"\$(ctl ImageViewSource)\" = \"\$(ctl ImageViewResult)\" ] && [[ \"\$(ctl ImageViewSource)\" != '1200x900 '* ]]"
  [ $# -lt 2 ] || check "the page" "ctl_is PageControl1 title '$2'"
  check "panes and buttons inside the dialog" "inside ImageViewSource window.0.geometry &&
    inside ImageViewResult window.0.geometry && inside BtnPreview window.0.geometry && inside BitBtnOk window.0.geometry"
  SOURCE=$(ctl ImageViewSource)
  RESULT=$SOURCE
}

# inside_page NAME...: each named control shown, within the dialog.
inside_page() {
  local name
  for name in "$@"; do
    check "$name shown in the dialog" "ctl_is $name visible 1 && inside $name window.0.geometry"
  done
}

# preview_changed: Preview pressed; the result pane shows a new picture, the source pane stays.
preview_changed() {
  press BtnPreview
  wait_until "the result pane changed" "[ \"\$(ctl ImageViewResult)\" != '$RESULT' ]"
  check "the source pane stayed" "ctl_is ImageViewSource value '$SOURCE'"
  check "the result as large as the source" "[ \"\$(ctl ImageViewResult | cut -d' ' -f1)\" = \"\$(ctl ImageViewSource | cut -d' ' -f1)\" ]"
  RESULT=$(ctl ImageViewResult)
}

# --- Bump map: the light's colour typed -----------------------------------------------------------

step bump
select_picture 1 bump.png
open_page TBBumpMap "Bump map"
inside_page EditBumpLeft EditBumpTop EditBumpWidth EditBumpHeight EditBumpColor BtnBumpColor TrackBarBumpQuantity EditBumpQuantity
check "the light centred over the whole picture, white, half the source" "ctl_is EditBumpLeft value 600 &&
  ctl_is EditBumpTop value 450 && ctl_is EditBumpWidth value 1200 && ctl_is EditBumpHeight value 900 &&
  ctl_is EditBumpColor value '#ffffff' && ctl_is EditBumpQuantity value 50"
check "ranges" "ctl_is EditBumpLeft range 0,32767 && ctl_is EditBumpHeight range 0,32767 && ctl_is EditBumpQuantity range 0,100 &&
  ctl_is TrackBarBumpQuantity range 0,100"
# The colour button opens the colour dialog; Esc there keeps the colour.
press BtnBumpColor
wait_until "the colour dialog" "is windows 2 && [ -n \"\$(window_with title 'Light color')\" ]"
shot bump-color-dialog
focus "Light color" "$(window_with title 'Light color').active"
key Escape
wait_until "the colour dialog closed" "is windows 1"
check "the colour kept" "ctl_is EditBumpColor value '#ffffff'"
focus Previews window.0.active
type_into EditBumpColor '#ffc080'
type_into EditBumpQuantity 30
wait_until "the track bar follows" "ctl_is TrackBarBumpQuantity value 30"
preview_changed
shot bump-map
ok_and_save bump BumpMapping 600 450 1200 900 '#ffc080' 30

# --- Lens: placed by a click on the source pane ------------------------------------------------------

step lens
select_picture 3 lens.png
open_page TBLens Lens
inside_page EditLensLeft EditLensTop EditLensWidth EditLensHeight EditLensRefraction LabelLensHint
check "a round lens of half the shorter side at the centre, n = 2" "ctl_is EditLensLeft value 600 &&
  ctl_is EditLensTop value 450 && ctl_is EditLensWidth value 450 && ctl_is EditLensHeight value 450 &&
  ctl_is EditLensRefraction value 10 && ctl_is EditLensRefraction range 0,32767"
# Where the pane shows the picture: its bounding box on the screen, inside the pane's frame,
# against the pane's even background.
IFS=, read -r PX PY PW PH <<<"$(ctl ImageViewSource rect)"
import -display "$DISPLAY" -window root -crop "$((PW - 6))x$((PH - 6))+$((PX + 3))+$((PY + 3))" +repage "$WORK/pane.png" ||
  fail "no screenshot of the source pane"
read -r IW IH IX IY <<<"$(convert "$WORK/pane.png" -fuzz 3% -trim -format '%w %h %[fx:page.x] %[fx:page.y]' info:)"
IX=$((PX + 3 + IX))
IY=$((PY + 3 + IY))
# A point up and left of the picture's centre.
CX=$((IX + IW * 3 / 10))
CY=$((IY + IH * 2 / 5))
xdotool mousemove "$CX" "$CY" click 1 || fail "xdotool click failed"
wait_until "the lens moved" "! ctl_is EditLensLeft value 600 && ! ctl_is EditLensTop value 450"
LEFT=$(ctl EditLensLeft)
TOP=$(ctl EditLensTop)
# That point in the source's own pixels (1200 x 900), within a view pixel or two.
read -r EX EY <<<"$(awk -v x="$((CX - IX))" -v y="$((CY - IY))" -v w="$IW" -v h="$IH" \
  'BEGIN { printf "%d %d\n", (x + 0.5) / w * 1200, (y + 0.5) / h * 900 }')"
check "Left/Top in source pixels: $LEFT,$TOP near $EX,$EY" "[ \$((LEFT - EX)) -le 8 ] && [ \$((EX - LEFT)) -le 8 ] &&
  [ \$((TOP - EY)) -le 8 ] && [ \$((EY - TOP)) -le 8 ]"
check "the click did not zoom the source pane" "ctl_is ImageViewSource value '$SOURCE'"
type_into EditLensRefraction 15
preview_changed
shot lens
ok_and_save lens lens "$LEFT" "$TOP" 450 450 2.5

# --- Wave ----------------------------------------------------------------------------------------

step wave
select_picture 4 wave.png
open_page TBWave Wave
inside_page EditWaveAmplitude EditWaveLength TrackBarWavePhase EditWavePhase CheckBoxWaveReflective
check "a wave of a twentieth of the longer side" "ctl_is EditWaveAmplitude value 12 && ctl_is EditWaveLength value 60 &&
  ctl_is EditWavePhase value 0 && ctl_is CheckBoxWaveReflective value 0"
check "ranges" "ctl_is EditWaveAmplitude range 0,32767 && ctl_is EditWaveLength range 0,32767 && ctl_is TrackBarWavePhase range 0,359"
type_into EditWaveAmplitude 9
type_into EditWavePhase 90
wait_until "the track bar follows" "ctl_is TrackBarWavePhase value 90"
preview_changed
shot wave
ok_and_save wave wave 9 60 90 0

# --- "All Effects ...": the effect pages built, in their order --------------------------------------

step all
select_picture 0 all.png
open_page TBItem1
# The keyboard into the first page (one of its number fields), then Ctrl+Tab walks the tabs.
FIELD=$(awk -F'[.=]' '/^window\.0\.control\.[A-Za-z0-9]+\.kind=spin$/ { print $4 }' "$SNAP" | while read -r name; do
  ctl_is "$name" visible 1 && inside "$name" "$(control_key PageControl1).rect" && echo "$name" && break
done)
[ -n "$FIELD" ] || fail "no number field on the first page"
press "$FIELD"
wait_until "$FIELD has the keyboard" "is focus $FIELD"
TITLES=$(ctl PageControl1 title)
FIRST=$TITLES
for _ in 1 2 3 4 5 6; do
  key ctrl+Tab
  sleep 0.3
  snap
  [ "$(ctl PageControl1 title)" = "$FIRST" ] && break
  TITLES="$TITLES|$(ctl PageControl1 title)"
  [ "$(ctl PageControl1 title)" = Lens ] && shot all-effects-lens
done
echo "All Effects tabs: $TITLES"
# Each title one of the command's pages, after the one before it.
check "the pages are the effect pages, in their order" "awk -v t='$TITLES' 'BEGIN {
  n = split(\"User filter|Bump map|Lens|Wave|Morph filters|Rotate\", all, \"|\"); k = split(t, got, \"|\"); at = 0
  for (i = 1; i <= k; i++) { for (j = at + 1; j <= n && all[j] != got[i]; j++); if (j > n) exit 1; at = j } }'"
check "Bump map, Lens and Wave among them" "[[ '|$TITLES|' == *'|Bump map|Lens|Wave|'* ]]"
press BitBtnCancel
closed Previews

# --- Cancel: nothing changes --------------------------------------------------------------------

step cancel
select_picture 2 cancel.png
open_page TBWave Wave
type_into EditWaveAmplitude 30
preview_changed
press BitBtnCancel
closed Previews
snap
check "the preview as it was" "is control.ImageView1.value '$PREVIEW'"
cmp -s "$DIR/cancel.png" "$WORK/original.png" || fail "Cancel changed the file"

exit_program
echo "PASS"
