#!/bin/bash
# The preview dialog's page "FFT", driven as a person would on a photo-like picture spoilt by
# regular stripes: "FFT ..." opened from Edit -> Color Adjust, a rectangle dragged over the
# stripes' bright spot in the spectrum, Clear, Preview, the result pane seen to change, OK,
# File -> Save, and the saved file compared with what pictaro-cli's FFT makes of the rectangles
# the page reports. Then the page through "All ...", a rectangle cleared and Cancel: the file stays
# as it was. Every dialog leaves a screenshot in OUTDIR.
#
# usage: fft_e2e.sh PICTARO VERSION OUTDIR   (PICTARO_CLI in the environment names pictaro-cli)
# Exits 77 (skipped) when the virtual display or the input tools are missing.
#
# shellcheck disable=SC2016,SC2034
set -u

EXE=${1:?usage: fft_e2e.sh PICTARO VERSION OUTDIR}
VERSION=${2:?usage: fft_e2e.sh PICTARO VERSION OUTDIR}
OUT=${3:?usage: fft_e2e.sh PICTARO VERSION OUTDIR}
TIMEOUT=${PICTARO_E2E_TIMEOUT:-30}
CLI=${PICTARO_CLI:-$(dirname "$EXE")/../cli/pictaro-cli}
[ -x "$CLI" ] || { echo "SKIP: no pictaro-cli at $CLI"; exit 77; }

# shellcheck source=tests/e2e/e2e_lib.sh
source "$(dirname "$0")/e2e_lib.sh"

# --- the pictures ------------------------------------------------------------------------------

step pictures
DIR=$WORK/pictures
mkdir -p "$DIR"
# Smooth shapes with film grain, as a photo has, then vertical stripes of 16 pixels: 50 periods
# across the 800 pixels, a bright spot 50 columns right (and left) of the spectrum's centre.
W=800 H=600 CYCLES=50
PICTURE_SIZE=${W}x${H}
convert -seed 11 -size 200x150 plasma:fractal -blur 0x2 -resize ${W}x${H}! \
  \( -size ${W}x${H} xc:gray50 -attenuate 0.4 +noise Gaussian -colorspace Gray \) -compose Overlay -composite \
  \( -size ${W}x1 xc:gray50 -fx "0.5 + 0.08 * sin(2 * pi * i / 16)" -scale ${W}x${H}! \) \
  -compose Mathematics -define compose:args=0,1,1,-0.5 -composite \
  -depth 8 -type TrueColor "$WORK/original.png" 2>/dev/null || fail "convert failed"
cp "$WORK/original.png" "$DIR/cancel.png"
cp "$WORK/original.png" "$DIR/fft.png"

# brightness X Y FILE: the gray level of one pixel of a spectrum picture.
brightness() { convert "$3" -format "%[fx:int(255 * p{$1,$2}.g + 0.5)]" info:; }
PX=$((W / 2 + CYCLES)) PY=$((H / 2))
"$CLI" "$WORK/original.png" "$WORK/spectrum-before.png" FFTSpectrum 1 - || fail "pictaro-cli FFTSpectrum failed"
PEAK=$(brightness $PX $PY "$WORK/spectrum-before.png")
AROUND=$(brightness $PX $((PY + 20)) "$WORK/spectrum-before.png")
check "the stripes are a bright spot in the spectrum ($PEAK against $AROUND)" "[ $PEAK -gt $((AROUND + 40)) ]"

write_settings "\"FolderStart\"=\"$DIR\""
start_display
start_program
wait_until "the folder" "is grid.count 2 && is grid.file.0 cancel.png"

# spectrum_shown: the page's spectrum is worked out and on screen.
spectrum_shown() {
  wait_until "the spectrum" "ctl_is SpectrumFFT visible 1 && ctl_is LabelFFTWorking visible 0"
}

