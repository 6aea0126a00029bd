#!/bin/sh
# A save that cannot be written (a read-only file system, a full disk) fails with the engine's
# "Cannot create file" message and the system's reason, and leaves the file it was to replace
# byte for byte as it was, with no temporary file beside it. The failures are injected by the
# preloaded library named in PICTARO_FAILWRITE, so the test holds when run as root too.
. "$(dirname "$0")/common.sh"

LIB=${PICTARO_FAILWRITE:-}
[ -f "$LIB" ] || fail "PICTARO_FAILWRITE names no library: '$LIB'"
# A sanitizer build wants its runtime first among the libraries; the preloaded one comes first.
ASAN_OPTIONS="${ASAN_OPTIONS:-}${ASAN_OPTIONS:+:}verify_asan_link_order=0"
export ASAN_OPTIONS

printf 'P3\n3 2\n255\n250 100 10  0 255 0  0 0 255\n128 128 128  200 100 50  9 9 9\n' > "$T/in.ppm"
mkdir "$T/locked"
printf 'the old picture\n' > "$T/locked/photo.jpg"

for reason in EROFS:"Read-only file system" ENOSPC:"No space left on device"; do
  code=${reason%%:*} text=${reason#*:}
  for target in photo.jpg new.png; do
    LD_PRELOAD=$LIB PICTARO_FAILWRITE_DIR=$T/locked PICTARO_FAILWRITE_ERRNO=$code \
      "$CLI" "$T/in.ppm" "$T/locked/$target" Copy >"$T/out" 2>"$T/err"
    got=$?
    [ "$got" = 1 ] || fail "$code $target: exit $got, expected 1: $(cat "$T/err")"
    grep -qF "Cannot create file \"$T/locked/" "$T/err" || fail "$code $target: message $(cat "$T/err")"
    grep -qF "$text" "$T/err" || fail "$code $target: no reason \"$text\" in $(cat "$T/err")"
    [ "$(cat "$T/locked/photo.jpg")" = "the old picture" ] || fail "$code $target: the old file changed"
    [ "$(ls "$T/locked")" = "photo.jpg" ] || fail "$code $target: left behind: $(ls "$T/locked")"
  done
done

# Outside the folder the same run writes as usual: the failure is the folder's, not the tool's.
LD_PRELOAD=$LIB PICTARO_FAILWRITE_DIR=$T/locked PICTARO_FAILWRITE_ERRNO=ENOSPC \
  "$CLI" "$T/in.ppm" "$T/free.ppm" Copy || fail "a save outside the folder failed"
[ -s "$T/free.ppm" ] || fail "nothing written outside the folder"
exit 0
