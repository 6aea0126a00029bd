#!/bin/bash
# Saving from the window, driven as a user drives it on a virtual display: Save As to PNG (the
# extension appended to a bare name), Save As to JPEG with the quality chosen under "Advanced",
# Save As with three thumbnails selected (one dialog each, each file its own image), Copy Image
# to Clipboard (read back from the X clipboard), and a save into a folder that cannot be written:
# the error box, the old file unchanged. The folder is read-only, and its writes are made to fail
# by the preloaded library PICTARO_FAILWRITE names as well, so the failure is real for root too.
#
# usage: save_e2e.sh PICTARO VERSION OUTDIR   (PICTARO_FAILWRITE: the failing-write library)
# Exits 77 (skipped) when the virtual display, the input tools or xclip are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: save_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: save_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: save_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}

command -v xclip >/dev/null 2>&1 || { echo "SKIP: xclip is not installed"; exit 77; }
FAILWRITE=${PICTARO_FAILWRITE:-}
if [ -z "$FAILWRITE" ] || [ ! -f "$FAILWRITE" ]; then
  echo "SKIP: PICTARO_FAILWRITE names no library"
  exit 77
fi

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"
trap 'chmod -R u+w "$WORK" 2>/dev/null; cleanup' EXIT # the read-only folder must go too

# --- the pictures --------------------------------------------------------------------------------

step pictures
A=$WORK/pictures
SAVED=$WORK/saved
LOCKED=$WORK/locked
mkdir -p "$A" "$SAVED" "$LOCKED"
picture() { # picture FILE SIZE PATTERN [OPTION...]
  local file=$1 size=$2 pattern=$3
  shift 3
  convert -size "$size" "$pattern" -depth 8 "$@" "$file" 2>/dev/null || fail "convert could not make $file"
}
picture "$A/alpine.jpg" 320x240 gradient:skyblue-navy -units PixelsPerInch -density 300 -quality 95
picture "$A/beach.png" 200x150 plasma:fractal
picture "$A/city.png" 160x120 gradient:gray20-orange
picture "$A/desert.png" 240x100 gradient:khaki-sienna
picture "$LOCKED/kept.png" 64x48 xc:teal
cp "$LOCKED/kept.png" "$WORK/kept-original.png"

same_pixels() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = 0 ]; }
# dialog TITLE: waits for the window of that title and gives it the keyboard.
dialog() {
  wait_until "the window $1" "[ -n \"\$(window_with title '$1')\" ]"
  focus "$1" "$(window_with title "$1").active"
}
# save_as: File -> Save As, then waits for the save dialog.
save_as() {
  menu menubar.TBFile popup.TBSaveAs
  dialog "Save As"
}
# file_type INDEX: picks the INDEX-th file type with the keyboard, as a user tabbing from the name
# to the type box would.
file_type() {
  press EditFileName
  wait_until "the name has the keyboard" "is focus EditFileName"
  key Tab
  wait_until "the type box has the keyboard" "is focus ComboFileType"
  key Home
  local i
  for ((i = 0; i < $1; i++)); do key Down; done
  wait_until "type $1 chosen" "ctl_is ComboFileType index $1"
}
# confirm_save: presses Save and waits for the dialog to close.
confirm_save() {
  press ButtonSave
  wait_until "the save dialog closed" "is windows 0"
}

write_settings "\"FolderStart\"=\"$A\""
chmod a-w "$LOCKED"
start_display
start_program env LD_PRELOAD="$FAILWRITE" PICTARO_FAILWRITE_DIR="$LOCKED" PICTARO_FAILWRITE_ERRNO=EROFS
wait_until "the folder with alpine.jpg in the preview" "is folder '$A' && is grid.count 4 && is preview.bitmap 320x240"
check "Save As and Copy on, Save off until an edit" "is action.TBSaveAs.enabled 1 && is action.PopSaveAs.enabled 1 &&
  is action.TBCopyClip.enabled 1 && is action.PopCopyClip.enabled 1"

# --- Save As to PNG --------------------------------------------------------------------------------

step save-as-png
save_as
check "the dialog's controls" "ctl_is EditFileName kind edit && ctl_is ComboFileType kind combo &&
  ctl_is ButtonSave kind button && ctl_is ButtonAdvanced value Advanced && ctl_is ListFiles kind list &&
  ctl_is EditFolder value '$A' && ctl_is ImagePreview kind label"
check "it proposes the file's name without extension" "ctl_is EditFileName value alpine"
check "and its type, JPEG" "ctl_is ComboFileType value 'JPEG Bitmap (*.jpg *.jpeg *.jpe *.jif)'"
check "one type per writable format" "ctl_is ComboFileType count 6"
shot save-dialog
type_into EditFileName "$SAVED/alpine-copy"
file_type 4
check "PNG chosen" "ctl_is ComboFileType value 'Portable Network Graphics (*.png)'"
confirm_save
[ "$(identify -format '%m %wx%h' "$SAVED/alpine-copy.png" 2>/dev/null)" = "PNG 320x240" ] ||
  fail "alpine-copy.png: $(identify -format '%m %wx%h' "$SAVED/alpine-copy.png" 2>&1)"
