#!/bin/bash
# Multiple Copy/Rename and the favourites list, driven as a person would: numbered copies of two
# pictures into an output folder (hyphen), then with tags, underscore and series numbering into a
# child folder beside each picture; the dialog shows the same choices when it opens again. Then
# favourites from two folders, the Favorites tab, one removed, the list saved to a file and opened
# again.
#
# usage: mcopy_e2e.sh PICTARO VERSION OUTDIR
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: mcopy_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: mcopy_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: mcopy_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

step pictures
P1=$WORK/pictures/p1
P2=$WORK/pictures/p2
mkdir -p "$P1" "$P2"
convert -size 64x48 gradient:red-blue "$P1/a.png" 2>/dev/null || fail "convert failed"
convert -size 48x64 gradient:green-yellow "$P1/b.png" 2>/dev/null || fail "convert failed"
convert -size 32x32 xc:gray "$P2/c.png" 2>/dev/null || fail "convert failed"
SUMS=$(cd "$WORK/pictures" && md5sum p1/a.png p1/b.png p2/c.png)
sources_unchanged() { [ "$(cd "$WORK/pictures" && md5sum p1/a.png p1/b.png p2/c.png)" = "$SUMS" ]; }

write_settings "\"FolderStart\"=\"$P1\""
start_display
start_program
wait_until "folder p1 shown" "is folder '$P1' && is grid.count 2"

dialog_titled() {
  wait_until "the dialog $1" "is windows 1 && is window.0.title '$1'"
  focus "$1" window.0.active
}
closed() { wait_until "the dialog closed" "is windows 0"; }
# The grid's context menu, opened over a thumbnail, then one of its items.
popup_item() {
  wait_until "grid.item.0 shown" "has grid.item.0"
  local rect
  rect=$(val grid.item.0)
  # shellcheck disable=SC2046
  xdotool mousemove $(centre "$rect") click 3 || fail "xdotool right click failed"
  wait_until "the context menu" "has popup.$1"
  click "popup.$1"
  wait_until "menus closed" "is popups 0"
}
same_as_source() { cmp -s "$1" "$2" || fail "$2 is not a copy of $1"; }

# --- copies into an output folder ----------------------------------------------------------------

step copy-hyphen
popup_item PopSelectAll
wait_until "both selected" "is grid.selected 2"
popup_item PopMultipleCopy
dialog_titled "Multiple Copy/Rename"
check "opening values" "ctl_is SpinEditCopies value 1 && ctl_is RadioHyphen value 1 && ctl_is CheckBoxModify value 0 &&
  ctl_is EditTag1 enabled 0 && ctl_is BoxSourceFolder value 0 && ctl_is BoxChildFolder enabled 0 &&
  ctl_is EditChildFolder value new && ctl_is DirectoryEdit1 enabled 1 && ctl_is ProgressBar1 visible 0"
check "the buttons" "ctl_is Button1 value Copy && ctl_is ButtonOK value 'Copy and Exit' && ctl_is ButtonCancel value Cancel"
check "every control inside the dialog" "inside SpinEditCopies window.0.geometry && inside EditTag2 window.0.geometry &&
  inside DirectoryEdit1Browse window.0.geometry && inside EditChildFolder window.0.geometry &&
  inside ButtonCancel window.0.geometry && inside BtnHelp window.0.geometry"
type_into DirectoryEdit1 "$WORK/out/new folder"
type_into SpinEditCopies 2
shot copy-hyphen-dialog
press Button1
wait_until "four copies made" '[ "$(ls "$WORK/out/new folder" | tr "\n" " ")" = "a-1.png a-2.png b-1.png b-2.png " ]'
wait_until "the dialog still open, ready again" "is windows 1 && ctl_is Button1 enabled 1 && ctl_is ProgressBar1 visible 0"
same_as_source "$P1/a.png" "$WORK/out/new folder/a-2.png"
same_as_source "$P1/b.png" "$WORK/out/new folder/b-1.png"
check "sources unchanged" sources_unchanged

