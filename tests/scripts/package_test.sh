#!/usr/bin/env bash
# script/package: the archive holds what a release ships and nothing else, each of its two
# libraries (32-bit, and 64-bit in x64/) is stripped yet exports what the built one exports, each
# debug file holds the symbols, an application of either bitness compiles against the header, and
# the unpacked programs work: tablet_report beside the archive's library against the archive's
# tablet-sim. Runs in the test run's Wine prefix.
#
#   package_test.sh CHECKOUT BIN
set -uo pipefail
root=$1 bin=$2
[ -n "${WINEPREFIX:-}" ] || { echo "FAIL: no WINEPREFIX: run through script/test"; exit 1; }
work=$(mktemp -d "$root/build/package-test.XXXXXX")
sim_pid=""
trap '[ -z "$sim_pid" ] || kill "$sim_pid" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$root/script/package" --no-build "$work" >"$work/out" || { cat "$work/out"; echo "FAIL: script/package"; exit 1; }
version=$(sed -n 's/^project(QorTablet VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
archive="$work/Qor_Tablet-$version.zip"
grep -qx "package: $archive" "$work/out" || fail "script/package did not name $archive"
for folder in "" "x64/"; do
  grep -Eq "^${folder}Qor_Tablet.dll: [0-9]+ bytes stripped \([0-9]+ bytes as built\)$" "$work/out" ||
    fail "no size printed for ${folder}Qor_Tablet.dll"
done

# The listing, folders left out.
expected=$(cd "$root" && {
  printf '%s\n' Qor_Tablet.dll Qor_Tablet.dll.debug tablet-sim.exe tablet_report.exe tablet_canvas.exe README.md
  printf '%s\n' x64/Qor_Tablet.dll x64/Qor_Tablet.dll.debug x64/tablet_canvas.exe
  ls include | sed 's|^|include/|'
  ls service/configs | sed 's|^|configs/|'
  ls service/strokes | sed 's|^|strokes/|'
} | sed "s|^|Qor_Tablet-$version/|" | sort)
listed=$(unzip -Z1 "$archive" | grep -v '/$' | sort)
[ "$listed" = "$expected" ] || fail "the archive lists $(echo $listed), not $(echo $expected)"

unzip -q "$archive" -d "$work/unpacked"
unpacked="$work/unpacked/Qor_Tablet-$version"
# The shipped header is all an application of either bitness needs to call the library.
cat >"$work/app.cpp" <<'APP'
#include "wintab.h"
static_assert(sizeof(LOGCONTEXTA) == 172 && WTI_DEVICES == 100);
UINT Devices() { UINT n = 0; return WTInfoA(WTI_INTERFACE, IFC_NDEVICES, &n) ? n : 0; }
APP
for entry in "i686|" "x86_64|x64/"; do
  IFS='|' read -r arch folder <<<"$entry"
  dll="$unpacked/${folder}Qor_Tablet.dll" built="$bin/${folder}Qor_Tablet.dll"
  $arch-w64-mingw32-g++ -std=c++20 -fsyntax-only -I"$unpacked/include" "$work/app.cpp" ||
    fail "an $arch application does not compile against the archive's include/wintab.h"
  sections() { $arch-w64-mingw32-objdump -h "$1" | awk '$1 ~ /^[0-9]+$/ { print $2 }'; }
  exports() { $arch-w64-mingw32-objdump -p "$1" | sed -n '/^\[Ordinal\/Name Pointer\] Table/,/^$/p'; }
  # Every section but the debug ones (the relocations among them), and the link to the debug file.
  kept=$( (sections "$built" | grep -v '^\.debug'; echo .gnu_debuglink) | tr '\n' ' ')
  [ "$(sections "$dll" | tr '\n' ' ')" = "$kept" ] ||
    fail "the archive's ${folder}Qor_Tablet.dll has $(sections "$dll" | tr '\n' ' '), not $kept"
  sections "$dll.debug" | grep -qx '\.debug_info' || fail "${folder}Qor_Tablet.dll.debug holds no symbols"
  [ "$(stat -c %s "$dll")" -lt "$(stat -c %s "$built")" ] || fail "the archive's ${folder}Qor_Tablet.dll is no smaller"
  [ -n "$(exports "$dll")" ] && [ "$(exports "$dll")" = "$(exports "$built")" ] ||
    fail "the archive's ${folder}Qor_Tablet.dll exports differ from the built one's"
done

# The unpacked programs against each other.
coproc SIM { cd "$unpacked" && exec wine tablet-sim.exe 2>/dev/null; }
sim_pid=$SIM_PID
read -r -t 60 first <&"${SIM[0]}" || first=""
if [ "${first%$'\r'}" = "ready" ]; then
  report_code=0
  (cd "$unpacked" && wine tablet_report.exe </dev/null 2>&1) | tr -d '\r' >"$work/report" || report_code=$?
  [ $report_code -eq 0 ] || { fail "tablet_report ended with $report_code"; cat "$work/report"; }
  grep -Eq "^library version +[0-9]+\.[0-9]+\.[0-9]+ " "$work/report" ||
    { fail "tablet_report printed no library version"; cat "$work/report"; }
  exec {SIM[1]}>&-
  wait "$sim_pid" || fail "tablet-sim did not end well"
  sim_pid=""
else
  fail "the archive's tablet-sim did not start"
fi

[ $failures -eq 0 ] && echo "package: all checks passed"
exit $((failures > 0))
