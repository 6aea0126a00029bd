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
# --help: the general usage and every operation with its arguments, on stdout. The table below is
# the list of operations the tool promises; a row missing from --help, or an operation --help has
# and the list does not, fails.
cat >"$T/promised" <<'EOF'
| operation | arguments |
|---|---|
| `Copy` | — (load and save only) |
| `Info` | — (prints the information dialog's eight values, one per line, OUTPUT ignored) |
| `Rotate` | ANGLE ANTIALIAS(0/1) MODE(`ierFast`/`ierBilinear`/`ierBicubic`) BG(#RRGGBB) |
| `Flip` | `fdHorizontal` or `fdVertical` |
| `CropSel` | — (the selection) |
| `Resample` | W H FILTER (`rfFastLinear`, …) |
| `ConvertToGray`, `ConvertTo24Bit`, `ConvertToBWOrdered`, `ConvertToBW_FloydSteinberg`, `Negative`, `RemoveRedEyes`, `HistAutoEqualize` | — |
| `ConvertToBWThreshold` | T |
| `GetRGBChannelAll` | — (writes OUTPUT with `_Red`, `_Green`, `_Blue` before the extension) |
| `AdjustBrightnessContrastSaturation` | B C S |
| `ContrastRGB` | Q (mean colour from `GetMediaContrastRGB` of the working region) |
| `IntensityRGBall` | DR DG DB |
| `HSLvar`, `HSVvar` | H S L / H S V |
| `GammaCorrect` | GAMMA CHANNELS (a subset of the letters RGB) |
| `IEApplyThreshold` | DR,DG,DB UR,UG,UB (down value black, up value white) |
| `IEHistEqualize` | LR,LG,LB HR,HG,HB |
| `FFT` | GRAY(0/1) RECTS ("L,T,R,B;..." in the centred spectrum, or `-`) |
| `FFTSpectrum` | GRAY(0/1) RECTS (writes the spectrum instead of the image) |
| `ApplyFilter` | m00 m01 m02 m10 m11 m12 m20 m21 m22 DIVISOR |
| `Sharpen` | A N |
| `BumpMapping` | X Y LW LH #RRGGBB SQ |
| `lens` | X Y LW LH REFRACTION |
| `wave` | A L P REFLECTIVE(0/1) |
| `MorphFilter` | R FILTER |
EOF
# shellcheck disable=SC2016  # the backquotes are literal
promised=$(tail -n +3 "$T/promised" | cut -d'|' -f2 | grep -o '`[^`]*`' | tr -d '`' | sort)
listed() { sed -n '/^Operations:$/,$p' "$T/out" | grep '^  [^ ]' | sed 's/^  //'; }
for flag in --help -h; do
  expect 0 "$flag"
  [ ! -s "$T/err" ] || fail "$flag printed on stderr: $(cat "$T/err")"
  grep -qxF 'usage: pictaro-cli INPUT OUTPUT [--select rect:L,T,R,B|ellipse:L,T,R,B]... OPERATION [ARG...]' "$T/out" ||
    fail "$flag: no general usage: $(head -n 3 "$T/out")"
  grep -q '^Exit codes: 0 .*; 1 .*; 2 bad usage' "$T/out" || fail "$flag: no exit codes"
  listed | cut -d' ' -f1 | sort >"$T/names"
  [ "$(cat "$T/names")" = "$promised" ] ||
    fail "$flag lists other operations than promised: $(echo "$promised" | diff "$T/names" - | grep '^[<>]' | tr '\n' ' ')"
done
# Each operation's line in --help is its usage: one argument too many is refused with that line,
# so --help and the argument check cannot disagree.
listed >"$T/usages"
while read -r usage; do
  # shellcheck disable=SC2086  # the usage's words: the operation and its arguments
  set -- $usage
  op=$1
  shift
  refused 2 "$T/in.ppm" "$T/refused.ppm" "$op" "$@" extra
  grep -qF "usage: pictaro-cli INPUT OUTPUT $usage" "$T/err" || fail "$op: wrong count without its usage: $(cat "$T/err")"
done <"$T/usages"
[ ! -e "$T/refused.ppm" ] || fail "bad usage left output"
refused 2 "$T/in.ppm" "$T/refused.ppm" Flip
grep -qxF 'pictaro-cli: Flip takes 1 argument(s), 0 given; usage: pictaro-cli INPUT OUTPUT Flip DIRECTION(fdHorizontal|fdVertical)' "$T/err" ||
  fail "too few arguments: $(cat "$T/err")"
# A malformed argument names itself, then the usage.
refused 2 "$T/in.ppm" "$T/refused.ppm" Rotate ninety 1 ierFast '#000000'
grep -qF 'argument 1 "ninety" is not a number; usage: pictaro-cli INPUT OUTPUT Rotate ANGLE ' "$T/err" ||
  fail "malformed argument: $(cat "$T/err")"
refused 2 "$T/in.ppm" "$T/refused.ppm" NoSuchOperation
{ grep -qF 'unknown operation "NoSuchOperation"' "$T/err" && grep -qF -- '--help' "$T/err"; } ||
  fail "unknown operation: $(cat "$T/err")"
refused 2
{ grep -q '^pictaro-cli: usage: pictaro-cli INPUT OUTPUT ' "$T/err" && [ ! -s "$T/out" ]; } ||
  fail "no arguments: usage on stderr only: $(cat "$T/err")"
echo "cli contract ok"
