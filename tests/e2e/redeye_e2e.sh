#!/bin/bash
# Remove Red Eye and Get RGB Channels from the "Edit" menu, driven as a person would on a real
# picture with a red spot: a circle drawn around the spot, Remove twice, Undo once, Exit, File ->
# Save; the saved file must hold exactly what pictaro-cli makes of the picture with the same
# circle. A second pass closed by the title bar changes nothing. Then the channel dialog's
# Save ALL, whose three files must equal pictaro-cli's GetRGBChannelAll of the saved picture.
#
# usage: redeye_e2e.sh PICTARO VERSION OUTDIR   (PICTARO_CLI names pictaro-cli)
# Exits 77 (skipped) when the virtual display, the input tools or pictaro-cli are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: redeye_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: redeye_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: redeye_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}
CLI=${PICTARO_CLI:-}
if [ -z "$CLI" ] || [ ! -x "$CLI" ]; then
  echo "SKIP: PICTARO_CLI names no pictaro-cli"
  exit 77
fi

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

step pictures
DIR=$WORK/pictures
CHANNELS=$WORK/channels
mkdir -p "$DIR" "$CHANNELS"
# A photo-like picture with a red pupil of radius 30 at (320, 240).
convert -seed 11 -size 640x480 plasma:fractal -fill '#d02828' -draw 'circle 320,240 350,240' -depth 8 \
  -type TrueColor "$DIR/photo.png" 2>/dev/null || fail "convert failed"
cp "$DIR/photo.png" "$WORK/original.png"

same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# The window titled $1 ("window.<k>"), given the keyboard.
dialog() {
  wait_until "the window $1" "[ -n \"\$(window_with title '$1')\" ]"
  focus "$1" "$(window_with title "$1").active"
}
closed() { wait_until "$1 closed" "[ -z \"\$(window_with title '$1')\" ]"; }

write_settings "\"FolderStart\"=\"$DIR\""
start_display
start_program
wait_until "the picture in the preview" "is preview.bitmap 640x480"

# --- remove, remove, undo, exit -------------------------------------------------------------------

step red-eye
menu menubar.TBEdit popup.TBRemoveRedEye
dialog "Remove Red Eye"
W=$(window_with title "Remove Red Eye")
check "the dialog's view holds the preview's image" "is $W.bitmap 640x480"
check "nothing to undo yet" "is $W.action.TBUndo.enabled 0 && ctl_is TBUndo enabled 0"
check "the toolbar in its order" "ctl_is TBUndo visible 1 && ctl_is TBRemove visible 1 && ctl_is TBZoomIn visible 1 &&
  ctl_is TBZoomOut visible 1 && ctl_is TBHelp visible 1 && ctl_is TBExit visible 1"
read -r GX GY GW GH <<<"$(val "$W.geometry" | tr , ' ')"
check "696 x 480" "[ $GW = 696 ] && [ $GH = 480 ]"

# Two steps out: half size, the whole picture in the middle of the view.
press TBZoomOut
press TBZoomOut
wait_until "half size" 'awk -v z="$(val "$W.zoom")" "BEGIN { exit !(z > 49.99 && z < 50.01) }"'
read -r CX CY <<<"$(centre "$(ctl ImageView1 rect)")"
# From about (260, 180) to (380, 300) in the picture: a circle round the pupil.
xdotool mousemove $((CX - 30)) $((CY - 30)) mousedown 1 || fail "xdotool mousedown failed"
xdotool mousemove $((CX)) $((CY)) || fail "xdotool mousemove failed"
xdotool mousemove $((CX + 30)) $((CY + 30)) || fail "xdotool mousemove failed"
xdotool mouseup 1 || fail "xdotool mouseup failed"
wait_until "a circle selected" '[ -n "$(val "$W.selection")" ]'
IFS=, read -r L T R B <<<"$(val "$W.selection")"
check "the circle holds the pupil" "[ $L -le 295 ] && [ $T -le 215 ] && [ $R -ge 345 ] && [ $B -ge 265 ] &&
  [ $((R - L)) = $((B - T)) ]"
shot red-eye-circle