# The same run again: every name is taken now. The replace question comes once; "All" replaces
# the first copy and the three after it without asking again.
step copy-again-all
printf 'not a picture' >"$WORK/out/new folder/a-1.png"
printf 'not a picture' >"$WORK/out/new folder/b-2.png"
press Button1
wait_until "the replace question" "[ -n \"\$(window_with title 'Confirm File Replace')\" ] && ctl_is FileNameOld value a-1.png"
focus "Confirm File Replace" "$(window_with title 'Confirm File Replace').active"
shot copy-again-replace
press BitBtn3
wait_until "the run done, no further question" "is windows 1 && ctl_is Button1 enabled 1 && ctl_is ProgressBar1 visible 0"
same_as_source "$P1/a.png" "$WORK/out/new folder/a-1.png"
same_as_source "$P1/b.png" "$WORK/out/new folder/b-2.png"
check "still four copies, sources unchanged" 'sources_unchanged && [ "$(ls -A "$WORK/out/new folder" | tr "\n" " ")" = "a-1.png a-2.png b-1.png b-2.png " ]'

# --- copies beside each picture, in a child folder -------------------------------------------------

step copy-tags-series
press RadioUnderscore
press CheckBoxModify
wait_until "tags open" "ctl_is EditTag1 enabled 1 && ctl_is LabelOriginal enabled 1"
type_into EditTag1 Paris
press CheckBoxSeries
press BoxSourceFolder
wait_until "the output folder greyed" "ctl_is DirectoryEdit1 enabled 0 && ctl_is BoxChildFolder enabled 1 && ctl_is EditChildFolder enabled 0"
press BoxChildFolder
wait_until "the child folder open" "ctl_is EditChildFolder enabled 1"
type_into SpinEditCopies 3
shot copy-tags-series-dialog
press ButtonOK
closed
EXPECTED="a_Paris_1_of_3.png a_Paris_2_of_3.png a_Paris_3_of_3.png b_Paris_1_of_3.png b_Paris_2_of_3.png b_Paris_3_of_3.png "
wait_until "six copies in the child folder" '[ "$(ls "$P1/new" 2>/dev/null | tr "\n" " ")" = "$EXPECTED" ]'
same_as_source "$P1/b.png" "$P1/new/b_Paris_3_of_3.png"
check "sources unchanged, nothing else in p1" 'sources_unchanged && [ "$(ls "$P1" | tr "\n" " ")" = "a.png b.png new " ]'
snap
check "the grid not read again" "is grid.count 2"

step remembered
popup_item PopMultipleCopy
dialog_titled "Multiple Copy/Rename"
check "the last choices, one copy" "ctl_is SpinEditCopies value 1 && ctl_is RadioUnderscore value 1 &&
  ctl_is CheckBoxModify value 1 && ctl_is EditTag1 value Paris && ctl_is EditTag1 enabled 1 && ctl_is CheckBoxSeries value 1 &&
  ctl_is BoxSourceFolder value 1 && ctl_is BoxChildFolder value 1 && ctl_is EditChildFolder value new &&
  ctl_is DirectoryEdit1 value '$WORK/out/new folder' && ctl_is DirectoryEdit1 enabled 0"
shot remembered
press ButtonCancel
closed

# --- favourites ------------------------------------------------------------------------------------

# The tab bar holds "Folders" and "Favorites" side by side.
click_tab() {
  local rect x y w h
  rect=$(ctl PageControl1Tabs rect)
  IFS=, read -r x y w h <<<"$rect"
  xdotool mousemove $((x + w * (2 * $1 + 1) / 4)) $((y + h / 2)) click 1 || fail "xdotool click failed"
  wait_until "tab $1 shown" "ctl_is PageControl1 value $1"
}

step favorites-add
click grid.item.0
wait_until "a.png alone selected" "is grid.selected 1 && is grid.file.0 a.png"
click toolbar.ItemFavorites
click_folder "$P2"
wait_until "folder p2 shown" "is folder '$P2' && is grid.count 1"
click toolbar.ItemFavorites
click_folder "$P1"
wait_until "folder p1 shown again" "is folder '$P1' && is grid.count 2"
click grid.item.1
wait_until "b.png selected" "is grid.index 1 && is grid.selected 1"
click toolbar.ItemFavorites

