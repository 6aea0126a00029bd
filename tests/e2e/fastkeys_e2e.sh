#!/bin/bash
# The fast-edit keys on the real program, as a person uses them: select three pictures, raise
# the brightness with Shift+keypad plus, show the crop frame with Alt+C, move it with Alt+Left,
# and write it all with Enter; the files must then hold what pictaro-cli makes of the same steps.
# Then Esc throws pending changes away, and a batch of more than three files shows its progress.
#
# usage: fastkeys_e2e.sh PICTARO VERSION OUTDIR   (PICTARO_CLI in the environment: pictaro-cli)
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: fastkeys_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: fastkeys_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: fastkeys_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}
CLI=${PICTARO_CLI:?PICTARO_CLI must name pictaro-cli}

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

step pictures
P=$WORK/pictures
KEEP=$WORK/originals
mkdir -p "$P" "$KEEP"
picture() { convert -size "$2" "$3" -depth 8 -quality 92 "$1" 2>/dev/null || fail "convert could not make $1"; }
picture "$P/a.jpg" 800x600 plasma:fractal
picture "$P/b.jpg" 800x600 gradient:skyblue-navy
picture "$P/c.jpg" 640x480 gradient:gold-sienna # smaller: the frame is moved inside it
picture "$P/d.jpg" 800x600 gradient:pink-purple
picture "$P/e.jpg" 800x600 plasma:green-darkgreen
picture "$P/f.jpg" 800x600 gradient:white-steelblue
# Three large photos, so that the batch of every file lasts long enough to be seen.
for f in g h i; do picture "$P/$f.jpg" 4000x3000 gradient:orange-navy; done
cp "$P"/*.jpg "$KEEP/"
dims() { identify -format '%wx%h' "$1[0]"; }

write_settings "\"FolderStart\"=\"$P\"" '"CropWidth"=dword:00000190' '"CropHeight"=dword:0000012c' \
  '"CropStep"=dword:0000000a' '"Incr"=dword:00000005'
start_display
start_program
wait_until "the pictures listed" "is grid.count 9 && is preview.bitmap 800x600"

# --- three files: brightness, frame, move, Enter ----------------------------------------------------

step select-three
click grid.item.0
wait_until "first selected" "is grid.index 0 && is grid.selected 1"
click grid.item.2 shift
wait_until "three selected" "is grid.selected 3"
focus "Pictaro $VERSION" active

step brightness
key shift+KP_Add shift+KP_Add shift+KP_Add shift+KP_Add
wait_until "brightness 20 pending" "is fastedit.brightness 20 && is fastedit.pending 1 && is fastedit.canUndo 1"
key KP_Add # without Shift: not a fast-edit key
snap
check "a keypad plus alone changes nothing" "is fastedit.brightness 20"

step crop-frame
key alt+c
# The preview shows c.jpg, the thumbnail clicked last: 400 x 300 centred on its 640 x 480.
check "c.jpg in the preview" "is preview.bitmap 640x480"
wait_until "the frame shown" "is preview.selection 120,90,519,389"
key alt+Left alt+Left alt+Up
wait_until "the frame moved" "is preview.selection 100,80,499,379"
check "the grid kept its picture" "is grid.index $(val grid.index) && is grid.selected 3"
shot frame-and-brightness

step enter
key Return
wait_until "the amounts written and reset" "is fastedit.pending 0 && is fastedit.brightness 0 && is fastedit.canUndo 0 && is preview.selection ''"
for f in a b c; do
  wait_until "$f.jpg cropped" "[ \"\$(dims $P/$f.jpg)\" = 400x300 ]"
done
check "d.jpg untouched" "cmp -s $P/d.jpg $KEEP/d.jpg"
shot after-enter

# The same steps by pictaro-cli on the originals: brighten inside the frame, then crop to it and
# write JPEG with the same default options: the decoded pixels must be the same, every one.
step compare
R=rect:100,80,500,380
for f in a b c; do
  "$CLI" "$KEEP/$f.jpg" "$WORK/$f-bright.png" --select "$R" AdjustBrightnessContrastSaturation 20 0 0 >/dev/null ||
    fail "pictaro-cli could not brighten $f.jpg"
  "$CLI" "$WORK/$f-bright.png" "$WORK/$f-want.jpg" --select "$R" CropSel >/dev/null || fail "pictaro-cli could not crop $f.jpg"
  differing=$(compare -metric AE "$P/$f.jpg" "$WORK/$f-want.jpg" null: 2>&1)
  echo "   $f.jpg: $differing pixels differ from what pictaro-cli makes"
  check "$f.jpg holds the brightened crop" "[ '$differing' = 0 ]"
done

# --- Esc ---------------------------------------------------------------------------------------------

step esc
click grid.item.3
wait_until "d.jpg alone selected" "is grid.index 3 && is grid.selected 1 && is preview.bitmap 800x600"
focus "Pictaro $VERSION" active
key ctrl+KP_Add ctrl+KP_Add shift+KP_Subtract
wait_until "contrast and brightness pending" "is fastedit.contrast 10 && is fastedit.brightness -2 && is fastedit.pending 1"
key alt+c
wait_until "a frame on d.jpg" "is preview.selection 200,150,599,449"
key Escape
wait_until "everything thrown away" "is fastedit.pending 0 && is fastedit.contrast 0 && is fastedit.canUndo 0 && is preview.selection ''"
check "d.jpg untouched" "cmp -s $P/d.jpg $KEEP/d.jpg"
click menubar.TBEdit
wait_until "Edit menu open" "is popups 1"
check "Undo Changes disabled" "is action.TBUndo.enabled 0"
shot edit-menu-after-esc
key Escape
wait_until "menus closed" "is popups 0"
shot after-esc

# --- more than three files: the progress dialog ------------------------------------------------

step progress
focus "Pictaro $VERSION" active
key ctrl+a
wait_until "all nine selected" "is grid.selected 9"
key shift+KP_Add
wait_until "brightness 5 pending" "is fastedit.brightness 5"
key Return
# The three large photos keep the batch going for a good many of the probe's 50 ms snapshots.
seen=0
deadline=$((SECONDS + TIMEOUT))
while [ "$SECONDS" -lt "$deadline" ]; do
  snap
  if ctl_is ProgressBar1 visible 1; then
    [ $seen -eq 0 ] && shot progress-dialog
    seen=1
  fi
  is fastedit.pending 0 && break
  sleep 0.02
done
wait_until "all nine written" "is fastedit.pending 0 && is windows 0"
for f in a b c d e f g h i; do cmp -s "$P/$f.jpg" "$KEEP/$f.jpg" && fail "$f.jpg was not written"; done
check "the progress dialog was shown while the batch ran" "[ $seen = 1 ]"
shot after-batch

exit_program
echo "PASS"
