#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A sheet with a chargeability column through the suite: rovaimport writes
# each reading's chargeability as its annotation; rova opens the sounding
# and quits; rovafit --ip fits the layers' chargeabilities and keeps every
# annotation byte for byte; rova continues from that report and writes the
# annotations and the layers' chargeabilities again byte for byte; rovaplot
# draws it with its chargeability panel.
#
#   ip_sheet_e2e.sh ROVAIMPORT ROVA ROVAFIT ROVAPLOT SOURCE_DIR
set -euo pipefail
rovaimport=$1 rova=$2 rovafit=$3 rovaplot=$4 src=$5

fail() { echo "ip_sheet_e2e: $*"; exit 1; }

work=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
cp "$src/programs/rovaimport/tests/golden/ip_sheet.csv" sheet.csv

"$rovaimport" sheet.csv ves.dat --form ves.crd --layers 4 >import.txt 2>warn.txt ||
  { cat import.txt warn.txt; fail "the import ended with status $?"; }
# The words after the numbers of each reading, in order.
words() { grep -o '  ! .*ma=.*' "$1" | tr -d '\r'; }
[ "$(words ves.dat | wc -l)" = 25 ] || fail "not every reading has its chargeability: $(words ves.dat)"
words ves.dat | grep -qvE ' ma_err=0\.2(5|49)[0-9]*$' && fail "the spread of the repeats is not the error: $(words ves.dat | head -3)"
words ves.dat >imported.words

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
words first.rpt | cmp -s - imported.words || fail "rova's first report changed the annotations"

"$rovafit" first.rpt fit.rpt ves.crd --ip --quiet >fit.txt 2>fit.err ||
  { cat fit.err; fail "rovafit --ip ended with status $?"; }
grep -q '^IP RMS [0-9.]* mV/V, weighted misfit ' fit.txt || fail "no IP misfit: $(tail -3 fit.txt)"
grep -o '  ! ma=.*' fit.rpt | tr -d '\r' | cmp -s - imported.words || fail "rovafit's report changed the annotations"
[ "$(grep -c '  ! m=' fit.rpt)" = 4 ] || fail "the report does not hold the layers' chargeabilities"

run_rova fit.rpt next.rpt
grep '  ! ' fit.rpt | grep -v 'RMS VALUE' >fit.words
grep '  ! ' next.rpt | grep -v 'RMS VALUE' >next.words
cmp -s fit.words next.words || fail "rova continuing from rovafit's report does not keep its annotations"

"$rovaplot" next.rpt ves.png || fail "rovaplot ended with status $?"
[ -s ves.png ] || fail "rovaplot wrote no picture"
echo "ip_sheet_e2e: imported, opened, fitted with chargeabilities, continued and drawn"
