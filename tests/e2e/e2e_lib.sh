#!/bin/bash
# What every end-to-end script shares: a virtual display, the real program started on it with
# private settings and caches, its test hook (PICTARO_TEST_PROBE) read back as a snapshot, input
# by xdotool at the rectangles the hook reports, controls of any window found by name, and a
# screenshot per step in OUTDIR with what the hook said at that moment beside it.
#
# A script sets EXE, OUT and TIMEOUT, then sources this file; it makes WORK, the cleanup trap and
# the helpers below. Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# The conditions of wait_until and check are single-quoted shell text run through eval.
# shellcheck disable=SC2016,SC2034,SC2317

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
# window_with KEY VALUE: the probe's prefix ("window.<k>") of the other window whose KEY is VALUE.
window_with() {
  awk -v suffix=".$1=$2" '/^window\.[0-9]+\./ {
    eq = index($0, "="); key = substr($0, 1, eq - 1); dot = index(substr(key, 8), ".")
    if (substr(key, 8 + dot - 1) "=" substr($0, eq + 1) == suffix) { print substr(key, 1, 7 + dot - 1); exit }
  }' "$SNAP"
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


# --- display and program ------------------------------------------------------------------------

# start_display: a private X display of 1600 x 1000 for the rest of the script (DISPLAY exported).
start_display() {
  step display
  Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$WORK/display" 2>"$WORK/xvfb.log" &
  XVFB_PID=$!
  local deadline=$((SECONDS + TIMEOUT))
  until [ -s "$WORK/display" ]; do
    kill -0 "$XVFB_PID" 2>/dev/null || { cat "$WORK/xvfb.log"; echo "SKIP: Xvfb does not start"; exit 77; }
    [ "$SECONDS" -ge "$deadline" ] && fail "Xvfb did not report its display"
    sleep 0.05
  done
  DISPLAY=":$(head -n1 "$WORK/display")"
  export DISPLAY
  xdotool getdisplaygeometry >/dev/null || fail "no display at $DISPLAY"
}

# write_settings LINE...: the user's settings file, with these lines in its "Options" section
# ('"FolderStart"="/some/folder"', '"CropStep"=dword:0000000a', ...).
write_settings() {
  mkdir -p "$WORK/config/Veltrin/Pictaro"
  {
    printf 'Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\Software\\Veltrin\\Pictaro\\Options]\n'
    printf '%s\n' "$@"
  } >"$WORK/config/Veltrin/Pictaro/user.reg"
}

# start_program [COMMAND...]: starts the program with private settings, caches and home; with a
# command, the program runs under it (for example "env LD_PRELOAD=..."). Waits for the window.
start_program() {
  step start
  mkdir -p "$WORK/config/Veltrin/Pictaro" "$WORK/cache" "$WORK/home" "$WORK/runtime"
  chmod 700 "$WORK/runtime"
  (
    export XDG_CONFIG_HOME=$WORK/config XDG_CACHE_HOME=$WORK/cache XDG_DATA_HOME=$WORK/home/.local/share
    export HOME=$WORK/home XDG_RUNTIME_DIR=$WORK/runtime QT_QPA_PLATFORM=xcb PICTARO_TEST_PROBE=$PROBE
    export LC_ALL=C.UTF-8
    unset XDG_CONFIG_DIRS SESSION_MANAGER
    exec "$@" "$EXE" >"$WORK/stdout" 2>"$WORK/stderr"
  ) &
  APP_PID=$!
  wait_until "the main window" "is visible 1 && has status.0"
}

# exit_program: Exit from the toolbar; the program must end with code 0 and have said nothing
# alarming on stderr (kept as OUTDIR/stderr.txt).
exit_program() {
  step exit
  click toolbar.ItemExit
  await_exit
}

# await_exit: the program, told to end (Exit clicked, its question answered), must end as
# exit_program says.
await_exit() {
  local deadline=$((SECONDS + TIMEOUT))
  while kill -0 "$APP_PID" 2>/dev/null; do
    [ "$SECONDS" -ge "$deadline" ] && fail "the program did not end after Exit"
    sleep 0.05
  done
  wait "$APP_PID"
  local rc=$?
  APP_PID=""
  [ "$rc" -eq 0 ] || fail "exit code $rc"
  if grep -E 'QWidget|QObject::|QPainter|ASSERT|AddressSanitizer|LeakSanitizer|runtime error:' "$WORK/stderr"; then
    fail "complaints on stderr"
  fi
  cp "$WORK/stderr" "$OUT/stderr.txt"
}

# --- the folder list -----------------------------------------------------------------------------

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

# --- dialogs -------------------------------------------------------------------------------------

# dialog_titled TITLE: waits for the one dialog of that title and gives it the keyboard.
dialog_titled() {
  wait_until "the dialog $1" "is windows 1 && is window.0.title '$1'"
  focus "$1" window.0.active
}
# closed TITLE: waits until no dialog is open any more.
closed() { wait_until "$1 closed" "is windows 0"; }

# --- the preview dialog's scripts: DIR holds the pictures, each a copy of $WORK/original.png of
# PICTURE_SIZE ("1200x900" unless the script sets it), CLI names pictaro-cli -------------------------

# select_picture INDEX NAME: the picture in the preview; PREVIEW holds its probe value.
select_picture() {
  click "grid.item.$1"
  wait_until "$2 in the preview" "is preview.bitmap ${PICTURE_SIZE:-1200x900} && [[ \"\$(val status.2)\" == '$DIR/$2'* ]]"
  PREVIEW=$(val control.ImageView1.value)
}

# ok_and_save NAME CLI-ARGS...: OK, File -> Save, and NAME.png must equal pictaro-cli's result of
# CLI-ARGS on the original.
ok_and_save() {
  local name=$1
  shift
  press BitBtnOk
  closed Previews
  wait_until "the preview changed" "! is control.ImageView1.value '$PREVIEW'"
  menu menubar.TBFile popup.TBSave
  "$CLI" "$WORK/original.png" "$WORK/expected-$name.png" "$@" || fail "pictaro-cli $* failed"
  wait_until "$name.png written" "! cmp -s '$DIR/$name.png' '$WORK/original.png'"
  cmp "$DIR/$name.png" "$WORK/expected-$name.png" || fail "$name.png is not what pictaro-cli makes of $*"
}
