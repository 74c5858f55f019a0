#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A student's field sheet through the whole suite: a Schlumberger sounding
# with MN/2, AB/2 and four repeated resistances a row (one of them negative,
# one repeat not read, one spacing read three times, segments with several
# MN/2, about 1.3e5 ohm-m at AB/2 = 4000 m). It imports in one command with a
# summary naming what was left out; rova opens it and quits; rovafit fits it
# and writes its report and table; rova continues from that report and
# writes it again byte for byte, errors kept; rovagrf and rovaplot read it.
#
#   field_sheet_e2e.sh ROVAIMPORT ROVA ROVAFIT ROVAGRF ROVAPLOT SOURCE_DIR
set -euo pipefail
rovaimport=$1 rova=$2 rovafit=$3 rovagrf=$4 rovaplot=$5 src=$6

fail() { echo "field_sheet_e2e: $*"; exit 1; }

work=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
cp "$src/programs/rovaimport/tests/golden/field_sheet.csv" sheet.csv

"$rovaimport" sheet.csv ves.dat --form ves.crd --layers 3 >import.txt 2>warn.txt ||
  { cat import.txt warn.txt; fail "the import ended with status $?"; }
grep -q '^ves.dat: 36 readings from lines 3 to 38 of sheet.csv, Schlumberger array, resistance in ohm$' import.txt ||
  fail "summary: $(cat import.txt)"
grep -q 'the mean of its repeats (up to 4)' import.txt || fail "no word on the repeats: $(cat import.txt)"
grep -q '^  left out: 1 reading' import.txt || fail "no count of what was left out: $(cat import.txt)"
[ "$(cat warn.txt)" = 'rovaimport: warning: sheet.csv, line 18, column 5 (R3 (ohm)): left out: "-3.7888" is not above 0' ] ||
  fail "warning: $(cat warn.txt)"
[ "$(sed -n 2p ves.dat)" = $'VES 12 Kiln Hill field sheet of group 3  36\r' ] || fail "title: $(sed -n 2p ves.dat)"
grep -q $'^Left out: line 18 R3 (ohm) -3.7888\r$' ves.dat || fail "the file's notes do not name the reading left out"

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
source "$src/scripts/virtual_display.sh"
start_virtual_display "$work/xvfb.log"
run_rova() {  # DATA REPORT: rova opened on DATA, quitting at once
  "$rova" "$1" "$2" ves.crd >console.txt 2>&1 &
  local pid=$! status=0
  "$src/scripts/rova_operator.sh" "$work/shots" quit
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  wait $pid || status=$?
  [ "$status" = 0 ] || { cat console.txt; fail "rova $1 ended with status $status"; }
}
run_rova ves.dat first.rpt
grep -q $'^   4000.00     100.00   1.3[0-9]E+05 ' first.rpt || fail "the value at 4000 m is not kept: $(grep 4000.00 first.rpt)"

"$rovafit" ves.dat fit.rpt ves.crd --table fit.tsv --quiet >fit.txt 2>fit.err ||
  { cat fit.err; fail "rovafit ended with status $?"; }
[ -s fit.tsv ] || fail "rovafit wrote no table"
[ "$(grep -c 'err=' fit.rpt)" = 36 ] || fail "the report does not carry the readings' errors"
grep -q $'^   4000.00     100.00   1.3[0-9]E+05 ' fit.rpt || fail "the fitted report lost the value at 4000 m"

run_rova fit.rpt next.rpt
# rova writes the RMS line without rovafit's words of how the fit was weighted.
sed -E '/RMS VALUE:/{s/ (unweighted|chi2=[^ \r]* floor=[^ \r]*)//;s/  !\r$/\r/}' fit.rpt >fit.rova
cmp -s fit.rova next.rpt || fail "rova continuing from rovafit's report does not write it again"

# (the fitted basement is some 3e6 ohm-m, beyond the readings: the axis goes to 1e9)
printf '0.5\n5000\n100\n1e9\n\n\n\n' | "$rovagrf" fit.rpt ves.grf >grf.txt 2>grf.err ||
  { cat grf.err; fail "rovagrf ended with status $?"; }
[ "$(tail -1 outp2.dat)" = $' 4000.0 132000.0\r' ] || fail "rovagrf's observed table ends with $(tail -1 outp2.dat)"
"$rovaplot" fit.rpt ves.png || fail "rovaplot ended with status $?"
[ -s ves.png ] || fail "rovaplot wrote no picture"
echo "field_sheet_e2e: imported, opened, fitted, continued, tabled and drawn"
