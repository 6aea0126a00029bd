#!/bin/bash
# The settings dialog from the main toolbar, driven as a person would: it opens with the stored
# values and the preview's current size; a new thumbnail width resizes the thumbnails at once
# and keeps the grid; "File Name" switched off rebuilds the grid without file names; Cancel keeps
# everything; closing the dialog leaves the user in the folder they went to; a new starting folder
# sends the folder list there; the values reach the settings file at exit.
#
# usage: settings_e2e.sh PICTARO VERSION OUTDIR
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: settings_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: settings_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: settings_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

step pictures
ROOT=$WORK/pictures
mkdir -p "$ROOT/home" "$ROOT/trip" "$ROOT/album"
for name in a b c; do
  convert -size 160x120 "plasma:fractal" -seed 3 "$ROOT/home/$name.png" 2>/dev/null || fail "convert failed"
done
convert -size 90x60 xc:navy "$ROOT/trip/x.png" || fail "convert failed"
convert -size 70x50 xc:olive "$ROOT/album/w1.png" || fail "convert failed"
convert -size 70x50 xc:teal "$ROOT/album/w2.png" || fail "convert failed"
REG=$WORK/config/Veltrin/Pictaro/user.reg

write_settings "\"FolderStart\"=\"$ROOT/home\""
start_display
start_program
wait_until "the start folder" "is folder '$ROOT/home' && is grid.count 3 && is preview.bitmap 160x120"
check "captions and small thumbnails" "is grid.top.0 1 && is grid.bottom.0 a.png && is grid.thumbWidth 100"

settings_dialog() {
  click toolbar.ItemSettings
  wait_until "the settings dialog" "is windows 1 && is window.0.title Settings"
  focus Settings window.0.active
}
closed() { wait_until "the settings dialog closed" "is windows 0"; }

# --- what the dialog shows ------------------------------------------------------------------------

step open
settings_dialog
PREVIEW=$(val control.ImageView1.rect)
IFS=, read -r _ _ PW PH <<<"$PREVIEW"
check "stored values" "ctl_is DirectoryEdit1 value '$ROOT/home' && ctl_is EditWidth3 value 100 &&
  ctl_is EditHeight3 value 100 && ctl_is EditWidth1 value 300 && ctl_is EditHeight1 value 300 &&
  ctl_is BoxPreviewDef value 0 && ctl_is BoxZoomFit value 1 && ctl_is BoxShowIN value 1 &&
  ctl_is BoxShowFN value 1 && ctl_is EditIncr value 2 && ctl_is EditDecr value 2 &&
  ctl_is EditCropWidth value 1950 && ctl_is EditCropHeight value 1488 && ctl_is EditCropStep value 1 &&
  ctl_is BoxCropPersist value 0 && ctl_is EditCropGrid value 1 && ctl_is BoxAdjustOrientation value 1 &&
  ctl_is BoxMoveToTrash value 1"
check "the preview's current size, not to be edited" "ctl_is EditWidth2 value $PW && ctl_is EditHeight2 value $PH &&
  ctl_is EditWidth2 enabled 0 && ctl_is EditHeight2 enabled 0"
check "captions" "ctl_is GroupBoxFolder value 'Default starting folder' && ctl_is GroupBoxPreview value 'Preview Area' &&
  ctl_is GroupBoxThumbnails value 'Thumbnails (Small size)' && ctl_is GroupBoxShow value Show &&
  ctl_is GroupBoxFastEditing value 'Fast editing' && ctl_is GroupBoxCropFrame value 'Crop Frame' &&
  ctl_is LabelCurrent value Current && ctl_is BoxShowFN text 'File Name' &&
  ctl_is BoxMoveToTrash text 'Move deleted files to the trash' && ctl_is ButtonOK value OK &&
  ctl_is ButtonCancel value Cancel && ctl_is ButtonHelp value Help"