wait_until "the folder read again, the same pictures" "is folder '$A' && is grid.count 4"
shot saved-png

# --- Save As to JPEG with the quality from "Advanced" ------------------------------------------------

step save-as-jpeg-quality
save_as
check "the dialog opens where the last one saved" "ctl_is EditFolder value '$SAVED'"
type_into EditFileName "$SAVED/alpine-q35"
file_type 2
press ButtonAdvanced
dialog "Save Options"
check "only the JPEG options" "ctl_is GroupJpeg visible 1 && ctl_is GroupPng visible 0 && ctl_is GroupTiff visible 0 &&
  ctl_is EditJpegQuality kind spin && ctl_is EditJpegQuality range 1,100"
press EditJpegQuality
key ctrl+a BackSpace
xdotool type --delay 20 35 || fail "xdotool type failed"
wait_until "quality 35" '[[ "$(ctl EditJpegQuality)" == 35* ]]'
shot options-dialog
press ButtonOK
wait_until "back in the save dialog" "[ \"\$(val windows)\" = 1 ]"
confirm_save
[ "$(identify -format '%m %Q' "$SAVED/alpine-q35.jpg" 2>/dev/null)" = "JPEG 35" ] ||
  fail "alpine-q35.jpg: $(identify -format '%m %Q' "$SAVED/alpine-q35.jpg" 2>&1)"

# A cancelled dialog puts the options back: quality 90 chosen, then Cancel, then a save at the
# options kept from before, 35.
step options-reset-on-cancel
save_as
file_type 2
press ButtonAdvanced
dialog "Save Options"
check "the quality chosen before" '[[ "$(ctl EditJpegQuality)" == 35* ]]'
press EditJpegQuality
key ctrl+a BackSpace
xdotool type --delay 20 90 || fail "xdotool type failed"
wait_until "quality 90" '[[ "$(ctl EditJpegQuality)" == 90* ]]'
press ButtonOK
wait_until "back in the save dialog" "[ \"\$(val windows)\" = 1 ]"
focus "Save As" "$(window_with title "Save As").active"
press ButtonCancel
wait_until "the save dialog closed" "is windows 0"
[ "$(find "$SAVED" "$A" -type f | wc -l)" = 6 ] || fail "a cancelled dialog wrote a file: $(find "$SAVED" "$A" -type f)"
save_as
type_into EditFileName "$SAVED/alpine-again"
file_type 2
confirm_save
[ "$(identify -format '%Q' "$SAVED/alpine-again.jpg" 2>/dev/null)" = 35 ] ||
  fail "after Cancel the quality is $(identify -format '%Q' "$SAVED/alpine-again.jpg" 2>&1), not 35"

# --- Save As with three thumbnails selected ----------------------------------------------------------

step save-as-three
wait_until "beach, city and desert in the grid" "is grid.file.1 beach.png && is grid.file.2 city.png && is grid.file.3 desert.png"
click grid.item.3
wait_until "desert in the preview" "is preview.bitmap 240x100"
click grid.item.1 ctrl
click grid.item.2 ctrl
wait_until "three selected, city in the preview" "is grid.selected 3 && is preview.bitmap 160x120"
# This time from the thumbnails' right-click menu.
# shellcheck disable=SC2046  # "x y" splits into two arguments
xdotool mousemove $(centre "$(val grid.item.2)") click 3 || fail "xdotool right click failed"
wait_until "the context menu" "has popup.PopSaveAs"
click popup.PopSaveAs
for name in desert beach city; do
  dialog "Save As"
  wait_until "the dialog proposes $name" "ctl_is EditFileName value $name &&
    ctl_is ComboFileType value 'Portable Network Graphics (*.png)'"
  [ "$name" = beach ] && shot save-dialog-second-of-three
  type_into EditFileName "$SAVED/$name-copy"
  press ButtonSave
  wait_until "the dialog for $name closed" "[ -s '$SAVED/$name-copy.png' ]"
done
wait_until "all dialogs closed" "is windows 0"
for name in desert beach city; do
  same_pixels "$A/$name.png" "$SAVED/$name-copy.png" || fail "$name-copy.png is not $name's own image"
done
shot saved-three

# --- Copy Image to Clipboard ----------------------------------------------------------------------------

