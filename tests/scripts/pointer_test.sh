#!/usr/bin/env bash
# The pen drives the system pointer: under script/run-app (a desktop of the run's own), a window
# over the whole screen gets the pen's mouse messages where the system context maps the pen, the
# tip's press and release as the left button and the lower side switch's as the right one, and
# the pointer ends where the pen last was.
#
#   pointer_test.sh CHECKOUT BIN
set -uo pipefail
root=$1 bin=$2
work=$(mktemp -d "$root/build/pointer test.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$bin/pointer_window.exe" "$work/"
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# On the built-in tablet (44705 × 27941 lines) over Wine's 1024 × 768 screen: a pixel for each
# 44705/1024 lines across and 27941/768 down, truncated.
cat >stroke.txt <<'STROKE'
0    x=22352 y=13970                    # the middle: pixel 511, 384
50   x=0 y=0                            # the top left corner: pixel 0, 0
100  x=44704 y=27940                    # the last column and row: pixel 1023, 767
150  x=22352 y=13970 buttons=1          # the tip down in the middle
200  x=11176 y=6985 buttons=1           # dragged to pixel 255, 192
250  x=11176 y=6985 buttons=0           # lifted
275  x=11176 y=6985 buttons=2           # the lower side switch: the right button
300  x=11176 y=6985 buttons=0
350  out
STROKE

"$root/script/run-app" --no-build --timeout 120 --play stroke.txt ./pointer_window.exe >out 2>err </dev/null
code=$?
tr -d '\r' <out >out.txt
show() { echo "--- output:"; cat out.txt; echo "--- errors:"; cat err; }
[ $code -eq 0 ] || fail "pointer_window ended with $code"
grep -qx "screen 0 0 1024 768" out.txt || fail "not Wine's 1024 × 768 screen"
grep -qx "system extent 1024 768" out.txt || fail "the system context does not take the system's screen"
moves=$(grep '^move ' out.txt)
[ "$(head -n 1 <<<"$moves")" = "move 511 384" ] || fail "the first move is not to the middle"
grep -qx "move 0 0" <<<"$moves" || fail "no move to the top left corner"
grep -qx "move 1023 767" <<<"$moves" || fail "no move to the last column and row"
while read -r _ x y; do
  [ "$x" -ge 0 ] && [ "$x" -le 1023 ] && [ "$y" -ge 0 ] && [ "$y" -le 767 ] || fail "a move off the screen: $x $y"
done <<<"$moves"
[ "$(grep -v '^move ' out.txt | grep -v '^screen\|^system\|^context')" = "$(printf '%s\n' \
  "left-down 511 384" "left-up 255 192" "right-down 255 192" "right-up 255 192" "cursor 255 192")" ] ||
  fail "the clicks are not where the pen pressed them"
[ $failures -eq 0 ] || show
[ $failures -eq 0 ] && echo "pointer: all checks passed"
exit $((failures > 0))
