#!/bin/bash
# Rename, Delete, Information and E-mail, driven as a person would on real pictures: a rename to a
# free name, then to a name that is taken and to names that cannot be file names (each refused with
# its message, the files on disk unchanged); the information dialog of a file with an ampersand in
# its name; the selected files handed to a stand-in mail program that records its arguments, then
# its failure and its absence; Delete into the trash (files and .trashinfo checked), of files on a
# volume without a trash (/dev/shm) after the question whether to delete them for good (both
# answers), and, with the trash turned off in the settings file, for good.
#
# usage: rename_e2e.sh PICTARO VERSION OUTDIR
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: rename_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: rename_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: rename_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

step pictures
DIR=$WORK/pictures
mkdir -p "$DIR"
convert -size 64x48 xc:'#336699' "$DIR/a.png" || fail "convert failed"
convert -size 64x48 xc:'#993366' "$DIR/b.png"
convert -size 64x48 xc:'#669933' "$DIR/c.png"
convert -size 40x30 xc:white -density 150 -units PixelsPerInch "$DIR/x & y.png"
convert -size 64x48 gradient: "$DIR/keep.jpg"
mkdir -p "$WORK/copies"
cp "$DIR"/* "$WORK/copies/"
TRASH=$WORK/home/.local/share/Trash

# The stand-in mail program: writes its arguments one per line, and fails with code 3 (no mail
# program set up) while the file "fail" exists. The program's PATH holds nothing else.
BIN=$WORK/bin
mkdir -p "$BIN"
ARGS=$WORK/email-args.txt
cat >"$BIN/xdg-email" <<STANDIN
#!/bin/sh
printf '%s\n' "\$@" >"$ARGS.part"
/bin/mv "$ARGS.part" "$ARGS"
[ -e "$WORK/fail" ] && exit 3
exit 0
STANDIN
chmod +x "$BIN/xdg-email"

# box TEXT NAME: waits for the message box saying TEXT (a line break written as \\n), takes a
# screenshot NAME, and clicks its BUTTON (third argument).
box() {
  BOX_TEXT=$1
  wait_until "the box: $1" '[ -n "$(window_with text "$BOX_TEXT")" ]'
  shot "$2"
  click "$(window_with text "$BOX_TEXT").button.text:$3"
  closed "the box"
}
# index_of NAME: the grid index of the file NAME.
index_of() {
  local n i
  n=$(val grid.count)
  for ((i = 0; i < n; i++)); do [ "$(val "grid.file.$i")" = "$1" ] && { echo "$i"; return; }; done
  fail "$1 is not in the grid"
}
# pick NAME [NAME...]: clicks the first file's thumbnail, then Ctrl+clicks the others.
pick() {
  snap
  click "grid.item.$(index_of "$1")"
  wait_until "$1 current" "is grid.index $(index_of "$1") && is grid.selected 1"
  shift
  local name
  for name in "$@"; do click "grid.item.$(index_of "$name")" ctrl; done
  wait_until "the selection" "is grid.selected $(($# + 1))"
}
grid_has() { snap; for ((i = 0; i < $(val grid.count); i++)); do [ "$(val "grid.file.$i")" = "$1" ] && return 0; done; return 1; }
same_as_before() { cmp -s "$DIR/$1" "$WORK/copies/$2"; }
listing() { find "$DIR" -mindepth 1 -maxdepth 1 -printf '%f\n' | LC_ALL=C sort | tr '\n' '|'; }

write_settings "\"FolderStart\"=\"$DIR\""
start_display
start_program env PATH="$BIN"
wait_until "the folder shown" "is grid.count 5"

# --- rename to a free name -----------------------------------------------------------------------

step rename
pick b.png a.png # two selected, a.png current: only a.png is offered
menu menubar.TBFile popup.TBRename
dialog_titled "Rename File"
check "the names" "ctl_is EditOldName value a.png && ctl_is EditNewName value a.png"
check "the buttons" "ctl_is BitBtn3 value OK && ctl_is BitBtn2 value Cancel && ctl_is BitBtn1 value Help"
check "every control inside the dialog" "inside EditOldName window.0.geometry && inside EditNewName window.0.geometry &&
  inside BitBtn1 window.0.geometry && inside BitBtn3 window.0.geometry"
type_into EditNewName "blue.png"
shot rename-dialog
press BitBtn3
closed "Rename File"
wait_until "the grid read again" "grid_has blue.png && ! grid_has a.png && is grid.count 5"
[ -e "$DIR/a.png" ] && fail "a.png still there"
cmp -s "$DIR/blue.png" "$WORK/copies/a.png" || fail "blue.png is not the old a.png"
same_as_before b.png b.png || fail "b.png changed"

# --- names that are refused ----------------------------------------------------------------------

# rename_refused FROM TO MESSAGE: the rename of FROM to TO ends in MESSAGE and nothing on disk changes.
rename_refused() {
  local before
  before=$(listing)
  pick "$1"
  menu menubar.TBFile popup.TBRename
  dialog_titled "Rename File"
  if [ -n "$2" ]; then
    type_into EditNewName "$2"
  else
    press EditNewName
    wait_until "EditNewName has the keyboard" "is focus EditNewName"
    key ctrl+a BackSpace
    wait_until "the name emptied" "ctl_is EditNewName value ''"
  fi
  press BitBtn3
  box "$3" "$4" OK
  [ "$(listing)" = "$before" ] || fail "the folder changed: $(listing)"
}

step rename-taken
rename_refused b.png c.png "A file with this name already exists; nothing was renamed."'\\n'"$DIR/c.png" rename-taken
{ same_as_before b.png b.png && same_as_before c.png c.png; } || fail "b.png or c.png changed"
step rename-bad-names
REFUSED="The file cannot be renamed to this name."'\\n'
rename_refused b.png "" "${REFUSED}The name is empty." rename-empty
rename_refused b.png ".." "${REFUSED}The name cannot be \".\" or \"..\"." rename-dotdot
rename_refused b.png "." "${REFUSED}The name cannot be \".\" or \"..\"." rename-dot
rename_refused b.png "../b.png" "${REFUSED}A file name cannot contain \"/\"." rename-slash
[ -e "$WORK/b.png" ] && fail "b.png left its folder"

# --- information -----------------------------------------------------------------------------------

step information
pick "x & y.png"
menu menubar.TBFile popup.TBInfo
dialog_titled "Information"
check "the values" "ctl_is TextImageName1 value 'x & y.png' && ctl_is TextLocation1 value '$DIR' &&
  ctl_is TextImageSize1 value '40 x 30 pixel' && ctl_is TextDPI1 value '150 x 150 dpi' &&
  ctl_is TextFileSize1 value '$(stat -c %s "$DIR/x & y.png") bytes'"
check "the type" '[[ "$(ctl TextType1)" == *"(PNG)"* ]]'
check "the colours" '[[ "$(ctl TextNoColors1)" == *"bits/pixel)" ]]'
check "the captions" "ctl_is TextImageName value ' Image Name :' && ctl_is TextFileDate value ' File Date :'"
check "a date" '[ -n "$(ctl TextFileDate1)" ]'
check "every control inside the dialog" "inside TextLocation1 window.0.geometry && inside TextFileDate1 window.0.geometry &&
  inside BtnHelp window.0.geometry && inside BtnOk window.0.geometry"
shot information
press BtnOk
closed "Information"

# --- e-mail ----------------------------------------------------------------------------------------

step email
pick c.png "x & y.png" b.png
click toolbar.ItemEmail
wait_until "the stand-in called" '[ -s "$ARGS" ]'
printf -- '--subject\n3 Files\n--attach\n%s\n--attach\n%s\n--attach\n%s\n' "$DIR/c.png" "$DIR/x & y.png" "$DIR/b.png" >"$WORK/want.txt"
cmp -s "$ARGS" "$WORK/want.txt" || fail "xdg-email got: $(cat "$ARGS")"
check "no message" "is windows 0"

step email-one
rm -f "$ARGS"
pick "x & y.png"
menu menubar.TBFile popup.TBEMail
wait_until "the stand-in called" '[ -s "$ARGS" ]'
printf -- '--subject\nx & y.png\n--attach\n%s\n' "$DIR/x & y.png" >"$WORK/want.txt"
cmp -s "$ARGS" "$WORK/want.txt" || fail "xdg-email got: $(cat "$ARGS")"

step email-fails
touch "$WORK/fail"
click toolbar.ItemEmail
box "The files could not be handed to the e-mail program."'\\n'"No e-mail program is set up." email-failed OK

step email-missing
mv "$BIN/xdg-email" "$WORK/xdg-email.away"
click toolbar.ItemEmail
wait_until "the box" '[[ "$(val window.0.text)" == "No e-mail program is set up: the program xdg-email could not be started."* ]]'
shot email-missing
click window.0.button.text:OK
closed "the box"

# --- delete into the trash -------------------------------------------------------------------------

step delete-no
pick c.png
click toolbar.ItemDelete
box "Are you sure you want to move to the trash the file, $DIR/c.png ?" delete-question No
[ -e "$DIR/c.png" ] || fail "No deleted c.png"

step delete-trash
pick c.png "x & y.png"
click toolbar.ItemDelete
box "Are you sure you want to move to the trash these 2 files ?" delete-question-2 Yes
wait_until "the grid read again" "is grid.count 3 && ! grid_has c.png"
for f in c.png "x & y.png"; do
  [ -e "$DIR/$f" ] && fail "$f still in the folder"
  cmp -s "$TRASH/files/$f" "$WORK/copies/$f" || fail "$f not in the trash"
  [ "$(sed -n 1,2p "$TRASH/info/$f.trashinfo")" = "[Trash Info]
Path=$(python3 -c 'import sys, urllib.parse; print(urllib.parse.quote(sys.argv[1], safe="/-._~"))' "$DIR/$f")" ] ||
    fail "$f.trashinfo: $(cat "$TRASH/info/$f.trashinfo")"
  grep -Eq '^DeletionDate=[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}$' "$TRASH/info/$f.trashinfo" ||
    fail "$f.trashinfo has no deletion date"
done
exit_program

# --- a volume without a trash: the question whether to delete for good ------------------------------

# /dev/shm keeps no trash; where it is a file system of its own, its files cannot go to the trash
# and Delete asks once whether to delete them for good.
step delete-ask
if [ -w /dev/shm ] && [ "$(stat -c %d /dev/shm)" != "$(stat -c %d "$DIR")" ]; then
  SHM=$(mktemp -d /dev/shm/pictaro-e2e.XXXXXX)
  trap 'rm -rf "$SHM"; cleanup' EXIT
  cp "$WORK/copies/a.png" "$SHM/kept.png"
  cp "$WORK/copies/b.png" "$SHM/gone.png"
  write_settings "\"FolderStart\"=\"$SHM\""
  start_program env PATH="$BIN"
  wait_until "the folder shown" "is grid.count 2"
  # ask_permanently NAME ANSWER: Delete of NAME, Yes to the trash, ANSWER to deleting it for good.
  # The second question follows the first at once, so no moment without a box is waited for.
  ask_permanently() {
    pick "$1"
    click toolbar.ItemDelete
    BOX_TEXT="Are you sure you want to move to the trash the file, $SHM/$1 ?"
    wait_until "the box: $BOX_TEXT" '[ -n "$(window_with text "$BOX_TEXT")" ]'
    shot "delete-ask-${1%.png}"
    click "$(window_with text "$BOX_TEXT").button.text:Yes"
    box "These files cannot be moved to the trash:"'\\n'"$SHM/$1"'\\n\\n'"Do you want to delete them permanently?" \
      "delete-permanently-${1%.png}" "$2"
  }
  step delete-ask-no
  ask_permanently kept.png No
  wait_until "the grid read again" "is grid.count 2"
  cmp -s "$SHM/kept.png" "$WORK/copies/a.png" || fail "kept.png changed or went"
  step delete-ask-yes
  ask_permanently gone.png Yes
  wait_until "the grid read again" "is grid.count 1 && ! grid_has gone.png"
  [ -e "$SHM/gone.png" ] && fail "gone.png still there"
  for f in kept.png gone.png; do [ -e "$TRASH/files/$f" ] && fail "$f went to the home trash"; done
  exit_program
else
  echo "note: /dev/shm is not a writable file system of its own here; the question is not tried"
fi

# --- delete for good -------------------------------------------------------------------------------

step delete-permanently
write_settings "\"FolderStart\"=\"$DIR\"" '"MoveToTrash"=dword:00000000'
start_program env PATH="$BIN"
wait_until "the folder shown" "is grid.count 3"
pick b.png
menu menubar.TBFile popup.TBDelete
box "Are you sure you want to delete the file, $DIR/b.png ?" delete-permanent-question Yes
wait_until "the grid read again" "is grid.count 2 && ! grid_has b.png"
[ -e "$DIR/b.png" ] && fail "b.png still there"
[ -e "$TRASH/files/b.png" ] && fail "b.png went to the trash"
[ "$(listing)" = "blue.png|keep.jpg|" ] || fail "left in the folder: $(listing)"
exit_program
echo "PASS"