step clipboard
click grid.item.0
wait_until "alpine in the preview" "is grid.selected 1 && is preview.bitmap 320x240"
menu menubar.TBEdit popup.TBCopyClip
targets=$(xclip -o -selection clipboard -t TARGETS 2>/dev/null)
grep -qx image/png <<<"$targets" || fail "no image/png on the clipboard: $targets"
xclip -o -selection clipboard -t image/png >"$WORK/clip.png" 2>/dev/null || fail "xclip could not read the image"
[ "$(identify -format '%m %wx%h' "$WORK/clip.png")" = "PNG 320x240" ] || fail "clipboard: $(identify "$WORK/clip.png" 2>&1)"
dpi=$(identify -units PixelsPerInch -format '%x %y' "$WORK/clip.png")
awk -v d="$dpi" 'BEGIN { split(d, a, " "); exit !(a[1] > 299.5 && a[1] < 300.5 && a[2] > 299.5 && a[2] < 300.5) }' ||
  fail "the clipboard's image has $dpi pixels per inch, not 300"
convert "$A/alpine.jpg" "$WORK/alpine-decoded.png"
same_pixels "$WORK/alpine-decoded.png" "$WORK/clip.png" || echo "note: the clipboard's pixels differ from another JPEG decoder's"

# --- a folder that cannot be written ---------------------------------------------------------------------

step save-into-locked-folder
save_as
type_into EditFileName "$LOCKED/kept"
file_type 4
press ButtonSave
# The probe writes a line break as \n, and awk reads a backslash in a value as an escape.
QUESTION="$LOCKED/kept.png already exists."'\\nDo you want to replace it?'
wait_until "the question before replacing" '[ -n "$(window_with text "$QUESTION")" ]'
shot replace-question
click "$(window_with text "$QUESTION").button.text:Yes"
MESSAGE="Cannot create file \"$LOCKED/kept.png\". Read-only file system"
wait_until "the error box" '[ -n "$(window_with text "$MESSAGE")" ]'
shot save-failed
click "$(window_with text "$MESSAGE").button.text:OK"
wait_until "all boxes closed" "is windows 0"
cmp -s "$LOCKED/kept.png" "$WORK/kept-original.png" || fail "the file in the locked folder changed"
[ "$(ls -A "$LOCKED")" = kept.png ] || fail "left in the locked folder: $(ls -A "$LOCKED")"
check "the window goes on: the same picture in the preview" "is preview.bitmap 320x240 && is grid.count 4"

exit_program

# --- a failed Save of an edited picture -----------------------------------------------------------------

# The preview's own file lies on a disk that is full: Save fails, the file stays as it was, and
# the turned picture stays in the preview, still modified, to be saved elsewhere.
step failed-save-of-an-edit
chmod u+w "$LOCKED" # a full disk this time: the folder itself may be written
write_settings "\"FolderStart\"=\"$LOCKED\""
start_program env LD_PRELOAD="$FAILWRITE" PICTARO_FAILWRITE_DIR="$LOCKED" PICTARO_FAILWRITE_ERRNO=ENOSPC
wait_until "kept.png in the preview" "is folder '$LOCKED' && is grid.count 1 && is preview.bitmap 64x48"
if is action.TBRot90.enabled 1; then
  menu menubar.TBEdit popup.text:Rotate popup.TBRot90
  wait_until "the picture turned" "is preview.bitmap 48x64"
  menu menubar.TBFile popup.TBSave
  MESSAGE="Cannot create file \"$LOCKED/kept.png\". No space left on device"
  wait_until "the error box" '[ -n "$(window_with text "$MESSAGE")" ]'
  shot save-of-edit-failed
  click "$(window_with text "$MESSAGE").button.text:OK"
  wait_until "all boxes closed" "is windows 0"
  cmp -s "$LOCKED/kept.png" "$WORK/kept-original.png" || fail "a failed Save changed the file"
  [ "$(ls -A "$LOCKED")" = kept.png ] || fail "left in the locked folder: $(ls -A "$LOCKED")"
  check "the edit kept" "is preview.bitmap 48x64"
  click menubar.TBFile
  wait_until "the File menu open" "has popup.TBSave"
  check "still modified: Save on" "is action.TBSave.enabled 1"
  key Escape
  wait_until "menus closed" "is popups 0"

  # Saved elsewhere instead; the folder read again asks about the changes still in the preview.
  save_as
  type_into EditFileName "$SAVED/kept-turned"
  press ButtonSave
  QUESTION="The image, $SAVED/kept-turned.png has changed. Do you want to save your changes?"
  wait_until "the question about the changes, for the file saved as" '[ -n "$(window_with text "$QUESTION")" ]'
  [ "$(identify -format '%m %wx%h' "$SAVED/kept-turned.png" 2>/dev/null)" = "PNG 48x64" ] ||
    fail "kept-turned.png: $(identify -format '%m %wx%h' "$SAVED/kept-turned.png" 2>&1)"
  shot changes-question
  click "$(window_with text "$QUESTION").button.text:No"
  wait_until "the folder read again" "is windows 0 && is preview.bitmap 64x48"
  cmp -s "$LOCKED/kept.png" "$WORK/kept-original.png" || fail "No changed the file"
else
  echo "note: this build has no rotation command; the failed Save of an edited picture is not driven"
fi
exit_program
echo "PASS"
