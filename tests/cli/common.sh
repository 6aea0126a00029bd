# Sourced by the pictaro-cli test scripts: `. "$(dirname "$0")/common.sh"`, with the path of
# pictaro-cli as the script's first argument. Every file the tests make lives in $T, which goes
# away when the script ends.
set -u
CLI=$1
T=$(mktemp -d)
trap 'rm -rf "$T"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
expect() {  # expect CODE ARGS...
  want=$1; shift
  "$CLI" "$@" >"$T/out" 2>"$T/err"; got=$?
  [ "$got" = "$want" ] || fail "pictaro-cli $* exited $got, expected $want: $(cat "$T/err")"
}
# The pixel bytes of a binary PPM written by pictaro-cli, as decimal numbers on one line; with N,
# the last N bytes of the file only.
pixels() {  # pixels FILE [N]
  if [ $# -gt 1 ]; then tail -c "$2" "$1"; else tail -c +$(($(head -3 "$1" | wc -c) + 1)) "$1"; fi |
    od -An -v -tu1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//'
}
# Writes a text PPM and its binary form as the tool saves it.
ppm() {  # ppm NAME W H PIXELS...
  name=$1 w=$2 h=$3; shift 3
  printf 'P3\n%s %s\n255\n%s\n' "$w" "$h" "$*" > "$T/$name.txt.ppm"
  expect 0 "$T/$name.txt.ppm" "$T/$name.ppm" Copy
}
