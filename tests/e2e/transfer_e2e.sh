#!/bin/bash
# Move and Copy from the window, driven as a user drives them on a virtual display: a copy of two
# pictures to a folder typed into the Folder field, a move to the same folder picked from the
# History tab (one clash answered OK, the grid read again), six pictures copied into a folder where five names are
# taken (OK, Skip, Rename to, All, and All answering the last clash), and a copy cancelled at its
# first clash; every file's bytes checked afterwards. Then the faults, nothing lost in any: a
# move across file systems onto a full disk, a move into a read-only folder, and a move whose
# first picture was deleted while the dialog was open; each reported in one message.
#
# usage: transfer_e2e.sh PICTARO VERSION OUTDIR   (PICTARO_FAILWRITE: the failing-write library)
# Exits 77 (skipped) when the virtual display, the input tools or the library are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: transfer_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: transfer_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: transfer_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}

FAILWRITE=${PICTARO_FAILWRITE:-}
if [ -z "$FAILWRITE" ] || [ ! -f "$FAILWRITE" ]; then
  echo "SKIP: PICTARO_FAILWRITE names no library"
  exit 77
fi

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# The history lives beside the program when that folder can be written: this run starts without
# one and puts back whatever was there.
HISTORY=$(dirname "$EXE")/history.txt
[ -f "$HISTORY" ] && mv "$HISTORY" "$WORK/history.before"
SHM=""
finish() {
  rm -f "$HISTORY"
  [ -f "$WORK/history.before" ] && mv "$WORK/history.before" "$HISTORY"
  [ -n "$SHM" ] && rm -rf "$SHM"
  chmod -R u+w "$WORK" 2>/dev/null
  cleanup
}
trap finish EXIT

# --- the pictures --------------------------------------------------------------------------------

