#!/bin/bash
# The preview dialog's "User filter" and "Morph filters" pages from "Edit -> Effects", driven as a
# person would on a photo-like picture: a preset chosen, a kernel field edited, Preview, the
# filter saved to a .flt file through the page's Save and loaded back through Load (a broken file
# refused with a message that names the line), OK, File -> Save, and the saved picture compared
# with what pictaro-cli makes of the same operation and values. Morph "Closing" with a window of
# 2 the same way. Cancel leaves the picture as it was. Every page leaves a screenshot in OUTDIR.
#
# usage: userfilter_e2e.sh PICTARO VERSION OUTDIR   (PICTARO_CLI in the environment names pictaro-cli)
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: userfilter_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: userfilter_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: userfilter_e2e.sh PICTARO VERSION OUTDIR}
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
NAMES=(cancel morph userfilter)
for n in "${NAMES[@]}"; do cp "$WORK/original.png" "$DIR/$n.png"; done

write_settings "\"FolderStart\"=\"$DIR\""
start_display
start_program
wait_until "the folder" "is grid.count 3 && is grid.file.0 cancel.png"

# open_page ITEM TAB-CAPTION: the dialog from "Edit -> Effects", checked as it opens.
open_page() {
  menu menubar.TBEdit "popup.text:Effects" "popup.$1"
  wait_until "the dialog Previews" "is windows 1 && is window.0.title Previews"
  focus Previews window.0.active
  wait_until "both panes show the picture" "ctl_is ImageViewSource visible 1 && ctl_is ImageViewResult visible 1 &&
    [ -n \"\$(ctl ImageViewResult)\" ]"
  check "the page" "ctl_is PageControl1 title '$2'"
  check "source and result alike at the start" "[ \"\$(ctl ImageViewSource)\" = \"\$(ctl ImageViewResult)\" ]"
  SOURCE=$(ctl ImageViewSource)
  RESULT=$(ctl ImageViewResult)
}

# result_changed: Preview makes the result pane show a new picture; the source pane stays.
result_changed() {
  press BtnPreview
  wait_until "the result pane changed" "[ \"\$(ctl ImageViewResult)\" != '$RESULT' ]"
  check "the source pane stayed" "ctl_is ImageViewSource value '$SOURCE'"
  RESULT=$(ctl ImageViewResult)
}

# choose COMBO STEPS TEXT: opens the list and walks STEPS items down from the top.
choose() {
  press "$1"
  wait_until "the list of $1 open" "is focus QComboBoxListView"
  key Home
  for ((i = 0; i < $2; i++)); do key Down; done
  key Return
  wait_until "$3 chosen" "is focus $1 && ctl_is $1 value '$3'"
}

# file_dialog TITLE PATH: types PATH into the page's file dialog and accepts it.
file_dialog() {
  wait_until "the dialog $1" "is windows 2 && [ -n \"\$(window_with title '$1')\" ]"
  focus "$1" "$(window_with title "$1").active"
  type_into fileNameEdit "$2"
  shot "$(echo "$1" | cut -d' ' -f1 | tr 'A-Z' 'a-z')-filter-dialog"
  key Return
}
# back_to_previews: only the dialog is left, and it has the keyboard again.
back_to_previews() {
  wait_until "only Previews open" "is windows 1 && is window.0.title Previews"
  focus Previews window.0.active
}

# kernel ROW0 ROW1 ROW2 DIVISOR: the page's fields, each row as "a b c".
kernel_is() {
  local fields="" i k
  for i in 0 1 2; do for k in 0 1 2; do fields+="$(ctl "EditKernel$i$k") "; done; done
  [ "$fields$(ctl EditDivisor)" = "$1 $2 $3 $4" ]
}

# --- User filter: a preset, one field edited, saved and loaded as a .flt file ---------------------

step userfilter
select_picture 2 userfilter.png
open_page TBUserFilt "User filter"
check "the start: the centre 1, divisor 0, no change" "kernel_is '0 0 0' '0 1 0' '0 0 0' 0 &&
  ctl_is ComboBoxPresets value 'No change' && ctl_is EditKernel11 range -100,100 && ctl_is EditDivisor range -100,100"
check "load and save" "ctl_is BtnLoadFilter value Load && ctl_is BtnSaveFilter value Save &&
  inside BtnSaveFilter window.0.geometry && inside EditKernel22 window.0.geometry"
choose ComboBoxPresets 3 Sharpen
check "the preset filled the kernel" "kernel_is '0 -1 0' '-1 5 -1' '0 -1 0' 1"
type_into EditKernel11 6
wait_until "no preset any more" "ctl_is ComboBoxPresets index -1"
result_changed
shot userfilter

step userfilter-save
press BtnSaveFilter
file_dialog "Save filter to file ..." "$WORK/mine"
back_to_previews
[ -f "$WORK/mine.flt" ] || fail "no filter file written (the default extension is .flt)"
printf '%s\n' "pictaro-filter 1" "# kernel rows, top to bottom; then the divisor (0 counts as 1)" \
  "0 -1 0" "-1 6 -1" "0 -1 0" 1 >"$WORK/expected.flt"
cmp -s "$WORK/mine.flt" "$WORK/expected.flt" || fail "the filter file holds: $(cat "$WORK/mine.flt")"

step userfilter-load
choose ComboBoxPresets 1 Blur
check "blur" "kernel_is '1 1 1' '1 1 1' '1 1 1' 9"
result_changed
# A broken file is refused with its line, and the fields stay.
printf 'pictaro-filter 1\n1 1 1\n1 x 1\n1 1 1\n9\n' >"$WORK/bad.flt"
press BtnLoadFilter
file_dialog "Load filter from file ..." "$WORK/bad.flt"
MESSAGE="The filter cannot be read from $WORK/bad.flt: line 3: not a number (x)"
wait_until "the message" '[ -n "$(window_with text "$MESSAGE")" ]'
shot userfilter-bad-file
click "$(window_with text "$MESSAGE").button.text:OK"
back_to_previews
check "the fields as they were" "kernel_is '1 1 1' '1 1 1' '1 1 1' 9"
press BtnLoadFilter
file_dialog "Load filter from file ..." "$WORK/mine.flt"
back_to_previews
wait_until "the saved filter back" "kernel_is '0 -1 0' '-1 6 -1' '0 -1 0' 1"
result_changed
ok_and_save userfilter ApplyFilter 0 -1 0 -1 6 -1 0 -1 0 1

# --- Morph filters: Closing with a window of 2 -------------------------------------------------------

step morph
select_picture 1 morph.png
open_page TBMorph "Morph filters"
check "maximum, window 1 .. 64 at 1" "ctl_is ComboBoxMorphFilter value Maximum && ctl_is ComboBoxMorphFilter count 4 &&
  ctl_is TrackBarMorphWindow range 1,64 && ctl_is EditMorphWindow value 1"
choose ComboBoxMorphFilter 3 Closing
type_into EditMorphWindow 2
wait_until "the track bar follows" "ctl_is TrackBarMorphWindow value 2"
result_changed
shot morph
ok_and_save morph MorphFilter 2 3

# --- Cancel: nothing changes ------------------------------------------------------------------------

step cancel
select_picture 0 cancel.png
open_page TBUserFilt "User filter"
choose ComboBoxPresets 5 "Edge detect"
result_changed
press BitBtnCancel
closed Previews
snap
check "the preview as it was" "is control.ImageView1.value '$PREVIEW'"
cmp -s "$DIR/cancel.png" "$WORK/original.png" || fail "Cancel changed the file"

exit_program
echo "PASS"
