#!/bin/bash
# The real program on a virtual display, driven with synthetic mouse clicks and keys the way a
# user drives it: start on a folder of pictures, change folders, sort, change the thumbnail size,
# select, zoom (toolbar, fixed value, custom dialog), full screen, refresh, exit. What the window
# shows is read back through the program's test hook (PICTARO_TEST_PROBE), dialogs are driven by
# the names of their controls, and every step leaves a screenshot in OUTDIR for a person to look
# at, with what the hook said at that moment beside it.
#
# usage: browse_e2e.sh PICTARO VERSION OUTDIR
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: browse_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: browse_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: browse_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30} # seconds for each wait; generous for a busy machine

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# --- the pictures --------------------------------------------------------------------------------

ROOT=$WORK/pictures
mkdir -p "$ROOT/a" "$ROOT/b/nested" "$ROOT/empty"
picture() { # picture FILE SIZE PATTERN
  convert -size "$2" "$3" -depth 8 "$1" 2>/dev/null || fail "convert could not make $1"
}
step pictures
A=$ROOT/a
picture "$A/Alpine.jpg" 640x480 gradient:skyblue-navy
picture "$A/beach.JPG" 800x600 plasma:fractal
picture "$A/city.png" 320x240 gradient:gray20-orange
picture "$A/desert.tif" 400x300 gradient:khaki-sienna
picture "$A/Forest.jpeg" 500x375 plasma:green-darkgreen
picture "$A/garden.png" 256x192 pattern:checkerboard
picture "$A/harbor.jpg" 1024x768 gradient:white-steelblue
picture "$A/island.tif" 200x150 plasma:yellow-blue
picture "$A/portrait.jpg" 300x450 gradient:pink-purple
picture "$A/sunset.png" 360x240 gradient:orange-red4
picture "$A/tiny.png" 16x12 xc:teal
picture "$A/wide.jpg" 900x200 gradient:gold-black
picture "$A/zebra=stripes.png" 240x240 pattern:horizontal3
printf 'this is no picture\n' >"$A/broken.jpg" # named like one: listed, then dropped by the grid
printf 'notes\n' >"$A/notes.txt"
picture "$ROOT/b/one.png" 300x200 gradient:red-blue
picture "$ROOT/b/two.jpg" 200x300 plasma:fractal
picture "$ROOT/b/three.tif" 250x250 gradient:green-white
picture "$ROOT/b/nested/hidden-from-b.png" 100x100 xc:red
printf 'no pictures here\n' >"$ROOT/empty/readme.txt"
A_LISTED=14 # 13 pictures and broken.jpg: the scan goes by the file name
# The preview arrives from a worker; whether the grid has dropped broken.jpg by then is a race,
# so the count of thumbnails in panel 1 is either.
first_of_a() { local s; s=$(val status.1); [ "$s" = "Selected: 1 of $A_LISTED" ] || [ "$s" = "Selected: 1 of $A_SHOWN" ]; }
A_SHOWN=13
B_SHOWN=3

# The expected orders, over the files the grid keeps.
a_pictures() {
  local f
  for f in "$A"/*; do
    f=${f##*/}
    [ "$f" = broken.jpg ] || [ "${f%.txt}" != "$f" ] || echo "$f"
  done
}
BY_NAME_DESC=$(a_pictures | LC_ALL=C sort -f -r | tr '\n' ' ')
BY_SIZE_DESC=$(cd "$A" && a_pictures | while read -r f; do echo "$(stat -c %s "$f") $f"; done | sort -n -r -k1,1 |
  cut -d' ' -f2- | tr '\n' ' ')
[ "$(a_pictures | while read -r f; do stat -c %s "$A/$f"; done | sort -u | wc -l)" -eq "$A_SHOWN" ] ||
  fail "two pictures have the same size; the size order would depend on the listing"

# The grid's file names, in grid order, space separated.
grid_files() {
  local i n
  n=$(val grid.count)
  for ((i = 0; i < n && i < 20; i++)); do printf '%s ' "$(val "grid.file.$i")"; done
}