step pictures
A=$WORK/pictures
D1=$WORK/album
D2=$WORK/backup
RO=$WORK/locked
mkdir -p "$A" "$D1" "$D2" "$RO" "$WORK/orig"
picture() { # picture FILE SIZE PATTERN
  convert -size "$2" "$3" -depth 8 "$1" 2>/dev/null || fail "convert could not make $1"
}
picture "$A/p1.png" 160x120 gradient:skyblue-navy
picture "$A/p2.png" 120x160 gradient:khaki-sienna
picture "$A/p3.png" 200x100 plasma:fractal
picture "$A/p4.png" 100x100 gradient:gray20-orange
picture "$A/p5.png" 140x90 xc:teal
picture "$A/p6.png" 90x140 gradient:pink-purple
picture "$A/p7.png" 150x150 gradient:white-green
picture "$A/p8.png" 80x60 xc:gold
cp "$A"/*.png "$WORK/orig/"
# The backup folder holds older pictures under five of the names.
for n in p3 p4 p5 p6 p7; do picture "$D2/$n.png" 64x48 "xc:gray$((${n#p} * 10))"; done
cp -r "$D2" "$WORK/backup.before"

same() { cmp -s "$1" "$2" || fail "$1 differs from $2"; }
gone() { [ ! -e "$1" ] || fail "$1 should not be there"; }
# select_files NAME...: clicks the first picture's thumbnail, then Ctrl+clicks the others.
select_files() {
  local i n first=1
  for n in "$@"; do
    i=$(awk -v f="$n" -F= '$1 ~ /^grid\.file\.[0-9]+$/ && $2 == f { sub("grid.file.", "", $1); print $1; exit }' "$SNAP")
    [ -n "$i" ] || fail "no thumbnail for $n"
    if [ $first = 1 ]; then click "grid.item.$i"; else click "grid.item.$i" ctrl; fi
    first=0
  done
  wait_until "$# thumbnails selected" "is grid.selected $#"
}
# window_with KEY VALUE: the probe's prefix ("window.<k>") of the other window whose KEY is VALUE.
window_with() {
  awk -v suffix=".$1=$2" '/^window\.[0-9]+\./ {
    eq = index($0, "="); key = substr($0, 1, eq - 1); dot = index(substr(key, 8), ".")
    if (substr(key, 8 + dot - 1) "=" substr($0, eq + 1) == suffix) { print substr(key, 1, 7 + dot - 1); exit }
  }' "$SNAP"
}
# box_starting TEXT: the prefix of the message box whose text starts with TEXT.
box_starting() {
  awk -v t="$1" '/^window\.[0-9]+\.text=/ { eq = index($0, "="); if (index(substr($0, eq + 1), t) == 1) {
    print substr($0, 1, index($0, ".text=") - 1); exit } }' "$SNAP"
}
# dialog TITLE: waits for the window of that title and gives it the keyboard.
dialog() {
  wait_until "the window $1" "[ -n \"\$(window_with title '$1')\" ]"
  focus "$1" "$(window_with title "$1").active"
}
# destination TOOLBAR-ITEM TITLE: opens the destination dialog of Move or Copy.
destination() {
  click "toolbar.$1"
  dialog "$2"
  wait_until "the dialog's controls" "ctl_is LabeledEdit1 visible 1 && ctl_is DirectoryTreeView1 visible 1"
}
# ok_and_wait: OK in the destination dialog; the command runs to its end.
ok_and_wait() {
  press BtnOk
  wait_until "every window closed" "is windows 0"
}
# replace_question NAME: waits for the replace dialog asking about NAME.
replace_question() {
  wait_until "the replace question for $1" "[ -n \"\$(window_with title 'Confirm File Replace')\" ] && ctl_is FileNameOld value '$1'"
  focus "Confirm File Replace" "$(window_with title 'Confirm File Replace').active"
}
# message_box SHOT TEXT...: waits for the error box that starts with the first TEXT; every TEXT
# must be in it (line breaks as \n); a screenshot named SHOT, then OK closes it.
message_box() {
  local name=$1
  shift
  BOX_TEXT=$1
  wait_until "the message: $1" '[ -n "$(box_starting "$BOX_TEXT")" ]'
  local box text piece
  box=$(box_starting "$1")
  text=$(val "$box.text")
  for piece in "$@"; do
    [[ "$text" == *"$piece"* ]] || fail "the message lacks \"$piece\": $text"
  done
  shot "$name"
  click "$box.button.text:OK"
  wait_until "the box closed" "is windows 0"
}

write_settings "\"FolderStart\"=\"$A\""
start_display
start_program
# The window settles once the first picture is in the preview; a selection made before that may
# be replaced by the start-up's own.
wait_until "the folder of eight pictures, the first in the preview" "is folder '$A' && is grid.count 8 &&
  is preview.bitmap 160x120"
check "Move and Copy on" "is action.ItemMove.enabled 1 && is action.ItemCopy.enabled 1 &&
  is action.TBMove.enabled 1 && is action.TBCopy.enabled 1"

# --- a copy to a folder typed in ---------------------------------------------------------------------

step copy-typed
select_files p1.png p2.png
destination ItemCopy "Copy files"
check "the question" "ctl_is Label1 value 'Where would you like to copy these 2 files ?'"
check "the Folders tab first, on the home folder while there is no history" "ctl_is PageControl1 value 0 &&
  ctl_is LabeledEdit1 value '$WORK/home/'"
check "the history empty" "ctl_is ListBoxHistory value ''"
type_into LabeledEdit1 "$D1/"
shot copy-dialog
ok_and_wait
same "$D1/p1.png" "$WORK/orig/p1.png"
same "$D1/p2.png" "$WORK/orig/p2.png"
same "$A/p1.png" "$WORK/orig/p1.png"
check "a copy leaves the grid as it was" "is grid.count 8"
[ "$(cat "$HISTORY")" = "$D1/" ] || fail "history: $(cat "$HISTORY")"

# --- a move to the same folder, picked from the history ---------------------------------------------

step move-from-history
select_files p1.png p8.png
destination ItemMove "Move files"
check "the question" "ctl_is Label1 value 'Where would you like to move these 2 files ?'"
check "it opens on the newest destination" "ctl_is LabeledEdit1 value '$D1/' && ctl_is DirectoryTreeView1 visible 1"
# To the History tab as a keyboard user goes: into the folder list, then Ctrl+Tab.
press DirectoryTreeView1
wait_until "the folder list has the keyboard" "is focus DirectoryTreeView1"
key ctrl+Tab
wait_until "the History tab" "ctl_is PageControl1 value 1 && ctl_is ListBoxHistory visible 1"
type_into LabeledEdit1 "/somewhere/else/"
IFS=, read -r lx ly lw lh <<<"$(ctl ListBoxHistory rect)"
xdotool mousemove $((lx + 30)) $((ly + 10)) click 1 || fail "xdotool click failed"
wait_until "the entry copied into the field" "ctl_is LabeledEdit1 value '$D1/' && ctl_is ListBoxHistory value 0"
shot move-dialog-history
press BtnOk
# p1.png was copied there before: replaced by itself from the source folder.
replace_question p1.png
press BitBtn2
wait_until "every window closed" "is windows 0"
wait_until "the grid read again without the moved pictures" "is grid.count 6"
check "they left the grid" "! grep -q '^grid.file.[0-9]*=p1.png$' '$SNAP' && ! grep -q '^grid.file.[0-9]*=p8.png$' '$SNAP'"
same "$D1/p1.png" "$WORK/orig/p1.png"
same "$D1/p8.png" "$WORK/orig/p8.png"
gone "$A/p1.png"
gone "$A/p8.png"
[ "$(cat "$HISTORY")" = "$D1/" ] || fail "an entry from the history stays one entry: $(cat "$HISTORY")"

# --- clashes: OK, Skip, Rename to, All --------------------------------------------------------------

step copy-clashes
select_files p2.png p3.png p4.png p5.png p6.png p7.png
destination ItemCopy "Copy files"
type_into LabeledEdit1 "$D2"
press BtnOk
replace_question p3.png
check "the folder lines: the file there left, the incoming one right" '[[ "$(ctl PathNew)" == */backup/ ]] &&
  [[ "$(ctl PathOld)" == */pictures/ ]]'
