#!/bin/sh
# The fast-edit batch (Enter over 100 selected photos, brightness 10, every file saved over
# itself) beside the floor of the same work on two cores, measured in the same run:
#   two `djpeg | cjpeg -quality 80` pipelines splitting the files    (decode + encode, nothing else)
# Targets: seconds per file within 1.3x the floor; the interface thread never kept from its event
# loop more than 50 ms while the batch runs.
#
# Usage: bench/run_fastedit_bench.sh [CORPUS]
#   CORPUS          a folder of photos (default /tmp/corpus/jpeg), made with
#                   /work/shared/bench/make_corpus.sh when missing; its first 100 *.jpg are used
#   PICTARO_BUILD=D build folder (default build-bench), configured and built here in Release
#   BENCH_REPS=N    rounds (default 3); medians are shown, and the worst round's longest block
#   BENCH_FILES=N   how many photos (default 100)
#
# How each figure is taken:
# - Every round copies the photos afresh into a temporary folder beside the corpus, and reads
#   them once, so that both contenders find them in memory.
# - Floor: wall time from starting both pipelines to the end of the later one; the files are split
#   alternately; each pipeline writes its results into a folder of its own (no fsync).
# - Ours: build/bench/bench_editing_fastedit on the copy (offscreen Qt platform): TEditSession's
#   batch exactly as Enter runs it (its workers, the progress dialog, the thumbnails re-read on the
#   interface thread, every file written atomically with fsync, its EXIF thumbnail rebuilt), wall
#   time of the batch; a 5 ms timer on the interface thread gives the longest block.
set -eu
CORPUS=${1:-/tmp/corpus/jpeg}
cd "$(dirname "$0")/.."
BUILD=${PICTARO_BUILD:-build-bench}
REPS=${BENCH_REPS:-3}
FILES=${BENCH_FILES:-100}
QUALITY=80 # the quality the window writes JPEG with unless Save As chose another

missing=""
for pair in djpeg:libjpeg-turbo-progs cjpeg:libjpeg-turbo-progs cmake:cmake ninja:ninja-build; do
  command -v "${pair%%:*}" >/dev/null 2>&1 || missing="$missing ${pair#*:}"
done
if [ -n "$missing" ]; then
  echo "installing:$missing"
  apt-get install -y $missing >/dev/null
fi
if ! ls "$CORPUS"/*.jpg >/dev/null 2>&1; then
  echo "making the corpus (several minutes)"
  /work/shared/bench/make_corpus.sh "$(dirname "$CORPUS")"
fi

if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" -j2 --target bench_editing_fastedit >/dev/null
OURS=$BUILD/bench/bench_editing_fastedit

WORK=$(mktemp -d "$(dirname "$CORPUS")/pictaro-fastedit-bench.XXXXXX")
trap 'rm -rf "$WORK"' EXIT
ls "$CORPUS"/*.jpg | sort | head -n "$FILES" >"$WORK/list"
N=$(wc -l <"$WORK/list")

fresh_copy() {
  rm -rf "$WORK/photos" "$WORK/out0" "$WORK/out1"
  mkdir -p "$WORK/photos" "$WORK/out0" "$WORK/out1"
  xargs -a "$WORK/list" cp -t "$WORK/photos"
  cat "$WORK/photos"/*.jpg >/dev/null
}

now() { date +%s.%N; }

pipelines() { # half: 0 or 1
  awk -v h="$1" 'NR % 2 == h' "$WORK/list" | while read -r f; do
    djpeg "$WORK/photos/${f##*/}" | cjpeg -quality "$QUALITY" >"$WORK/out$1/${f##*/}"
  done
}

median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

echo "fast-edit batch of $N photos from $CORPUS, $REPS rounds, $(nproc) cores"
: >"$WORK/floor"
: >"$WORK/ours"
: >"$WORK/block"
r=1
while [ "$r" -le "$REPS" ]; do
  fresh_copy
  t0=$(now)
  pipelines 0 &
  p0=$!
  pipelines 1 &
  p1=$!
  wait "$p0" "$p1"
  t1=$(now)
  echo "$t1 $t0" | awk -v n="$N" '{ printf "%.4f\n", ($1 - $2) / n }' >>"$WORK/floor"
  echo "   round $r: floor per_file $(tail -n1 "$WORK/floor")"

  fresh_copy
  line=$(QT_QPA_PLATFORM=offscreen "$OURS" "$WORK/photos" 10 2>"$WORK/ours.err") || { cat "$WORK/ours.err"; exit 1; }
  echo "   round $r: $line"
  echo "$line" | awk '{ for (i = 1; i < NF; i++) if ($i == "per_file") print $(i + 1) }' >>"$WORK/ours"
  echo "$line" | awk '{ for (i = 1; i < NF; i++) if ($i == "longest_block_ms") print $(i + 1) }' >>"$WORK/block"
  r=$((r + 1))
done

floor=$(median <"$WORK/floor")
ours=$(median <"$WORK/ours")
block=$(sort -n "$WORK/block" | tail -n1)
printf '%-44s %8s s/file\n' "floor: 2 x djpeg | cjpeg -quality $QUALITY" "$floor"
printf '%-44s %8s s/file  (%.2fx the floor; target <= 1.30)\n' "ours: fast-edit batch" "$ours" \
  "$(echo "$ours $floor" | awk '{ print $1 / $2 }')"
printf '%-44s %8s ms      (target <= 50)\n' "interface thread, longest block" "$block"
