#!/bin/sh
# The preview dialog (Edit -> Color Adjust / Effects) on a 12-megapixel photo, every page the
# dialog builds:
#   latency   a control moved by hand (30 changes 30 ms apart, then a pause) with "Lock Preview"
#             checked: from each change to the result pane painted with a result that includes
#             it, median and worst per page; beside them the processor time one change's
#             computation takes on the reduced copy
#             (target: median <= 50 ms and worst <= 150 ms; Lens, Wave and FFT median <= 250 ms)
#   blocked   the longest the interface thread was kept from its event loop meanwhile
#             (a 1 ms timer's lateness; target <= 50 ms)
#   OK        OK's time on the whole picture beside the same operation through pictaro-cli, in the
#             same rounds (target: the dialog adds no more than 10 %), and beside the same
#             operation run without the dialog right after it in the same process
# and writes the figures into bench/README.md's section on the preview dialog.
#
# Usage: bench/run_previews_bench.sh BUILD [PHOTO]
#   BUILD         a build folder with bench_editing_previews and pictaro-cli built (nothing is
#                 built here), e.g. build
#   PHOTO         a 12-megapixel photo (default /tmp/corpus/jpeg/img_0001.jpg of the shared corpus,
#                 /work/shared/bench/make_corpus.sh; when it is missing, bench/make_photo.sh makes
#                 a photo-like 4000x3000 JPEG the same way)
#   BENCH_REPS=N  rounds of the OK comparison (default 3); medians are shown
#
# How each figure is taken:
# - Both contenders read an uncompressed BMP copy of the photo (in /dev/shm).
# - Latency and blocking: bench_editing_previews opens the real dialog (offscreen platform) on the
#   photo with every built page. On each page it moves the page's first slider (else its first
#   number field, else its first check box) and matches every result the pane shows, by its
#   pixels, to the newest change whose values make it, so that a change overtaken by a later one
#   counts until a result that includes it is painted.
# - OK: bench_editing_previews runs the preview command as the window does (TPreviewCommands over
#   a window-less preview), sets the page's control to the value in CLI_MAP below, waits for the
#   pane, presses OK and times until the command has written the result into the picture (the
#   worker, the progress box's wait, the undo entry and the write-back through the frame).
#   pictaro-cli's time is the operation's own, which it prints with PICTARO_CLI_TIMING set (the
#   frame with its undo entry and write-back, the file's reading and writing left out). Wall
#   seconds (what a person waits for) and processor seconds (every thread, user and system;
#   steadier on a busy machine) are both compared, as medians of the rounds, and the fastest
#   round of each beside them. The first round's
#   results of the dialog and of pictaro-cli are compared byte for byte, so a wrong row of CLI_MAP
#   shows.
set -eu
cd "$(dirname "$0")/.."
BUILD=${1:?usage: bench/run_previews_bench.sh BUILD [PHOTO]}
PHOTO=${2:-/tmp/corpus/jpeg/img_0001.jpg}
REPS=${BENCH_REPS:-3}
BENCH=$BUILD/bench/bench_editing_previews
CLI=$BUILD/src/cli/pictaro-cli
for exe in "$BENCH" "$CLI"; do
  [ -x "$exe" ] || { echo "missing $exe: build the targets bench_editing_previews and pictaro-cli in $BUILD" >&2; exit 1; }
done
if [ ! -f "$PHOTO" ]; then
  PHOTO=$(bench/make_photo.sh)
fi

# The one table naming pages: caption | the value OK's run sets on the page's control (the one the
# latency run moves) | the pictaro-cli operation and arguments that make the same picture of the
# page's values (Rotate: the angle in hundredths, turned as the page turns, on the preview's
# background, which is #a0a0a0 without a window). A built page without a row is timed at its start
# values and shown with "no cli mapping".
# The effect pages start from the picture's size (the light and the lens centred, the wave's length a
# twentieth of the longer side), so their rows take it from the photo.
W=$(identify -format %w "$PHOTO") H=$(identify -format %h "$PHOTO")
LONGER=$((W > H ? W : H)) SHORTER=$((W < H ? W : H))
WAVE_LENGTH=$((LONGER / 20))
CLI_MAP="Contrast|30|ContrastRGB 30
HSV|40|HSVvar 40 0 0
HSL|40|HSLvar 40 0 0
RGB|40|IntensityRGBall 40 0 0
User filter|1|ApplyFilter 1 0 0 0 1 0 0 0 0 0
Equalization|1|HistAutoEqualize
Bump map|30|BumpMapping $((W / 2)) $((H / 2)) $W $H #ffffff 30
Lens|1000|lens 1000 $((H / 2)) $((SHORTER / 2)) $((SHORTER / 2)) 2
Wave|90|wave $((WAVE_LENGTH / 5)) $WAVE_LENGTH 90 0
Morph filters|3|MorphFilter 3 0
Rotate|3000|Rotate 30 1 ierFast #a0a0a0
FFT|1|FFT 1 -
Gamma Correction|22|GammaCorrect 2.2 RGB
Sharpen|30|Sharpen 30 4"
# The pages whose latency target is a median of 250 ms, with no target for the worst.
SLOW_PAGES='Lens|Wave|FFT'

