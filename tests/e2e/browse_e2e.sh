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
# The conditions of wait_until and check are single-quoted shell text run through eval.
# shellcheck disable=SC2016,SC2034,SC2317
set -u

EXE=${1:?usage: browse_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: browse_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: browse_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30} # seconds for each wait; generous for a busy machine

for tool in Xvfb xdotool import convert identify; do
  command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool is not installed"; exit 77; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pictaro-e2e.XXXXXX")
XVFB_PID=""
APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
trap 'exit 2' INT TERM HUP

mkdir -p "$OUT"
rm -f "$OUT"/*.png "$OUT"/*.txt
PROBE=$WORK/probe.txt
SNAP=$WORK/snap.txt
STEP=start
SHOT=0

# --- reporting ---------------------------------------------------------------------------------

# shot NAME: a screenshot of the whole screen, with the pointer parked in a corner so that no
# hover highlight or hint hides what the step left behind.
shot() {
  if [ -n "$APP_PID" ]; then
    xdotool mousemove 1595 995 || fail "xdotool mousemove failed"
    wait_until "no hint over the status bar" "is status.message ''"
  fi
  SHOT=$((SHOT + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$OUT" "$SHOT" "$1")
  import -display "$DISPLAY" -window root "$file" 2>/dev/null || echo "note: no screenshot $file"
  [ -s "$SNAP" ] && cp "$SNAP" "${file%.png}-probe.txt" # what the program said of the same moment
}

fail() {
  echo "FAIL [$STEP]: $*"
  if [ -n "$XVFB_PID" ]; then
    import -display "$DISPLAY" -window root "$OUT/FAIL-$STEP.png" 2>/dev/null
  fi
  [ -f "$SNAP" ] && cp "$SNAP" "$OUT/FAIL-$STEP-probe.txt" && echo "--- probe:" && grep -v '^action\.\|^menu\.\|^folder\.row\.' "$SNAP"
  [ -f "$WORK/stderr" ] && echo "--- program's stderr:" && tail -n 40 "$WORK/stderr"
  exit 1
}

step() {
  STEP=$1
  echo "== $STEP (${SECONDS}s)"
}

# --- the probe ---------------------------------------------------------------------------------

# One consistent snapshot of the probe file (the program replaces it whole).
snap() { cp "$PROBE" "$SNAP" 2>/dev/null || : >"$SNAP"; }
val() { awk -v k="$1=" 'index($0, k) == 1 { print substr($0, length(k) + 1); exit }' "$SNAP"; }
has() { awk -v k="$1=" 'index($0, k) == 1 { found = 1; exit } END { exit !found }' "$SNAP"; }
is() { [ "$(val "$1")" = "$2" ]; }

alive() {
  kill -0 "$APP_PID" 2>/dev/null && return 0
  wait "$APP_PID"
  local rc=$?
  APP_PID=""
  fail "the program ended (exit code $rc)"
}

# wait_until DESCRIPTION CONDITION: polls the probe until the shell CONDITION holds.
wait_until() {
  local what=$1 condition=$2
  local start=$SECONDS deadline=$((SECONDS + TIMEOUT))
  while :; do
    alive
    snap
    if eval "$condition"; then
      [ $((SECONDS - start)) -ge 3 ] && echo "   (waited $((SECONDS - start))s for: $what)"
      return 0
    fi
    [ "$SECONDS" -ge "$deadline" ] && fail "timed out after ${TIMEOUT}s waiting for: $what"
    sleep 0.05
  done
}

# check DESCRIPTION CONDITION: the condition must hold for the snapshot just taken.
check() { eval "$2" || fail "$1 (condition: $2)"; }

# --- input -------------------------------------------------------------------------------------

centre() { # "x,y,w,h" -> "cx cy"
  local IFS=,
  # shellcheck disable=SC2086  # split at the commas
  set -- $1
  echo "$(($1 + $3 / 2)) $(($2 + $4 / 2))"
}

# click KEY [MODIFIER]: a left click at the centre of the rectangle the probe gives for KEY.
click() {
  local rect
  rect=$(val "$1")
  rect=${rect%% *} # a folder row's rectangle is followed by its path
  [ -n "$rect" ] || fail "nothing to click: the probe has no $1"
  # shellcheck disable=SC2046
  xdotool mousemove $(centre "$rect") || fail "xdotool mousemove failed"
  if [ $# -ge 2 ]; then
    xdotool keydown "$2" click 1 keyup "$2" || fail "xdotool click failed"
  else
    xdotool click 1 || fail "xdotool click failed"
  fi
}

# menu KEY...: opens the menu-bar menu, then each submenu, then clicks the item; every key must
# appear in the probe before it is clicked, and the menus must be closed afterwards.
menu() {
  wait_until "$1 on screen" "has '$1'"
  click "$1"
  shift
  while [ $# -gt 0 ]; do
    wait_until "menu item $1 open" "has '$1'"
    click "$1"
    shift
  done
  wait_until "menus closed" "is popups 0"
}

key() { xdotool key --clearmodifiers "$@" || fail "xdotool key $* failed"; }

# focus TITLE PROBE-KEY: gives the keyboard to the window of that title, as a window manager would
# on a click (the display runs none), and waits until the program sees it active.
focus() {
  local id
  id=$(xdotool search --onlyvisible --name "^$1\$" | head -n1)
  [ -n "$id" ] || fail "no window titled $1"
  xdotool windowfocus --sync "$id" || fail "xdotool windowfocus failed"
  wait_until "$1 active" "is $2 1"
}

# --- named controls ------------------------------------------------------------------------------

# control_key NAME: the probe's key of the named control: "window.<k>.control.NAME" in the one
# other window that has such a control, else "control.NAME" in the main window; "ambiguous" when
# several other windows have one, empty when none has.
control_key() {
  awk -v name="$1" '
    { key = substr($0, 1, index($0, "=") - 1) }
    key == "control." name ".kind" { main = "control." name }
    key ~ /^window\.[0-9]+\.control\./ {
      dot = index(substr(key, 8), ".")
      if (substr(key, 8 + dot) == "control." name ".kind") { n++; found = substr(key, 1, 7 + dot) "control." name }
    }
    END { if (n > 1) print "ambiguous"; else if (n == 1) print found; else print main }' "$SNAP"
}
# ctl NAME [FIELD]: a field of the named control (kind, rect, visible, enabled, value, ...), its
# value when no field is given.
ctl() {
  local k
  k=$(control_key "$1")
  case $k in "" | ambiguous) return 1 ;; esac
  val "$k.${2:-value}"
}
ctl_is() { [ "$(ctl "$1" "$2")" = "$3" ]; } # ctl_is NAME FIELD VALUE
# inside NAME KEY: the named control's rectangle lies within the rectangle the probe gives for KEY.
inside() {
  awk -v r="$(ctl "$1" rect)" -v w="$(val "$2")" 'BEGIN {
    if (split(r, a, ",") != 4 || split(w, b, ",") != 4) exit 1
    exit !(a[3] > 0 && a[4] > 0 && a[1] >= b[1] && a[2] >= b[2] && a[1] + a[3] <= b[1] + b[3] && a[2] + a[4] <= b[2] + b[4])
  }'
}
# press NAME: a left click at the centre of the named control, once it is shown and enabled.
press() {
  wait_until "$1 shown and enabled" "ctl_is '$1' visible 1 && ctl_is '$1' enabled 1"
  local k
  k=$(control_key "$1")
  [ "$k" != ambiguous ] || fail "more than one window has a control $1"
  click "$k.rect"
}
# type_into NAME TEXT: replaces the text of the named edit (or editable combo box) by TEXT, typed
# key by key into the control after a click on it; its window must have the keyboard.
type_into() {
  press "$1"
  wait_until "$1 has the keyboard" "is focus '$1'"
  key ctrl+a BackSpace
  xdotool type --delay 20 "$2" || fail "xdotool type failed"
  wait_until "$2 typed into $1" "ctl_is '$1' value '$2'"
}

# --- the pictures --------------------------------------------------------------------------------

ROOT=$WORK/pictures
mkdir -p "$ROOT/a" "$ROOT/b/nested" "$ROOT/empty" "$WORK/config/Veltrin/Pictaro" "$WORK/cache" "$WORK/home" \
  "$WORK/runtime"
chmod 700 "$WORK/runtime"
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

cat >"$WORK/config/Veltrin/Pictaro/user.reg" <<EOF
Windows Registry Editor Version 5.00

[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Options]
"FolderStart"="$A"
EOF

step display
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
XVFB_PID=$!
deadline=$((SECONDS + TIMEOUT))
until [ -s "$WORK/display" ]; do
  kill -0 "$XVFB_PID" 2>/dev/null || { cat "$WORK/xvfb.log"; echo "SKIP: Xvfb does not start"; exit 77; }
  [ "$SECONDS" -ge "$deadline" ] && fail "Xvfb did not report its display"
  sleep 0.05
done
DISPLAY=":$(head -n1 "$WORK/display")"
export DISPLAY
xdotool getdisplaygeometry >/dev/null || fail "no display at $DISPLAY"

# --- start ---------------------------------------------------------------------------------------

step start
(
  export XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache XDG_DATA_HOME=$WORK/home/.local/share
  export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/runtime QT_QPA_PLATFORM=xcb PICTARO_TEST_PROBE=$PROBE
  export LC_ALL=C.UTF-8
  unset XDG_CONFIG_DIRS SESSION_MANAGER
  exec "$EXE" >"$WORK/stdout" 2>"$WORK/stderr"
) &
APP_PID=$!
wait_until "the main window" "is visible 1 && has status.0"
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

row_of() { # the probe key of the folder list's row for a folder
  grep -E "^folder\.row\.[0-9]+=[-0-9]+,[-0-9]+,[0-9]+,[0-9]+ $1\$" "$SNAP" | head -n1 | cut -d= -f1
}
# Rows move while the folder list reads the folders around the current one: click a row once
# it has stayed in place for a moment.
click_folder() {
  local row last="" same=0 deadline=$((SECONDS + TIMEOUT))
  while [ "$same" -lt 10 ]; do
    [ "$SECONDS" -ge "$deadline" ] && fail "the folder list's row for $1 does not settle"
    alive
    snap
    row=$(row_of "$1")
    if [ -n "$row" ] && [ "$row=$(val "$row")" = "$last" ]; then same=$((same + 1)); else same=0; fi
    [ -n "$row" ] && last="$row=$(val "$row")"
    sleep 0.05
  done
  click "$row"
}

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

step exit
click toolbar.ItemExit
deadline=$((SECONDS + TIMEOUT))
while kill -0 "$APP_PID" 2>/dev/null; do
  [ "$SECONDS" -ge "$deadline" ] && fail "the program did not end after Exit"
  sleep 0.05
done
wait "$APP_PID"
rc=$?
APP_PID=""
[ "$rc" -eq 0 ] || fail "exit code $rc"
grep -q '^"ThumbSize"=dword:00000002' "$WORK/config/Veltrin/Pictaro/user.reg" ||
  fail "settings not saved at exit: $(cat "$WORK/config/Veltrin/Pictaro/user.reg")"
if grep -E 'QWidget|QObject::|QPainter|ASSERT|AddressSanitizer|LeakSanitizer|runtime error:' "$WORK/stderr"; then
  fail "complaints on stderr"
fi
cp "$WORK/stderr" "$OUT/stderr.txt"
echo "PASS: screenshots in $OUT"
exit 0
