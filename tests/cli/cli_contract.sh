#!/bin/sh
# pictaro-cli's exit codes and messages: 2 on bad usage, 1 on unreadable input or unwritable
# output (and no output left behind), 0 on success.
set -u
CLI=$1
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
expect() {  # expect CODE ARGS...
  want=$1; shift
  "$CLI" "$@" >"$T/out" 2>"$T/err"; got=$?
  [ "$got" = "$want" ] || fail "pictaro-cli $* exited $got, expected $want: $(cat "$T/err")"
  if [ "$want" != 0 ]; then
    [ "$(wc -l < "$T/err")" = 1 ] || fail "pictaro-cli $* should print one line, printed: $(cat "$T/err")"
  fi
}
printf 'P3\n3 2\n255\n255 0 0  0 255 0  0 0 255\n1 2 3  200 100 50  9 9 9\n' > "$T/in.ppm"

expect 2
expect 2 "$T/in.ppm" "$T/o.png"
expect 2 "$T/in.ppm" "$T/o.png" NoSuchOperation
expect 2 "$T/in.ppm" "$T/o.png" Copy extra
expect 2 "$T/in.ppm" "$T/o.png" --select box:1,2,3,4 Copy
expect 2 "$T/in.ppm" "$T/o.png" --select rect:1,2 Copy
expect 1 "$T/missing.ppm" "$T/o.png" Copy
grep -q "missing.ppm" "$T/err" || fail "the read error should name the file: $(cat "$T/err")"
[ ! -e "$T/o.png" ] || fail "a failed run left output"
expect 1 "$T/in.ppm" "$T/no/such/dir/o.ppm" Copy
grep -q 'Cannot create file' "$T/err" || fail "write error text: $(cat "$T/err")"
expect 1 "$T/in.ppm" "$T/o.unknownext" Copy
[ ! -e "$T/o.unknownext" ] || fail "a failed save left output"

expect 0 "$T/in.ppm" "$T/o.ppm" Copy
cmp -s "$T/in.ppm" "$T/o.ppm" && fail "binary PPM expected from a text PPM"
expect 0 "$T/o.ppm" - Info
[ "$(sed -n 1p "$T/out")" = "o.ppm" ] || fail "Info name: $(cat "$T/out")"
[ "$(sed -n 4p "$T/out")" = "3 x 2 pixel" ] || fail "Info size: $(cat "$T/out")"
[ "$(sed -n 6p "$T/out")" = "16.7M (24bits/pixel)" ] || fail "Info colours: $(cat "$T/out")"
[ "$(wc -l < "$T/out")" = 8 ] || fail "Info prints eight lines"
echo "cli contract ok"
