#!/bin/sh
# Copy and move of the corpus's 300 photos with the program's own file code, beside `cp -r` of
# the same files in the same round:
#   copy to another folder on the same disk      ours vs `cp -r`  (target <= 1.2x)
#   copy to a tmpfs (/dev/shm)                    ours vs `cp -r`  (target <= 1.2x)
#   move of the 300 photos on the same disk      (target <= 1 s)
#   the window's Copy of about 2 GB: the longest the interface thread is kept from its event loop
#                                                 (target <= 50 ms)
#
# Usage: bench/run_transfer_bench.sh [CORPUS]
#   CORPUS          a folder of photos (default /tmp/corpus/jpeg), made with
#                   /work/shared/bench/make_corpus.sh when missing; its *.jpg are used
#   PICTARO_BUILD=D build folder (default build-bench), configured and built here in Release
#   BENCH_REPS=N    rounds (default 3); medians are shown, and the worst round's longest block
#
# How each figure is taken:
# - Every copy starts with the photos read once, so that both contenders find them in memory, and
#   into an empty folder. `cp -r` copies the folder of photos; ours copies the photos with the
#   Copy command's file loop: a temporary file beside each target, the bytes copied in the kernel
#   where it can, renamed into place under a name that was free (a new copy is not synced, as
#   `cp` does not sync; a copy that replaces a file, or comes before a move removes its source,
#   is). "cp -r; sync" is shown too: the same work with the bytes on the disk.
# - The move renames hard links of the photos into another folder with moveFile (a rename that
#   refuses a taken name, and the folder synced).
# - The window's Copy runs TMoveCopyCommands as the Copy command does after its dialog, over a
#   window-less grid (offscreen Qt platform) with its progress dialog, on the 300 photos and a
#   second name for each (hard links): about 2 GB. A 5 ms timer on the interface thread gives the
#   longest block.
set -eu
CORPUS=${1:-/tmp/corpus/jpeg}
cd "$(dirname "$0")/.."
BUILD=${PICTARO_BUILD:-build-bench}
REPS=${BENCH_REPS:-3}