step favorites-tab
click_tab 1
wait_until "three favourites in the grid" "is grid.count 3 && is grid.file.0 a.png && is grid.file.1 c.png && is grid.file.2 b.png"
check "open and save on" "ctl_is BitBtnOpen enabled 1 && ctl_is BtnSave enabled 1"
shot favorites-tab
click_tab 0
wait_until "the folder's pictures again" "is grid.count 2 && is grid.file.1 b.png"
click_tab 1
wait_until "the favourites again" "is grid.count 3"

step favorites-remove
click grid.item.1
wait_until "c.png selected" "is grid.index 1 && is grid.selected 1"
click toolbar.ItemFavorites
wait_until "c.png removed" "is grid.count 2 && is grid.file.0 a.png && is grid.file.1 b.png"

step favorites-save
press BtnSave
dialog_titled "Save Lumeno project to file ..."
type_into fileNameEdit "$WORK/mine"
shot favorites-save-dialog
key Return
closed
[ -f "$WORK/mine.lumf" ] || fail "no list file written (the default suffix is lumf)"
printf '%s\r\n' "$P1/a.png" "$P1/b.png" >"$WORK/expected.lumf"
cmp -s "$WORK/mine.lumf" "$WORK/expected.lumf" || fail "the list file holds $(od -c "$WORK/mine.lumf" | head)"

step favorites-open
# Another list replaces this one: one entry in comma text, one bare, one without a file.
printf '"%s",12\r\n%s\r\n%s\r\n' "$P2/c.png" "$WORK/gone.png" "$P1/b.png" >"$WORK/other.txt"
press BitBtnOpen
dialog_titled "Open Lumeno project from file ..."
type_into fileNameEdit "$WORK/other.txt"
key Return
closed
wait_until "the other list shown" "is grid.count 2 && is grid.file.0 c.png && is grid.file.1 b.png"
press BitBtnOpen
dialog_titled "Open Lumeno project from file ..."
type_into fileNameEdit "$WORK/mine.lumf"
shot favorites-open-dialog
key Return
closed
wait_until "the saved list back" "is grid.count 2 && is grid.file.0 a.png && is grid.file.1 b.png"
shot favorites-opened

exit_program

# --- the next run, in German -----------------------------------------------------------------------

step german
REG=$WORK/config/Veltrin/Pictaro/user.reg
grep -q '"MCopy_Tag1"="Paris"' "$REG" || fail "the choices were not saved at exit"
if grep -q '"Language"=' "$REG"; then
  sed -i 's/"Language"="[^"]*"/"Language"="German.lng"/' "$REG"
else
  sed -i 's/^\(\[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Options\]\)$/\1\n"Language"="German.lng"/' "$REG"
fi
grep -q '"Language"="German.lng"' "$REG" || fail "could not choose German"
rm -f "$PROBE" # what the last run's window said must not pass for the new one
start_program
wait_until "folder p1 shown" "is folder '$P1' && is grid.count 2"
popup_item PopMultipleCopy
dialog_titled "Mehrfach kopieren/umbenennen"
check "German texts" "ctl_is Button1 value Kopieren && ctl_is ButtonOK value 'Kopieren und schließen' &&
  ctl_is ButtonCancel value Abbrechen && ctl_is BoxSourceFolder text 'Derselbe wie der Quellordner'"
check "the choices of the last run" "ctl_is SpinEditCopies value 1 && ctl_is RadioUnderscore value 1 &&
  ctl_is EditTag1 value Paris && ctl_is CheckBoxSeries value 1 && ctl_is BoxChildFolder value 1"
check "every control inside the dialog" "inside CheckBoxSeries window.0.geometry && inside ButtonOK window.0.geometry &&
  inside ButtonCancel window.0.geometry"
shot german
press ButtonCancel
closed
exit_program
echo "PASS"
