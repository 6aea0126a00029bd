#!/bin/sh
# pictaro-cli's exit codes and messages: 2 on bad usage, 1 on unreadable input or unwritable
# output (and no output left behind), 0 on success.
. "$(dirname "$0")/common.sh"
# A refusal says why in one line.
refused() {  # refused CODE ARGS...
  code=$1; shift
  expect "$code" "$@"
  [ "$(wc -l < "$T/err")" = 1 ] || fail "pictaro-cli $* should print one line, printed: $(cat "$T/err")"
}
printf 'P3\n3 2\n255\n255 0 0  0 255 0  0 0 255\n1 2 3  200 100 50  9 9 9\n' > "$T/in.ppm"

refused 2
refused 2 "$T/in.ppm" "$T/o.png"
refused 2 "$T/in.ppm" "$T/o.png" NoSuchOperation
refused 2 "$T/in.ppm" "$T/o.png" Copy extra
refused 2 "$T/in.ppm" "$T/o.png" --select box:1,2,3,4 Copy
refused 2 "$T/in.ppm" "$T/o.png" --select rect:1,2 Copy
refused 1 "$T/missing.ppm" "$T/o.png" Copy
grep -q "missing.ppm" "$T/err" || fail "the read error should name the file: $(cat "$T/err")"
[ ! -e "$T/o.png" ] || fail "a failed run left output"
refused 1 "$T/in.ppm" "$T/no/such/dir/o.ppm" Copy
grep -q 'Cannot create file' "$T/err" || fail "write error text: $(cat "$T/err")"
refused 1 "$T/in.ppm" "$T/o.unknownext" Copy
[ ! -e "$T/o.unknownext" ] || fail "a failed save left output"

expect 0 "$T/in.ppm" "$T/o.ppm" Copy
cmp -s "$T/in.ppm" "$T/o.ppm" && fail "binary PPM expected from a text PPM"
expect 0 "$T/o.ppm" - Info
[ "$(sed -n 1p "$T/out")" = "o.ppm" ] || fail "Info name: $(cat "$T/out")"
[ "$(sed -n 4p "$T/out")" = "3 x 2 pixel" ] || fail "Info size: $(cat "$T/out")"
[ "$(sed -n 6p "$T/out")" = "16.7M (24bits/pixel)" ] || fail "Info colours: $(cat "$T/out")"
[ "$(wc -l < "$T/out")" = 8 ] || fail "Info prints eight lines"
echo "cli contract ok"
