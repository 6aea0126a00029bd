#!/bin/sh
# PICTARO_CLI_TIMING: one more line on standard error with the operation's own seconds, the
# output unchanged; without it, nothing on standard error.
. "$(dirname "$0")/common.sh"
ppm in 3 2 255 0 0  0 255 0  0 0 255  1 2 3  200 100 50  9 9 9

expect 0 "$T/in.ppm" "$T/plain.ppm" IntensityRGBall 10 0 0
[ ! -s "$T/err" ] || fail "standard error without PICTARO_CLI_TIMING: $(cat "$T/err")"
PICTARO_CLI_TIMING=1 expect 0 "$T/in.ppm" "$T/timed.ppm" IntensityRGBall 10 0 0
cmp -s "$T/plain.ppm" "$T/timed.ppm" || fail "the timed run wrote another picture"
[ "$(wc -l <"$T/err")" = 1 ] || fail "one timing line expected: $(cat "$T/err")"
grep -Eqx 'operation_seconds [0-9]+\.[0-9]{6} cpu_seconds [0-9]+\.[0-9]{6}' "$T/err" ||
  fail "timing line: $(cat "$T/err")"
# A refused operation prints its one refusal line and no timing.
PICTARO_CLI_TIMING=1 expect 2 "$T/in.ppm" "$T/o.ppm" GammaCorrect 0 RGB
[ "$(wc -l <"$T/err")" = 1 ] && ! grep -q operation_seconds "$T/err" || fail "refusal with timing: $(cat "$T/err")"
echo "cli timing: ok"