for name in DirectoryEdit1 ButtonBrowse EditWidth1 EditHeight2 BoxZoomFit EditHeight3 BoxShowFN EditIncr EditDecr \
  EditCropWidth EditCropHeight EditCropStep BoxCropPersist EditCropGrid BoxAdjustOrientation BoxMoveToTrash ButtonHelp; do
  check "$name inside the dialog" "inside $name window.0.geometry"
done
check "at least the designed size" 'IFS=, read -r _ _ DW DH <<<"$(val window.0.geometry)"; [ "$DW" -ge 488 ] && [ "$DH" -ge 439 ]'
shot settings-dialog

# --- a new thumbnail width: the thumbnails follow, the grid stays -----------------------------------

step thumbnail-width
type_into EditWidth3 150
press ButtonOK
closed
wait_until "wider thumbnails" "is grid.thumbWidth 150 && is grid.thumbHeight 100"
check "the same grid and preview" "is grid.count 3 && is grid.bottom.0 a.png && is preview.bitmap 160x120 &&
  is folder '$ROOT/home'"
shot thumbnails-wider

# --- "File Name" off: the grid is rebuilt without file names ------------------------------------------

step file-name-off
settings_dialog
check "the new width is shown" "ctl_is EditWidth3 value 150"
press BoxShowFN
wait_until "File Name unchecked" "ctl_is BoxShowFN value 0"
press ButtonOK
closed
wait_until "no file names under the thumbnails" "is grid.bottom.0 '' && is grid.bottom.2 '' && is grid.top.2 3"
check "rebuilt: first selected, preview empty" "is grid.count 3 && is grid.index 0 && is preview.bitmap 0x0"
shot file-names-off

# --- the user goes elsewhere; Cancel changes nothing and leaves them there ----------------------------

step cancel
click_folder "$ROOT/album"
wait_until "the other folder" "is folder '$ROOT/album' && is grid.count 2"
settings_dialog
type_into EditWidth3 300
press BoxShowIN
press BoxAdjustOrientation
type_into DirectoryEdit1 "$ROOT/trip"
shot edited-then-cancel
press ButtonCancel
closed
check "nothing changed, the user stays" "is folder '$ROOT/album' && is grid.count 2 && is grid.thumbWidth 150 &&
  is grid.top.0 1 && is grid.bottom.0 ''"
settings_dialog
check "the dialog shows the values kept" "ctl_is EditWidth3 value 150 && ctl_is BoxShowIN value 1 &&
  ctl_is BoxAdjustOrientation value 1 && ctl_is DirectoryEdit1 value '$ROOT/home'"

# OK without a new starting folder leaves the user where they are, too.
press ButtonOK
closed
check "still in the folder the user chose" "is folder '$ROOT/album' && is grid.count 2"

# --- the browse button's folder dialog ------------------------------------------------------------------

step browse
settings_dialog
press ButtonBrowse
wait_until "the folder dialog" "is windows 2"
check "titled as the program says" "is window.0.title 'Choose the folder:' || is window.1.title 'Choose the folder:'"
shot choose-folder
xdotool search --onlyvisible --name '^Choose the folder:$' | head -n1 | xargs -r xdotool windowfocus --sync ||
  fail "no folder dialog to focus"
key Escape
wait_until "back in the settings dialog" "is windows 1 && is window.0.title Settings"
check "the folder as it was" "ctl_is DirectoryEdit1 value '$ROOT/home'"

# --- a new starting folder: the folder list goes there ---------------------------------------------------

step start-folder
focus Settings window.0.active
type_into DirectoryEdit1 "$ROOT/trip"
press ButtonOK
closed
wait_until "the new starting folder" "is folder '$ROOT/trip' && is grid.count 1 && is grid.file.0 x.png"
shot start-folder

exit_program
step settings-file
for line in '"ThumbWidth"=dword:00000096' '"ShowFN"="0"' '"ShowIN"="1"' "\"FolderStart\"=\"$ROOT/trip\"" \
  '"AdjustOrientation"="1"' '"MoveToTrash"="1"'; do
  grep -qxF "$line" <(tr -d '\r' <"$REG") || fail "not in the settings file: $line"$'\n'"$(cat "$REG")"
done
echo "PASS"