press TBHelp
# The probe writes line breaks as \n; awk's -v reads \\n as that.
HELP='Select Red Eye: click and move mouse to select the region.\\nSHIFT key allows selection of multiple regions.\\nSimultaneously pressing ALT causes the selection to maintain its aspect ratio.\\nYou can move the selection.\\n\\nPress the Remove button after selection is complete.'
wait_until "the help box" '[ -n "$(window_with text "$HELP")" ]'
shot red-eye-help
click "$(window_with text "$HELP").button.text:OK"
wait_until "the help box closed" '[ -z "$(window_with text "$HELP")" ]'
check "the circle kept" "[ '$(val "$W.selection")' = '$L,$T,$R,$B' ]"

press TBRemove
wait_until "one removal to undo" "is $W.action.TBUndo.enabled 1"
press TBRemove
press TBUndo
shot red-eye-removed
check "one removal left" "is $W.action.TBUndo.enabled 1"
press TBExit
closed "Remove Red Eye"
click menubar.TBEdit
wait_until "the Edit menu open" "has popup.TBUndo"
check "the removal is one edit to undo" "is action.TBUndo.enabled 1"
key Escape
wait_until "menus closed" "is popups 0"

step save
menu menubar.TBFile popup.TBSave
wait_until "the file written" '! cmp -s "$DIR/photo.png" "$WORK/original.png"'
"$CLI" "$WORK/original.png" "$WORK/expected.png" --select "ellipse:$L,$T,$((R + 1)),$((B + 1))" RemoveRedEyes ||
  fail "pictaro-cli RemoveRedEyes failed"
check "the saved file is what pictaro-cli makes of one removal" "same_pixels '$DIR/photo.png' '$WORK/expected.png'"
cp "$DIR/photo.png" "$WORK/saved.png"

# --- closed by the title bar: nothing changes ------------------------------------------------------

step red-eye-discarded
# Whether the window counts the preview as changed, as the File menu shows it.
save_state() {
  click menubar.TBFile
  wait_until "the File menu open" "has popup.TBSave"
  SAVE_ON=$(val action.TBSave.enabled)
  key Escape
  wait_until "menus closed" "is popups 0"
}
save_state
BEFORE=$SAVE_ON
check "saved: nothing left to save" "[ '$BEFORE' = 0 ]"
menu menubar.TBEdit popup.TBRemoveRedEye
dialog "Remove Red Eye"
W=$(window_with title "Remove Red Eye")
read -r CX CY <<<"$(centre "$(ctl ImageView1 rect)")"
xdotool mousemove $((CX - 200)) $((CY - 150)) mousedown 1 mousemove $((CX)) $((CY)) \
  mousemove $((CX + 200)) $((CY + 150)) mouseup 1 || fail "xdotool drag failed"
wait_until "a circle selected" '[ -n "$(val "$W.selection")" ]'
press TBRemove
wait_until "one removal to undo" "is $W.action.TBUndo.enabled 1"
# Esc closes it as the title bar's button does: without the removals.
key Escape
closed "Remove Red Eye"
save_state
check "the preview as it was" "[ '$SAVE_ON' = '$BEFORE' ]"

# --- the channels ----------------------------------------------------------------------------------

step channels
menu menubar.TBEdit popup.TBGetRGB
dialog "Get RGB Channels"
check "three views with their headings" "ctl_is LabelRed value 'RED channel' && ctl_is LabelGreen value 'GREEN channel' &&
  ctl_is LabelBlue value 'BLUE channel' && ctl_is ImageViewGreen visible 1 && ctl_is ImageViewBlue visible 1"
check "fitted" '[ "$(val "$(window_with title "Get RGB Channels").zoom" | cut -c1-2)" != 10 ]'
shot channels
press BitBtn1
dialog "Save As"
check "the source's name proposed" "ctl_is EditFileName value photo.png"
type_into EditFileName "$CHANNELS/shots.jpg"
press ButtonSave
closed "Save As"
"$CLI" "$WORK/saved.png" "$WORK/cli.png" GetRGBChannelAll || fail "pictaro-cli GetRGBChannelAll failed"
for channel in Red Green Blue; do
  check "shots_$channel.png written as PNG" "[ \"\$(head -c 4 '$CHANNELS/shots_$channel.png' | tail -c 3)\" = PNG ]"
  check "shots_$channel.png as pictaro-cli makes it" "same_pixels '$CHANNELS/shots_$channel.png' '$WORK/cli_$channel.png'"
done
check "nothing else written" "[ \$(ls '$CHANNELS' | wc -l) = 3 ]"
dialog "Get RGB Channels"
press BitBtnClose
closed "Get RGB Channels"

exit_program
echo "PASS"