# window_with KEY VALUE: the probe's prefix ("window.<k>") of the other window whose KEY is VALUE.
window_with() {
  awk -v suffix=".$1=$2" '/^window\.[0-9]+\./ {
    eq = index($0, "="); key = substr($0, 1, eq - 1); dot = index(substr(key, 8), ".")
    if (substr(key, 8 + dot - 1) "=" substr($0, eq + 1) == suffix) { print substr(key, 1, 7 + dot - 1); exit }
  }' "$SNAP"
}

dims() { identify -format '%wx%h' "$1[0]"; }

SQRT2=1.4142135623730951
# near KEY VALUE: the probe's number for KEY is VALUE, to a relative 1e-9.
near() { awk -v z="$(val "$1")" -v e="$2" 'BEGIN { d = z - e; if (d < 0) d = -d; exit !(z != "" && d <= 1e-9 * e) }'; }
# product A B: the product, with all its digits.
product() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.17g", a * b }'; }
# Panel 0 shows the preview's zoom truncated.
zoom_text_ok() { is status.0 "Zoom: $(awk -v z="$(val preview.zoom)" 'BEGIN { printf "%d", int(z) }')%"; }

# --- settings and display ------------------------------------------------------------------------

write_settings "\"FolderStart\"=\"$A\""

start_display
start_program
check "title" "is title 'Pictaro $VERSION'"
wait_until "the first folder" "is folder '$A' && first_of_a"
wait_until "the unreadable file dropped from the grid" "is grid.count $A_SHOWN"
FIRST=$(a_pictures | LC_ALL=C sort -f | head -n1)
check "name order, case ignored" "[ \"\$(grid_files)\" = \"$(a_pictures | LC_ALL=C sort -f | tr '\n' ' ')\" ]"
SIZE=$(dims "$A/$FIRST")
STATUS="$A/$FIRST (${SIZE/x/ x } x 24bit, "
check "first picture in the preview" 'is preview.bitmap "$SIZE"'
check "status of the first picture" '[[ "$(val status.2)" == "$STATUS"* ]]'
check "status ends with the file size" '[[ "$(val status.2)" == *" KB)" ]]'
check "zoom text" zoom_text_ok
check "sorted by name, small thumbnails" "is action.TBFName.checked 1 && is action.ItemFName.checked 1 &&
  is action.TBDescend.checked 0 && is action.TBSizeSmall.checked 1 && is grid.thumbWidth 100"
check "image commands on" "is action.ItemZoomIn.enabled 1 && is action.ItemFullScr.enabled 1 &&
  is menubar.TBFile.enabled 1 && is menubar.TBEdit.enabled 1 && is menubar.TBThumbnails.enabled 1 &&
  is menubar.TBView.enabled 1"
shot start

# --- folder change -------------------------------------------------------------------------------

step folder-b
click_folder "$ROOT/b"
wait_until "folder b shown" "is folder '$ROOT/b' && is status.1 'Selected: 1 of $B_SHOWN' && is grid.count $B_SHOWN"
STATUS="$ROOT/b/one.png (300 x 200 x "
check "b's first picture" 'is grid.file.0 one.png && [[ "$(val status.2)" == "$STATUS"* ]]'
shot folder-b

step folder-empty-by-keys
focus "Pictaro $VERSION" active
wait_until "the folder list has the keyboard" "is focus DirectoryTreeView1"
key Down # the folder list keeps the focus after the click: b -> empty
wait_until "empty folder shown" "is folder '$ROOT/empty' && is grid.count 0"
check "status cleared" "is status.0 '' && is status.1 '' && is status.2 ''"
check "image commands off" "is action.ItemZoomIn.enabled 0 && is action.ItemFullScr.enabled 0 &&
  is action.ItemExit.enabled 1 && is action.ItemSort.enabled 1 && is menubar.TBHelp.enabled 1"