# clear_stripes: a drag over the stripes' spot on the spectrum, then Clear; RECTS gets what the
# page reports, which must hold the spot.
clear_stripes() {
  spectrum_shown
  check "nothing cleared or marked yet" "ctl_is SpectrumFFT value - && ctl_is BtnFFTClear enabled 0"
  # Where the spectrum's picture lies: fitted into the view and centred.
  local at
  at=$(awk -v r="$(ctl SpectrumFFT rect)" -v w=$W -v h=$H -v px=$PX -v py=$PY 'BEGIN {
    split(r, a, ","); s = a[3] / w; if (a[4] / h < s) s = a[4] / h
    x = a[1] + (a[3] - w * s) / 2 + (px + 0.5) * s; y = a[2] + (a[4] - h * s) / 2 + (py + 0.5) * s
    printf "%d %d %d %d %d %d", x - 6, y - 6, x, y, x + 6, y + 6 }')
  # shellcheck disable=SC2086  # six numbers
  set -- $at
  xdotool mousemove "$1" "$2" mousedown 1 mousemove "$3" "$4" mousemove "$5" "$6" mouseup 1 ||
    fail "xdotool drag failed"
  wait_until "a rectangle marked" "ctl_is BtnFFTClear enabled 1"
  shot "$NAME-marked"
  press BtnFFTClear
  wait_until "the rectangle cleared" "! ctl_is SpectrumFFT value - && ctl_is BtnFFTClear enabled 0"
  RECTS=$(ctl SpectrumFFT)
  check "one rectangle over the spot, in the full picture's spectrum ($RECTS)" "awk -v r='$RECTS' -v px=$PX -v py=$PY 'BEGIN {
    exit !(split(r, a, \",\") == 4 && a[1] <= px && px < a[3] && a[2] <= py && py < a[4] && a[3] - a[1] < 100) }'"
  spectrum_shown
}

# --- FFT ... from Edit -> Color Adjust, OK and Save ----------------------------------------------

step fft
NAME=fft
select_picture 1 fft.png
menu menubar.TBEdit "popup.text:Color Adjust" popup.TBFFT
dialog_titled Previews
check "the page" "ctl_is PageControl1 title FFT"
check "its controls" "ctl_is CheckBoxFFTGray value 1 && ctl_is BtnFFTClear value Clear && ctl_is BtnFFTReset value Reset &&
  ctl_is SpectrumFFT kind widget && ctl_is LabelFFTWorking value 'Computing the spectrum ...'"
spectrum_shown
check "every control inside the dialog" "inside SpectrumFFT window.0.geometry && inside BtnFFTReset window.0.geometry &&
  inside LabelFFTHint window.0.geometry && inside BitBtnOk window.0.geometry && inside ImageViewResult window.0.geometry"
shot fft-opened
SOURCE=$(ctl ImageViewSource)
RESULT=$(ctl ImageViewResult)
check "source and result alike at the start" "[ '$SOURCE' = '$RESULT' ]"
clear_stripes
shot fft-cleared
press BtnPreview
wait_until "the result pane changed" "! ctl_is ImageViewResult value '$RESULT' && [ -n \"\$(ctl ImageViewResult)\" ]"
check "the source pane stayed" "ctl_is ImageViewSource value '$SOURCE'"
shot fft-preview

press BitBtnOk
closed Previews
wait_until "the preview changed" "! is control.ImageView1.value '$PREVIEW'"
menu menubar.TBFile popup.TBSave
"$CLI" "$WORK/original.png" "$WORK/expected.png" FFT 1 "$RECTS" || fail "pictaro-cli FFT 1 $RECTS failed"
wait_until "fft.png written" "! cmp -s '$DIR/fft.png' '$WORK/original.png'"
cmp "$DIR/fft.png" "$WORK/expected.png" || fail "fft.png is not what pictaro-cli makes of FFT 1 $RECTS"
"$CLI" "$DIR/fft.png" "$WORK/spectrum-after.png" FFTSpectrum 1 - || fail "pictaro-cli FFTSpectrum failed"
AFTER=$(brightness $PX $PY "$WORK/spectrum-after.png")
check "the stripes' spot is gone from the saved picture ($PEAK before, $AFTER after)" "[ $AFTER -lt $((PEAK / 2)) ]"
shot fft-saved

# --- through "All ...": a rectangle cleared, then Cancel -----------------------------------------

step cancel
NAME=cancel
select_picture 0 cancel.png
menu menubar.TBEdit "popup.text:Color Adjust" popup.TBAllColorAdjust
dialog_titled Previews
# Ctrl+Tab from a control of the first page walks the tabs, up to FFT.
press EditContrast
wait_until "the first page has the keyboard" "is focus EditContrast"
for _ in $(seq 14); do
  snap
  ctl_is PageControl1 title FFT && break
  key ctrl+Tab
  sleep 0.2
done
wait_until "the FFT page" "ctl_is PageControl1 title FFT && ctl_is SpectrumFFT visible 1"
clear_stripes
press BtnFFTReset
wait_until "Reset empties the list" "ctl_is SpectrumFFT value - && ctl_is BtnFFTReset enabled 0"
clear_stripes
shot cancel-cleared
press BitBtnCancel
closed Previews
snap
check "the preview as it was" "is control.ImageView1.value '$PREVIEW'"
cmp -s "$DIR/cancel.png" "$WORK/original.png" || fail "Cancel changed the file"

exit_program
echo "PASS"