TMPROOT=/dev/shm
[ -d "$TMPROOT" ] && [ -w "$TMPROOT" ] || TMPROOT=${TMPDIR:-/tmp}
WORK=$(mktemp -d "$TMPROOT/pictaro-previews-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
export QT_QPA_PLATFORM=offscreen
mkdir "$WORK/dialog" "$WORK/cli"
"$CLI" "$PHOTO" "$WORK/photo.bmp" Copy
LOAD=$(cut -d' ' -f1-3 /proc/loadavg)

# field LINE KEY: the value of KEY=... in a tab-separated line.
field() { printf '%s\n' "$1" | awk -F'\t' -v k="$2" '{ for (i = 1; i <= NF; i++) if (index($i, k "=") == 1) print substr($i, length(k) + 2) }'; }
fastest() { sort -n | head -n1; }
median() { sort -n | awk '{ a[NR] = $1 } END { if (NR == 0) print "nan"; else printf "%.4f\n", (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
slug() { printf '%s' "$1" | tr ' ' '_'; }
mapping() { printf '%s\n' "$CLI_MAP" | awk -F'|' -v p="$1" '$1 == p { print; exit }'; }

"$BENCH" pages 2>/dev/null >"$WORK/pages"
echo "preview dialog on $PHOTO: $(tr '\n' ',' <"$WORK/pages" | sed 's/,$//; s/,/, /g'); $(nproc) cores, load $LOAD"

echo "latency: every page's control moved by hand ..."
"$BENCH" latency "$WORK/photo.bmp" 2>"$WORK/latency.err" >"$WORK/latency" || { cat "$WORK/latency.err"; exit 1; }

echo "OK beside pictaro-cli, $REPS rounds ..."
set --
while IFS= read -r page; do
  row=$(mapping "$page")
  if [ -n "$row" ]; then set -- "$@" "$page=$(printf '%s' "$row" | cut -d'|' -f2)"; else set -- "$@" "$page"; fi
done <"$WORK/pages"
r=1
while [ "$r" -le "$REPS" ]; do
  out=""
  [ "$r" -eq 1 ] && out=$WORK/dialog
  "$BENCH" ok "$WORK/photo.bmp" "$out" "$@" 2>"$WORK/ok.err" >>"$WORK/ok" || { cat "$WORK/ok.err"; exit 1; }
  while IFS= read -r page; do
    row=$(mapping "$page")
    [ -n "$row" ] || continue
    s=$(slug "$page")
    # shellcheck disable=SC2086 # the operation's arguments are words of the table
    if ! PICTARO_CLI_TIMING=1 "$CLI" "$WORK/photo.bmp" "$WORK/cli/$s.bmp" $(printf '%s' "$row" | cut -d'|' -f3) \
      </dev/null >/dev/null 2>"$WORK/cli.err"; then
      echo "pictaro-cli failed on the row of $page: $(cat "$WORK/cli.err")" >&2
      exit 1
    fi
    awk '$1 == "operation_seconds" { print $2, $4 }' "$WORK/cli.err" >>"$WORK/op_$s"
    if [ "$r" -eq 1 ]; then
      if cmp -s "$WORK/cli/$s.bmp" "$WORK/dialog/$s.bmp"; then echo same; else echo DIFFERS; fi >"$WORK/same_$s"
    fi
  done <"$WORK/pages"
  echo "   round $r done"
  r=$((r + 1))
done

# The tables, in Markdown, for the terminal and the README alike.
{
  echo "| page | control moved | median | worst | work per change | longest block | target | met |"
  echo "|---|---|---|---|---|---|---|---|"
  while IFS= read -r page; do
    line=$(awk -F'\t' -v p="page=$page" '$1 == p' "$WORK/latency")
    control=$(field "$line" control)
    if [ -z "$line" ] || [ "$control" = none ]; then
      echo "| $page | no control to move | | | | | | |"
      continue
    fi
    med=$(field "$line" median_ms)
    worst=$(field "$line" worst_ms)
    never=$(field "$line" never_shown)
    if printf '%s\n' "$page" | grep -Eqx "$SLOW_PAGES"; then
      target="median <= 250 ms"
      met=$(awk -v m="$med" -v n="$never" 'BEGIN { print (m <= 250 && n == 0) ? "yes" : "no" }')
    else
      target="median <= 50 ms, worst <= 150 ms"
      met=$(awk -v m="$med" -v w="$worst" -v n="$never" 'BEGIN { print (m <= 50 && w <= 150 && n == 0) ? "yes" : "no" }')
    fi
    extra=""
    [ "$never" = 0 ] || extra=" ($never changes never shown)"
    echo "| $page | $control $(field "$line" from) → $(field "$line" to), $(field "$line" changes) changes, $(field "$line" results) results | $med ms | $worst ms$extra | $(field "$line" work_ms) ms | $(field "$line" longest_block_ms) ms | $target | $met |"
  done <"$WORK/pages"
  block=$(awk -F'\t' '$1 == "all_pages"' "$WORK/latency")
  block=$(field "$block" longest_block_ms)
  echo
  echo "Longest the interface thread was blocked over all pages: $block ms (target <= 50 ms:" \
    "$(awk -v b="$block" 'BEGIN { print (b <= 50) ? "met" : "not met" }'))."
  head -n1 "$WORK/latency" | awk -F'\t' '{ for (i = 1; i <= NF; i++) if ($i ~ /^(preview|set_source_ms)=/) printf "%s ", $i; print "" }' |
    sed 's/preview=/Reduced copy /; s/set_source_ms=/; setSource on the interface thread /; s/ $/ ms./'
  echo
  echo "| page | pictaro-cli | OK wall | cli wall | ratio | OK cpu | cli cpu | ratio | fastest rounds, wall | same pixels | target ≤ 1.10 | without the dialog, same process | OK / that |"
  echo "|---|---|---|---|---|---|---|---|---|---|---|---|---|"
  while IFS= read -r page; do
    okw=$(awk -F'\t' -v p="page=$page" '$1 == p { for (i = 1; i <= NF; i++) if ($i ~ /^seconds=/) print substr($i, 9) }' "$WORK/ok" | median)
    okc=$(awk -F'\t' -v p="page=$page" '$1 == p { for (i = 1; i <= NF; i++) if ($i ~ /^cpu_seconds=/) print substr($i, 13) }' "$WORK/ok" | median)
    # The same operation and write-back without the dialog, right after it in the same process:
    # what the dialog itself adds, apart from how fast the process happens to run the operation.
    eng=$(awk -F'\t' -v p="page=$page" '$1 == p { for (i = 1; i <= NF; i++) if ($i ~ /^engine_seconds=/) print substr($i, 16) }' "$WORK/ok" | median)
    re=$(awk -v a="$okw" -v o="$eng" 'BEGIN { printf "%s", (o > 0) ? sprintf("%.2f", a / o) : "n/a" }')
    row=$(mapping "$page")
    if [ -z "$row" ]; then
      echo "| $page | no cli mapping | $okw s | | | $okc s | | | | | | $eng s | $re |"
      continue
    fi
    s=$(slug "$page")
    opw=$(awk '{ print $1 }' "$WORK/op_$s" | median)
    opc=$(awk '{ print $2 }' "$WORK/op_$s" | median)
    rw=$(awk -v a="$okw" -v o="$opw" 'BEGIN { printf "%.4f %s", o, (o > 0) ? sprintf("%.2f", a / o) : "n/a" }')
    # The fastest round of each is the least disturbed by the rest of the machine.
    fw=$(awk -F'\t' -v p="page=$page" '$1 == p { for (i = 1; i <= NF; i++) if ($i ~ /^seconds=/) print substr($i, 9) }' "$WORK/ok" | fastest)
    fo=$(awk '{ print $1 }' "$WORK/op_$s" | fastest)
    rf=$(awk -v a="$fw" -v o="$fo" 'BEGIN { printf "%.4f s / %.4f s = %s", a, o, (o > 0) ? sprintf("%.2f", a / o) : "n/a" }')
    rc=$(awk -v a="$okc" -v o="$opc" 'BEGIN { printf "%.4f %s", o, (o > 0) ? sprintf("%.2f", a / o) : "n/a" }')
    met=$(printf '%s %s\n' "${rw#* }" "${rc#* }" | awk '{ w = ($1 != "n/a" && $1 <= 1.10); c = ($2 != "n/a" && $2 <= 1.10); print w && c ? "met" : (w || c) ? (w ? "wall only" : "cpu only") : "no" }')
    echo "| $page | \`$(printf '%s' "$row" | cut -d'|' -f3)\` | $okw s | ${rw% *} s | ${rw#* } | $okc s | ${rc% *} s | ${rc#* } | $rf | $(cat "$WORK/same_$s") | $met | $eng s | $re |"
  done <"$WORK/pages"
} >"$WORK/tables"
cat "$WORK/tables"

# Into the README, between its markers.
README=bench/README.md
if grep -qs '^<!-- previews-bench:begin -->$' "$README" && grep -qs '^<!-- previews-bench:end -->$' "$README"; then
  {
    echo "Last run: $(date -u '+%Y-%m-%d %H:%M UTC'), commit $(git rev-parse --short HEAD 2>/dev/null || echo '?')$(git diff --quiet HEAD -- src bench 2>/dev/null || echo ' with local changes')," \
      "$(nproc) cores, load average $LOAD at the start, $REPS rounds of OK, photo $(basename "$PHOTO")" \
      "($(field "$(head -n1 "$WORK/latency")" image))."
    echo
    cat "$WORK/tables"
  } >"$WORK/figures"
  awk -v figures="$WORK/figures" '
    /^<!-- previews-bench:end -->$/ { while ((getline l < figures) > 0) print l; print ""; skip = 0 }
    !skip { print }
    /^<!-- previews-bench:begin -->$/ { print ""; skip = 1 }
  ' "$README" >"$WORK/readme" && cat "$WORK/readme" >"$README"
  echo "figures written into $README"
fi