if ! ls "$CORPUS"/*.jpg >/dev/null 2>&1; then
  echo "making the corpus (several minutes)"
  /work/shared/bench/make_corpus.sh "$(dirname "$CORPUS")"
fi
if [ ! -f "$BUILD/build.ninja" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
fi
cmake --build "$BUILD" -j2 --target bench_files_transfer >/dev/null
OURS=$BUILD/bench/bench_files_transfer

WORK=$(mktemp -d "$(dirname "$CORPUS")/pictaro-transfer-bench.XXXXXX")
SHM=$(mktemp -d /dev/shm/pictaro-transfer-bench.XXXXXX)
trap 'rm -rf "$WORK" "$SHM"' EXIT
mkdir "$WORK/photos"
ln "$CORPUS"/*.jpg "$WORK/photos/" 2>/dev/null || cp "$CORPUS"/*.jpg "$WORK/photos/"
N=$(ls "$WORK/photos" | wc -l)
MB=$(du -sm --apparent-size "$WORK/photos" | cut -f1)

now() { date +%s.%N; }
since() { echo "$(now) $1" | awk '{ printf "%.3f\n", $1 - $2 }'; }
median() { sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
field() { echo "$1" | awk -v k="$2" '{ for (i = 1; i < NF; i++) if ($i == k) print $(i + 1) }'; }
warm() { cat "$WORK/photos"/*.jpg >/dev/null; }
# fresh DIR: an empty folder, the disk quiet before the next contender starts.
fresh() {
  rm -rf "$1"
  mkdir -p "$1"
  sync
}

echo "copy and move of $N photos ($MB MB) from $CORPUS, $REPS rounds, $(nproc) cores"
for f in cp_disk cpsync_disk ours_disk cp_shm ours_shm move block blocksec; do : >"$WORK/$f"; done
r=1
while [ "$r" -le "$REPS" ]; do
  warm
  fresh "$WORK/out"
  t0=$(now)
  cp -r "$WORK/photos" "$WORK/out/photos"
  since "$t0" >>"$WORK/cp_disk"
  fresh "$WORK/out"
  t0=$(now)
  cp -r "$WORK/photos" "$WORK/out/photos"
  sync
  since "$t0" >>"$WORK/cpsync_disk"
  warm
  fresh "$WORK/out"
  line=$("$OURS" copy "$WORK/photos" "$WORK/out")
  field "$line" seconds >>"$WORK/ours_disk"

  warm
  fresh "$SHM/out"
  t0=$(now)
  cp -r "$WORK/photos" "$SHM/out/photos"
  since "$t0" >>"$WORK/cp_shm"
  fresh "$SHM/out"
  line=$("$OURS" copy "$WORK/photos" "$SHM/out")
  field "$line" seconds >>"$WORK/ours_shm"
  rm -rf "$SHM/out"

  fresh "$WORK/links"
  fresh "$WORK/moved"
  ln "$WORK/photos"/*.jpg "$WORK/links/"
  sync
  line=$("$OURS" move "$WORK/links" "$WORK/moved")
  field "$line" seconds >>"$WORK/move"

  # About 2 GB: each photo under two names.
  fresh "$WORK/twice"
  for f in "$WORK/photos"/*.jpg; do
    ln "$f" "$WORK/twice/a_${f##*/}"
    ln "$f" "$WORK/twice/b_${f##*/}"
  done
  fresh "$WORK/out"
  warm
  line=$(QT_QPA_PLATFORM=offscreen "$OURS" command "$WORK/twice" "$WORK/out" 2>"$WORK/command.err") ||
    { cat "$WORK/command.err"; exit 1; }
  field "$line" longest_block_ms >>"$WORK/block"
  field "$line" seconds >>"$WORK/blocksec"
  echo "   round $r: disk cp $(tail -n1 "$WORK/cp_disk") s, cp+sync $(tail -n1 "$WORK/cpsync_disk") s, ours $(tail -n1 "$WORK/ours_disk") s;" \
    "tmpfs cp $(tail -n1 "$WORK/cp_shm") s, ours $(tail -n1 "$WORK/ours_shm") s; move $(tail -n1 "$WORK/move") s;" \
    "window copy of $(field "$line" bytes | awk '{ printf "%.2f GB", $1 / 1e9 }') $(tail -n1 "$WORK/blocksec") s, longest block $(tail -n1 "$WORK/block") ms"
  rm -rf "$WORK/out" "$WORK/twice" "$WORK/links" "$WORK/moved"
  r=$((r + 1))
done

cp_disk=$(median <"$WORK/cp_disk")
cpsync_disk=$(median <"$WORK/cpsync_disk")
ours_disk=$(median <"$WORK/ours_disk")
cp_shm=$(median <"$WORK/cp_shm")
ours_shm=$(median <"$WORK/ours_shm")
move=$(median <"$WORK/move")
block=$(sort -n "$WORK/block" | tail -n1)
ratio() { echo "$1 $2" | awk '{ printf "%.2f", $1 / $2 }'; }
printf '%-46s %8s s\n' "same disk: cp -r" "$cp_disk"
printf '%-46s %8s s\n' "same disk: cp -r; sync" "$cpsync_disk"
printf '%-46s %8s s  (%sx cp -r, %sx cp -r; sync; target <= 1.20)\n' "same disk: ours" "$ours_disk" \
  "$(ratio "$ours_disk" "$cp_disk")" "$(ratio "$ours_disk" "$cpsync_disk")"
printf '%-46s %8s s\n' "tmpfs: cp -r" "$cp_shm"
printf '%-46s %8s s  (%sx cp -r; target <= 1.20)\n' "tmpfs: ours" "$ours_shm" "$(ratio "$ours_shm" "$cp_shm")"
printf '%-46s %8s s  (target <= 1)\n' "move of $N photos on the same disk" "$move"
printf '%-46s %8s ms (target <= 50)\n' "window's Copy of 2 x $N photos: longest block" "$block"
