#!/usr/bin/env bash
# script/run-app with tablet_canvas as the application, run as any Wintab application runs: from a
# directory without Qor_Tablet.dll (its path with a space, as Windows paths often have), loading
# "Wintab32.dll" through the system's search. The played signature must arrive whole, through the
# copy run-app placed in the system directory of the canvas's bitness (the 32-bit canvas and the
# 64-bit one); the application's exit code must come through; and each run must leave nothing of
# its own behind.
#
#   run_app_test.sh CHECKOUT BIN
set -uo pipefail
root=$1 bin=$2
work=$(mktemp -d "$root/build/run-app test.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$bin/tablet_canvas.exe" "$work/"
mkdir "$work/x64"
cp "$bin/x64/tablet_canvas.exe" "$work/x64/"
cp "$bin/strokes/signature.txt" "$work/the signature.txt"
cd "$work"
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs script/run-app with these arguments; its exit code in `code`, its output in out and err.
run_app() {
  "$root/script/run-app" --no-build "$@" >out 2>err </dev/null &
  local pid=$!
  code=0
  wait $pid || code=$?
  tr -d '\r' <out >out.txt
  [ ! -e "$root/build/wine-runs/$pid" ] || fail "run $pid (run-app $*) left its Wine prefix: $(cd "$root/build/wine-runs/$pid" && find . | head -5 | tr "\n" " ")"
}
show() { echo "--- output:"; cat out.txt; echo "--- errors:"; cat err; }

# The stroke, played once the canvas has enabled its context: the whole of it, to the canvas of
# either bitness, through the library of its bitness that run-app placed in the system directory
# (Wine names it system32 to a 32-bit program too; no other Wintab32.dll may be loaded).
signature=""
for entry in "32|./tablet_canvas.exe" "64|./x64/tablet_canvas.exe"; do
  IFS='|' read -r bits canvas <<<"$entry"
  before=$failures
  run_app --play "the signature.txt" "$canvas" --library Wintab32.dll --exit-after 1 --save "picture$bits.png"
  [ $code -eq 0 ] || fail "the $bits-bit canvas ended with $code"
  received=$(sed -n 's/^packets received: //p' out.txt)
  [ "${received:-0}" -gt 0 ] 2>/dev/null || fail "the $bits-bit canvas received no packets"
  grep -qx "packets lost: 0" out.txt || fail "the $bits-bit canvas lost packets"
  grep -qix 'library: c:\\windows\\\(system32\|syswow64\)\\wintab32\.dll' out.txt ||
    fail "the $bits-bit canvas did not load the Wintab32.dll run-app placed"
  grep -q "^run-app: context 0x[0-9A-F]* of process [0-9]* is enabled: playing " err || fail "run-app did not wait for the context"
  grep -q "^run-app: played [1-9][0-9]* readings$" err || fail "run-app did not play the stroke"
  [ -s "picture$bits.png" ] || fail "no picture saved by the $bits-bit canvas"
  [ -z "$signature" ] || [ "$received" = "$signature" ] || fail "the $bits-bit canvas received $received packets, not $signature"
  signature=$received
  [ $failures -eq $before ] || show
done

# The application's exit code comes through, also when it ends before it enables a context.
cases=(
  "2|--bogus"
  "1|--library no-such-wintab.dll --exit-after 1"
)
for entry in "${cases[@]}"; do
  expected=${entry%%|*}
  read -r -a arguments <<<"${entry#*|}"
  run_app --play "the signature.txt" ./tablet_canvas.exe "${arguments[@]}"
  [ $code -eq "$expected" ] || { fail "tablet_canvas ${arguments[*]}: exit $code, not $expected"; show; }
done

# A set-up of its own, commands while the application runs, two strokes in turn after a delay,
# and the library's trace beside the application.
printf '%s\n' '# the second tablet of the set-up' 'get 2/0/7,29/0/0' >commands.txt
run_app --config "$bin/configs/two-tablets.ini" --sim-commands commands.txt --trace --delay 50 \
  --play "the signature.txt" --play "the signature.txt" ./tablet_canvas.exe --library Wintab32.dll --exit-after 2
[ $code -eq 0 ] || fail "two strokes: the canvas ended with $code"
grep -q "^run-app: tablet-sim: get 2/0/7,29/0/0: ok 4F7276656C6120516F7220536B657463682053" err ||
  fail "the set-up's tablet 7 did not answer its name"
[ "$(grep -c "^run-app: context 0x[0-9A-F]* of process [0-9]* is enabled: waiting 50 ms$" err)" -eq 2 ] ||
  fail "run-app did not wait before each stroke"
[ "$(grep -c "^run-app: played [1-9][0-9]* readings$" err)" -eq 2 ] || fail "run-app did not play both strokes"
trace=$(sed -n 's/^run-app: trace: //p' err | head -n 1)
[ -n "$trace" ] && grep -q "WTOpen" "$trace" || fail "no trace of the canvas's calls (${trace:-none printed})"
[ $failures -eq 0 ] || show

# An application that runs past --timeout is ended, and the run fails; a command answered with
# an error ends the run too.
run_app --timeout 1 ./tablet_canvas.exe --library Wintab32.dll --exit-after 1
[ $code -eq 124 ] || fail "past its timeout: exit $code, not 124"
grep -q "^run-app: ./tablet_canvas.exe ran past 1 s: ended$" err || fail "run-app did not say the application ran too long"
echo "get 2/0/9,29/0/0" >commands.txt
run_app --sim-commands commands.txt ./tablet_canvas.exe --library Wintab32.dll --exit-after 1
[ $code -eq 1 ] || fail "a refused command: exit $code, not 1"

# Bad usage of run-app itself, and an application that is no Windows program.
cp "the signature.txt" not-a-program.exe
for arguments in "" "--play" "--play no-such-script.txt ./tablet_canvas.exe" "./no-such-app.exe" "./not-a-program.exe" \
                 "--timeout soon ./tablet_canvas.exe" "--delay ./tablet_canvas.exe" \
                 "--config no-such-setup.ini ./tablet_canvas.exe" "--sim-commands no-such-file ./tablet_canvas.exe"; do
  run_app $arguments
  [ $code -eq 2 ] || fail "run-app $arguments: exit $code, not 2"
done

[ $failures -eq 0 ] && echo "run-app: all checks passed"
exit $((failures > 0))