check "whole menus off" "is menubar.TBFile.enabled 0 && is menubar.TBThumbnails.enabled 0 && is menubar.TBView.enabled 0"
check "the Edit menu off too" "is menubar.TBEdit.enabled 0"
shot folder-empty

step folder-a
click_folder "$A"
wait_until "folder a shown again" "is folder '$A' && first_of_a && is grid.count $A_SHOWN"

# --- sorting -------------------------------------------------------------------------------------

step sort-descending
menu menubar.TBThumbnails "popup.text:File Sorting" popup.TBDescend
wait_until "descending by name" "is action.TBDescend.checked 1 && is action.ItemDescend.checked 1 &&
  is grid.count $A_SHOWN && [ \"\$(grid_files)\" = \"$BY_NAME_DESC\" ]"
check "still by name" "is action.TBFName.checked 1"
shot sort-name-descending

step sort-size
menu menubar.TBThumbnails "popup.text:File Sorting" popup.TBFSize
wait_until "descending by size" "is action.TBFSize.checked 1 && is action.ItemFSize.checked 1 && is grid.count $A_SHOWN &&
  [ \"\$(grid_files)\" = \"$BY_SIZE_DESC\" ]"
check "one sort item checked" "is action.TBFName.checked 0 && is action.ItemFName.checked 0 && is action.TBDescend.checked 1"
shot sort-size-descending

# --- thumbnail size ------------------------------------------------------------------------------

step size-medium
menu menubar.TBThumbnails popup.text:Size popup.TBSizeMedium
wait_until "medium thumbnails" "is action.TBSizeMedium.checked 1 && is grid.thumbWidth 200 && is grid.thumbHeight 200"
check "one size checked" "is action.TBSizeSmall.checked 0 && is action.TBSizeLarge.checked 0"
columns_ok() { # the grid's width over 205 px, give or take its frame and scroll bar
  local w
  w=$(val grid.viewport | cut -d, -f3)
  [ "$(val grid.columns)" -ge $(((w - 4) / 205)) ] && [ "$(val grid.columns)" -le $(((w + 40) / 205)) ]
}
check "column count for 200 px" columns_ok
shot size-medium

# --- selection -----------------------------------------------------------------------------------

step select
SECOND=$(val grid.file.1)
click grid.item.1
wait_until "second thumbnail selected" "is grid.index 1 && is grid.selected 1 && is status.1 'Selected: 1 of $A_SHOWN'"
SIZE=$(dims "$A/$SECOND")
STATUS="$A/$SECOND (${SIZE/x/ x } x "
wait_until "second picture in the preview" 'is preview.bitmap "$SIZE" && [[ "$(val status.2)" == "$STATUS"* ]]'
click grid.item.3 ctrl
wait_until "two thumbnails selected" "is grid.selected 2 && is grid.index 3 && is status.1 'Selected: 2 of $A_SHOWN'"
check "the fourth picture in the preview" "is preview.bitmap $(dims "$A/$(val grid.file.3)")"
shot select-two

# --- zoom ----------------------------------------------------------------------------------------

step zoom-in
Z0=$(val preview.zoom)
check "zoom text before" zoom_text_ok
click toolbar.ItemZoomIn
wait_until "zoom in once" 'near preview.zoom "$(product "$Z0" $SQRT2)" && zoom_text_ok'
click toolbar.ItemZoomIn
wait_until "zoom in twice: doubled" 'near preview.zoom "$(product "$(product "$Z0" $SQRT2)" $SQRT2)" && zoom_text_ok'
shot zoom-in-twice

step zoom-100
menu menubar.TBView "popup.text:Zoom, %" popup.TB100
wait_until "zoom 100" "is preview.zoom 100 && is status.0 'Zoom: 100%'"
shot zoom-100

step zoom-custom
menu menubar.TBView "popup.text:Zoom, %" popup.TBCustomZoom
wait_until "the zoom dialog" "is windows 1 && is window.0.title 'Zoom Level'"
check "the dialog's controls" "ctl_is ZoomBox1 kind combo && ctl_is GroupBox1 kind group && ctl_is GroupBox1 value 'Zoom, % ' &&
  ctl_is BitBtn1 kind button && ctl_is BitBtn1 value OK && ctl_is BitBtn2 value Cancel"
check "the dialog starts at the current zoom" "ctl_is ZoomBox1 value 100 && is window.0.edit.ZoomBox1 100"
check "all of them shown and enabled" "ctl_is ZoomBox1 enabled 1 && ctl_is BitBtn1 enabled 1 && ctl_is BitBtn2 enabled 1 &&
  ctl_is ZoomBox1 visible 1"
check "the controls within the dialog" "inside ZoomBox1 window.0.geometry && inside BitBtn1 window.0.geometry &&
  inside BitBtn2 window.0.geometry && inside ZoomBox1 \"\$(control_key GroupBox1).rect\""
shot zoom-dialog
focus "Zoom Level" window.0.active
type_into ZoomBox1 800
press BitBtn1
wait_until "zoom 800" "is windows 0 && is preview.zoom 800 && is status.0 'Zoom: 800%'"
shot zoom-800

step zoom-invalid
menu menubar.TBView "popup.text:Zoom, %" popup.TBCustomZoom
wait_until "the zoom dialog again" "is windows 1 && is window.0.title 'Zoom Level'"
check "the dialog starts at 800" "ctl_is ZoomBox1 value 800"
focus "Zoom Level" window.0.active
type_into ZoomBox1 abc
press BitBtn1
MESSAGE="'abc' is not a valid integer value"
wait_until "the conversion error" '[ -n "$(window_with text "$MESSAGE")" ]'
shot zoom-invalid
click "$(window_with text "$MESSAGE").button.text:OK"
wait_until "all boxes closed" "is windows 0"
check "the zoom is kept" "is preview.zoom 800 && is status.0 'Zoom: 800%'"

# --- full screen ---------------------------------------------------------------------------------

step full-screen
PREVIEW_BITMAP=$(val preview.bitmap)
click toolbar.ItemFullScr
wait_until "the full-screen window" "is windows 1 && is window.0.title 'Full Screen Preview' && has window.0.zoom"
wait_until "the picture fitted" "is window.0.bitmap $PREVIEW_BITMAP && ! is window.0.zoom 800"
FIT=$(val window.0.zoom)
press RxSpeedButton1
wait_until "full screen zoomed in" 'near window.0.zoom "$(product "$FIT" $SQRT2)"'
press RxSpeedButton3
wait_until "full screen at 100" "is window.0.zoom 100"
check "the main preview untouched" "is preview.zoom 800 && is status.0 'Zoom: 800%'"
shot full-screen
focus "Full Screen Preview" window.0.active
key Escape
wait_until "back to the main window" "is windows 0"
check "the preview's zoom is kept" "is preview.zoom 800 && is status.0 'Zoom: 800%'"
shot after-full-screen

# --- refresh -------------------------------------------------------------------------------------

step refresh
focus "Pictaro $VERSION" active
key F5
wait_until "folder read again" "first_of_a && is grid.index 0 && is grid.selected 1"
wait_until "sorted as before" "is grid.count $A_SHOWN && [ \"\$(grid_files)\" = \"$BY_SIZE_DESC\" ]"
check "sort and size kept" "is action.TBFSize.checked 1 && is action.TBDescend.checked 1 && is grid.thumbWidth 200"
FIRST=${BY_SIZE_DESC%% *}
wait_until "largest picture in the preview" "is preview.bitmap $(dims "$A/$FIRST") && zoom_text_ok"
shot refresh

# --- exit ----------------------------------------------------------------------------------------

exit_program
grep -q '^"ThumbSize"=dword:00000002' "$WORK/config/Veltrin/Pictaro/user.reg" ||
  fail "settings not saved at exit: $(cat "$WORK/config/Veltrin/Pictaro/user.reg")"
echo "PASS: screenshots in $OUT"
exit 0