size_there=$(ctl SizeNew)
size_incoming=$(ctl SizeOld)
[[ "$size_there" == "64x48, "* ]] || fail "SizeNew: $size_there"
[[ "$size_incoming" == "200x100, "* ]] || fail "SizeOld: $size_incoming"
check "the name both sides and in the field" "ctl_is FileNameNew value p3.png && ctl_is Edit1 value p3.png"
check "OK is the default" "ctl_is BitBtn2 value OK"
wait_until "the progress behind it: six files are long work" "[ -n \"\$(window_with title 'Copying files')\" ]"
shot replace-dialog
# The display has no window manager: the question is put aside by hand to show the progress.
xdotool search --onlyvisible --name '^Confirm File Replace$' windowmove 960 420 || fail "xdotool windowmove failed"
wait_until "the question moved aside" '[[ "$(ctl BitBtn2 rect)" == 1*,* ]]'
shot progress-behind-question
press BitBtn2 # OK: p3 replaced
replace_question p4.png
press BitBtn4 # Skip
replace_question p5.png
type_into Edit1 "p5-new.png"
press BitBtn1 # Rename to
replace_question p6.png
shot replace-before-all
press BitBtn3 # All: p6 and p7 replaced
wait_until "every window closed" "is windows 0"
same "$D2/p2.png" "$WORK/orig/p2.png"
same "$D2/p3.png" "$WORK/orig/p3.png"
same "$D2/p4.png" "$WORK/backup.before/p4.png"
same "$D2/p5.png" "$WORK/backup.before/p5.png"
same "$D2/p5-new.png" "$WORK/orig/p5.png"
same "$D2/p6.png" "$WORK/orig/p6.png"
same "$D2/p7.png" "$WORK/orig/p7.png"
[ "$(ls -A "$D2" | wc -l)" = 7 ] || fail "left in $D2: $(ls -A "$D2")"
for n in p2 p3 p4 p5 p6 p7; do same "$A/$n.png" "$WORK/orig/$n.png"; done
printf -v want '%s\n%s' "$D2" "$D1/"
[ "$(cat "$HISTORY")" = "$want" ] || fail "history: $(cat "$HISTORY")"

# --- Cancel at the first clash ------------------------------------------------------------------------

step copy-cancel
cp -r "$D2" "$WORK/backup.mid"
select_files p2.png p4.png
destination ItemCopy "Copy files"
type_into LabeledEdit1 "$D2/"
press BtnOk
replace_question p2.png
press BitBtn5
wait_until "every window closed" "is windows 0"
diff -r "$D2" "$WORK/backup.mid" >/dev/null || fail "a cancelled copy changed $D2"

exit_program

# --- faults: a full disk on another file system ------------------------------------------------------

# failed_move FOLDER ERRNO SHOT REASON: the program started with writes under FOLDER failing with
# ERRNO; p2 and p3 moved there fail with REASON, stay where they were, and leave nothing behind.
failed_move() {
  local folder=$1 error=$2 name=$3 reason=$4
  start_program env LD_PRELOAD="$FAILWRITE" PICTARO_FAILWRITE_DIR="$folder" PICTARO_FAILWRITE_ERRNO="$error"
  wait_until "the folder, the first picture in the preview" "is folder '$A' && is grid.count 6 &&
    is preview.bitmap 120x160"
  select_files p2.png p3.png
  destination ItemMove "Move files"
  check "two files to move" "ctl_is Label1 value 'Where would you like to move these 2 files ?'"
  type_into LabeledEdit1 "$folder/"
  press BtnOk
  message_box "$name" "Some files could not be moved." 'Moved: none' "p2.png: $reason" "p3.png: $reason"
  same "$A/p2.png" "$WORK/orig/p2.png"
  same "$A/p3.png" "$WORK/orig/p3.png"
  [ -z "$(ls -A "$folder")" ] || fail "left in $folder: $(ls -A "$folder")"
  wait_until "the grid read again, the pictures still there" "is grid.count 6"
}

step full-disk-across-filesystems
SHM=$(mktemp -d /dev/shm/pictaro-e2e.XXXXXX 2>/dev/null || true)
if [ -n "$SHM" ] && [ "$(stat -c %d "$SHM")" != "$(stat -c %d "$A")" ]; then
  failed_move "$SHM" ENOSPC full-disk-message "No space left on device"
  exit_program
else
  echo "note: /dev/shm is missing or on the same file system as $WORK; the full-disk move is left out"
fi

# --- faults: a read-only folder, and a picture deleted while the dialog was open ----------------------

step read-only-target
failed_move "$RO" EROFS read-only-message "Read-only file system"

step source-deleted
select_files p6.png p7.png
destination ItemMove "Move files"
type_into LabeledEdit1 "$D1"
rm "$A/p6.png" # gone between selecting and OK
press BtnOk
message_box source-deleted-message "Some files could not be moved." 'Moved: p7.png' 'p6.png: No such file or directory'
same "$D1/p7.png" "$WORK/orig/p7.png"
gone "$D1/p6.png"
wait_until "the grid read again" "is grid.count 4"

exit_program
echo "PASS"
