#!/bin/sh
# The browsing window's speed on a folder of 300 photos (4000x3000 JPEG), beside its anchors
# measured in the same run:
#   two vipsthumbnail processes splitting the 300 files   (the best peer)
#   two `djpeg -scale 1/8` processes splitting them        (the floor of JPEG thumbnailing on two cores)
# Targets: first screen within 1 s; all 300 thumbnails within 1.2x the two-djpeg time (and
# before vipsthumbnail); all 300 in the thumbnail cache without any scrolling within 1.2x the
# two-djpeg time; the interface thread never blocked more than 50 ms; the run served from the
# thumbnail cache at least 10x faster than the first; 10,000 files scanned and sorted within
# 150 ms. Also shown: the memory of a folder of 10,000 small images scrolled through.
#
# Usage: bench/run_browse_bench.sh [CORPUS]
#   CORPUS          the benchmark corpus folder (default /tmp/pictaro-corpus); its jpeg/ folder of
#                   300 photos is used, made with /work/shared/bench/make_corpus.sh when missing
#                   (6-8 minutes, 1.6 GB). A folder holding the JPEGs directly also does.
#   PICTARO_BUILD=D build folder (default build-bench), configured and built here in Release
#   BENCH_REPS=N    rounds (default 1): each round times every contender once, medians taken (and
#                   the worst round of the interface thread's longest block, which must meet its
#                   target in every round)
#   BENCH_COMPARE=P another build's bench_browse_window (say, of the commit before a change): run
#                   in every round right after ours, on the same files, and shown in rows of its
#                   own, so that a before/after comparison shares the machine's load
#   BENCH_SMALL=D   the folder of 10,000 small images (default /tmp/pictaro-bench-browse-10000-small),
#                   made here with ImageMagick when missing and kept for later runs; "none" leaves
#                   that run out (on a loaded machine it takes minutes)
#
# How each figure is taken:
# - Before every contender's run the page cache is dropped (sync; echo 3 > /proc/sys/vm/drop_caches)
#   so that each reads the photos from disk; where that is not allowed (not root, a container),
#   every photo is read once beforehand instead, so that all contenders find them in memory.
#   The header line says which.
# - Anchors: wall time from starting both processes to the end of the later one. The files are
#   split alternately (odd and even positions of the sorted list). vipsthumbnail makes 100x100
#   JPEGs in a temporary folder with VIPS_CONCURRENCY=1 (one thread per process, one process per
#   core); djpeg decodes at 1/8 scale to /dev/null, one process per file in a loop.
# - Ours: build/bench/bench_browse_window on the folder under xvfb-run (a real X server), in the
#   main window when the program's window is built, else in the grid the window holds (see the
#   comment at the top of bench/bench_browse_window.cpp). Run 1 with XDG_CACHE_HOME (and
#   XDG_CONFIG_HOME) in a fresh temporary folder, run 2 a new process on the same folders. Every
#   thumbnail is reached by scrolling one screen at a time as the previous screen completes.
# - Ours without scrolling (--no-scroll): a fresh cache, the grid left at the top; the time until
#   the grid's loader reports the rest of the folder cached in the background, after which every
#   file's cache entry is checked (the run fails when one is missing).
# - Memory: a run like run 1 on the 10,000 small images (160x120 JPEGs, ten pictures under
#   10,000 names), scrolled through to the end; VmRSS and VmHWM when it ends.
# - Scan + sort: bench_browse_scan's BM_ScanAndSort (10,000 files, Google Benchmark, mean wall time).
set -eu
CORPUS=${1:-/tmp/pictaro-corpus}
case "$CORPUS" in /*) ;; *) CORPUS=$(pwd)/$CORPUS ;; esac
cd "$(dirname "$0")/.."
BUILD=${PICTARO_BUILD:-build-bench}
REPS=${BENCH_REPS:-1}
COMPARE=${BENCH_COMPARE:-}
SMALL=${BENCH_SMALL:-/tmp/pictaro-bench-browse-10000-small}
MAKE_CORPUS=/work/shared/bench/make_corpus.sh

# The anchors and the corpus's tools come from Debian; what is missing is installed once.
missing=""
for pair in xvfb-run:xvfb vipsthumbnail:libvips-tools djpeg:libjpeg-turbo-progs exiftool:libimage-exiftool-perl \
  cmake:cmake ninja:ninja-build convert:imagemagick; do
  command -v "${pair%%:*}" >/dev/null 2>&1 || missing="$missing ${pair#*:}"
done
if [ -n "$missing" ]; then
  echo "installing:$missing" >&2
  [ "$(id -u)" = 0 ] || { echo "run as root, or: sudo apt-get install -y --no-install-recommends$missing" >&2; exit 1; }
  # shellcheck disable=SC2086
  { apt-get install -y --no-install-recommends $missing >/dev/null ||
    { apt-get update >/dev/null && apt-get install -y --no-install-recommends $missing >/dev/null; }; } ||
    { echo "could not install$missing" >&2; exit 1; }
fi

# --- the photos ---
if [ -d "$CORPUS/jpeg" ]; then
  PHOTOS=$CORPUS/jpeg
elif ls "$CORPUS"/*.jpg >/dev/null 2>&1; then
  PHOTOS=$CORPUS
else
  [ -x "$MAKE_CORPUS" ] || { echo "no photos in $CORPUS and no $MAKE_CORPUS to make them" >&2; exit 1; }
  echo "making the corpus in $CORPUS (6-8 minutes) ..." >&2
  "$MAKE_CORPUS" "$CORPUS" >&2
  PHOTOS=$CORPUS/jpeg
fi
WORK=$(mktemp -d "${TMPDIR:-/tmp}/pictaro-browse-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
find "$PHOTOS" -maxdepth 1 -type f -iname '*.jpg' | LC_ALL=C sort >"$WORK/all"
COUNT=$(wc -l <"$WORK/all")
[ "$COUNT" -gt 0 ] || { echo "no JPEG files in $PHOTOS" >&2; exit 1; }
awk 'NR % 2 == 1' "$WORK/all" >"$WORK/half1"
awk 'NR % 2 == 0' "$WORK/all" >"$WORK/half2"

if [ "$SMALL" != none ] && [ ! -f "$SMALL/.complete" ]; then
  echo "making 10,000 small images in $SMALL ..." >&2
  rm -rf "$SMALL"
  mkdir -p "$SMALL"
  i=0
  while [ "$i" -lt 10 ]; do
    convert -seed "$i" -size 160x120 plasma:fractal -quality 85 "$SMALL/.seed$i.jpg"
    i=$((i + 1))
  done
  i=0
  while [ "$i" -lt 10000 ]; do
    cp "$SMALL/.seed$((i % 10)).jpg" "$SMALL/$(printf 'small_%05d.jpg' "$i")"
    i=$((i + 1))
  done
  : >"$SMALL/.complete"
fi

# --- ours, built here ---
echo "building $BUILD (Release) ..." >&2
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
ninja -C "$BUILD" bench_browse_window bench_browse_scan >/dev/null
WINDOW=$BUILD/bench/bench_browse_window
SCAN=$BUILD/bench/bench_browse_scan

if (sync && echo 3 >/proc/sys/vm/drop_caches) 2>/dev/null; then
  CACHE_MODE="page cache dropped before each run (cold reads)"
  fresh_files() { sync; echo 3 >/proc/sys/vm/drop_caches; }
else
  CACHE_MODE="page cache could not be dropped: every photo read beforehand (warm reads) for each run"
  fresh_files() { xargs cat <"$WORK/all" >/dev/null; }
fi

now_ns() { date +%s%N; }
# Wall seconds of one command run on each half of the files at the same time.
split_run() {
  fresh_files
  start=$(now_ns)
  "$@" "$WORK/half1" &
  first=$!
  "$@" "$WORK/half2" || { wait "$first"; return 1; }
  wait "$first"
  end=$(now_ns)
  echo "$start $end" | awk '{ printf "%.2f", ($2 - $1) / 1e9 }'
}
run_djpeg() { while read -r f; do djpeg -scale 1/8 -outfile /dev/null "$f"; done <"$1"; }
run_vips() {
  out=$WORK/vips.$(basename "$1")
  mkdir -p "$out"
  VIPS_CONCURRENCY=1 xargs vipsthumbnail -s 100x100 -o "$out/%s.jpg" <"$1"
}
# One run of ours into $WORK/ours.KIND.RUN.ROUND (KIND: window, grid, or compare for the build
# of BENCH_COMPARE; RUN 1 starts with an empty thumbnail cache, RUN 2 keeps the cache of the RUN 1
# before it, RUN fill is a run 1 without scrolling, RUN small a run 1 on the 10,000 small images).
run_ours() {
  kind=$1 run=$2 round=$3
  if [ "$run" != 2 ]; then
    rm -rf "$WORK/home"
    mkdir -p "$WORK/home/cache" "$WORK/home/config"
  fi
  binary=$WINDOW opt= folder=$PHOTOS
  [ "$kind" = grid ] && opt=--grid
  [ "$kind" = compare ] && binary=$COMPARE
  [ "$run" = fill ] && opt="$opt --no-scroll"
  [ "$run" = small ] && folder=$SMALL
  out=$WORK/ours.$kind.$run.$round
  fresh_files
  # shellcheck disable=SC2086
  XDG_CACHE_HOME=$WORK/home/cache XDG_CONFIG_HOME=$WORK/home/config \
    xvfb-run -a -s "-screen 0 1920x1200x24" "$binary" $opt "$folder" >"$out" 2>"$out.log" ||
    { echo "$binary $opt failed:" >&2; tail -n 20 "$out.log" >&2; exit 1; }
}
get() { sed -n "s/^$2=//p" "$WORK/$1" | head -n 1; }
median() { sort -n | awk '{ v[NR] = $1 } END { if (NR == 0) print "n/a"; else if (NR % 2) print v[(NR + 1) / 2]; else printf "%.2f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# The main window when it is built; the grid alone beside it, which tells the grid's own share.
KINDS=grid
[ "$(QT_QPA_PLATFORM=offscreen "$WINDOW" --mode 2>/dev/null)" = window ] && KINDS="window grid"
MAIN_KIND=${KINDS%% *}
ALL_KINDS=$KINDS
if [ -n "$COMPARE" ]; then
  [ -x "$COMPARE" ] || { echo "BENCH_COMPARE: no program $COMPARE" >&2; exit 1; }
  ALL_KINDS="$KINDS compare"
fi

LOAD_BEFORE=$(cut -d' ' -f1-3 /proc/loadavg)
: >"$WORK/djpeg.s"
: >"$WORK/vips.s"
r=1
while [ "$r" -le "$REPS" ]; do
  echo "round $r of $REPS: two djpeg -scale 1/8 ..." >&2
  split_run run_djpeg >>"$WORK/djpeg.s"
  echo >>"$WORK/djpeg.s"
  echo "round $r of $REPS: two vipsthumbnail ..." >&2
  split_run run_vips >>"$WORK/vips.s"
  echo >>"$WORK/vips.s"
  for kind in $ALL_KINDS; do
    echo "round $r of $REPS: $kind, run 1 (empty thumbnail cache) and run 2 (from the cache) ..." >&2
    run_ours "$kind" 1 "$r"
    run_ours "$kind" 2 "$r"
    if [ "$kind" != compare ]; then
      echo "round $r of $REPS: $kind, without scrolling until all are cached ..." >&2
      run_ours "$kind" fill "$r"
    fi
    if [ "$SMALL" != none ] && { [ "$kind" = "$MAIN_KIND" ] || [ "$kind" = compare ]; }; then
      echo "round $r of $REPS: $kind, 10,000 small images ..." >&2
      run_ours "$kind" small "$r"
    fi
  done
  r=$((r + 1))
done
echo "scan + sort of 10,000 files ..." >&2
"$SCAN" --benchmark_filter='BM_ScanAndSort' --benchmark_format=csv 2>/dev/null >"$WORK/scan.csv"
LOAD_AFTER=$(cut -d' ' -f1-3 /proc/loadavg)

# Median over the rounds of one figure: ours KIND RUN KEY.
ours() {
  r=1
  while [ "$r" -le "$REPS" ]; do get "ours.$1.$2.$r" "$3"; r=$((r + 1)); done | median
}
# The largest value over the rounds: ours KIND RUN KEY.
worst() {
  r=1
  while [ "$r" -le "$REPS" ]; do get "ours.$1.$2.$r" "$3"; r=$((r + 1)); done | sort -n | tail -n 1
}
DJPEG=$(median <"$WORK/djpeg.s")
VIPS=$(median <"$WORK/vips.s")
scan_ms() { grep "^\"BM_ScanAndSort/$1\"" "$WORK/scan.csv" | cut -d, -f3 | awk '{ printf "%.1f", $1 }'; }
calc() { awk "BEGIN { $1 }"; }
yes_no() { calc "print (($1) ? \"yes\" : \"no\")"; }

rows() {  # the rows of one kind of run
  k=$1
  case $k in window) who="window" ;; compare) who="compare build" ;; *) who="grid alone" ;; esac
  first=$(ours "$k" 1 first_screen_ms)
  all=$(ours "$k" 1 all_ready_ms)
  block=$(ours "$k" 1 block_max_ms)
  blockw=$(worst "$k" 1 block_max_ms)
  p99=$(ours "$k" 1 block_p99_ms)
  first2=$(ours "$k" 2 first_screen_ms)
  all2=$(ours "$k" 2 all_ready_ms)
  block2=$(ours "$k" 2 block_max_ms)
  block2w=$(worst "$k" 2 block_max_ms)
  p992=$(ours "$k" 2 block_p99_ms)
  rss=$(ours "$k" 1 rss_kb)
  hwm=$(ours "$k" 1 hwm_kb)
  rss0=$(ours "$k" 1 rss_before_kb)
  rss2=$(ours "$k" 2 rss_kb)
  echo "| $who: first screen painted, run 1 | $first ms ($(get "ours.$k.1.1" first_screen_items) thumbnails) | | | <= 1000 ms | $(yes_no "$first >= 0 && $first <= 1000") |"
  echo "| $who: all $COUNT thumbnails ready, run 1 | $(calc "printf \"%.2f\", $all / 1000") s | two djpeg -scale 1/8: $DJPEG s | $(calc "printf \"%.2f\", $all / 1000 / $DJPEG") | <= 1.20 | $(yes_no "$all >= 0 && $all / 1000 <= 1.2 * $DJPEG") |"
  echo "| | | two vipsthumbnail: $VIPS s | $(calc "printf \"%.2f\", $all / 1000 / $VIPS") | < 1.00 | $(yes_no "$all >= 0 && $all / 1000 < $VIPS") |"
  echo "| $who: interface blocked, run 1: max (p99); worst round | $block ms ($p99 ms); $blockw ms | | | <= 50 ms in every round | $(yes_no "$blockw <= 50") |"
  echo "| $who: first screen painted, run 2 (cache) | $first2 ms | | | <= 1000 ms | $(yes_no "$first2 >= 0 && $first2 <= 1000") |"
  echo "| $who: all $COUNT thumbnails ready, run 2 (cache) | $all2 ms | run 1: $all ms | run 1 / run 2: $(calc "printf \"%.1f\", $all / $all2") | >= 10 | $(yes_no "$all2 > 0 && $all / $all2 >= 10") |"
  echo "| $who: interface blocked, run 2: max (p99); worst round | $block2 ms ($p992 ms); $block2w ms | | | <= 50 ms in every round | $(yes_no "$block2w <= 50") |"
  echo "| $who: memory after all $COUNT thumbnails, VmRSS / VmHWM | $(calc "printf \"%.0f / %.0f MB\", $rss / 1024, $hwm / 1024") (before the folder: $(calc "printf \"%.0f\", $rss0 / 1024") MB; run 2: $(calc "printf \"%.0f\", $rss2 / 1024") MB) | | | | |"
  if [ "$k" != compare ]; then
    fill=$(ours "$k" fill all_cached_ms)
    echo "| $who: all $COUNT in the thumbnail cache without scrolling, run 1 | $(calc "printf \"%.2f\", $fill / 1000") s ($(get "ours.$k.fill.1" cached) cached) | two djpeg -scale 1/8: $DJPEG s | $(calc "printf \"%.2f\", $fill / 1000 / $DJPEG") | <= 1.20 | $(yes_no "$fill >= 0 && $fill / 1000 <= 1.2 * $DJPEG") |"
  fi
  if [ "$SMALL" != none ] && { [ "$k" = "$MAIN_KIND" ] || [ "$k" = compare ]; }; then
    srss=$(ours "$k" small rss_kb)
    shwm=$(ours "$k" small hwm_kb)
    sall=$(ours "$k" small all_ready_ms)
    echo "| $who: 10,000 small images scrolled through, VmRSS / VmHWM | $(calc "printf \"%.0f / %.0f MB\", $srss / 1024, $shwm / 1024") (all shown after $(calc "printf \"%.1f\", $sall / 1000") s) | | | | |"
  fi
}

echo
echo "photos: $PHOTOS ($COUNT files, $(identify -format '%wx%h' "$(head -n 1 "$WORK/all")" 2>/dev/null || echo '?')); $REPS round(s), medians"
echo "$CACHE_MODE; load average before: $LOAD_BEFORE, after: $LOAD_AFTER; $(nproc) cores"
echo
echo "| measure | ours | anchor | ours / anchor | target | met |"
echo "|---|---|---|---|---|---|"
for kind in $ALL_KINDS; do rows "$kind"; done
for m in 1 2 3 4; do
  case $m in 1) key=name ;; 2) key=type ;; 3) key=date ;; 4) key=size ;; esac
  v=$(scan_ms $m)
  [ -n "$v" ] || v=n/a
  echo "| scan + sort 10,000 files, by $key | $v ms | | | <= 150 ms | $(if [ "$v" = n/a ]; then echo n/a; else yes_no "$v <= 150"; fi) |"
done
echo
[ -n "$COMPARE" ] && echo "compare build: $COMPARE"
for kind in $ALL_KINDS; do
  f=ours.$kind.1.1
  echo "$kind, round 1, run 1 (ms from the folder change call): folder change returned at $(get $f open_ms), first paint" \
    "$(get $f first_paint_ms), last screen painted $(get $f last_paint_ms) after $(get $f screens) complete screens;" \
    "$(get $f decodes) made, $(get $f cache_hits) from the cache; $(get $f samples) samples; interface thread" \
    "CPU $(get $f ui_cpu_ms) ms. Run 2: $(get ours.$kind.2.1 decodes) made, $(get ours.$kind.2.1 cache_hits) from the" \
    "cache; interface thread CPU $(get ours.$kind.2.1 ui_cpu_ms) ms."
done
