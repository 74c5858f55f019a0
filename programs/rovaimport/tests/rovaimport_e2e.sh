#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The real rovaimport from the shell: help and version on standard output
# with status 0, an unknown option refused with one line and the usage, the
# same files under a locale with a decimal comma, and the whole start of a
# session: the example CSV imported with a form, then rova on the two files
# in a virtual X display (SOLVE, QUIT), which must write a report of the 25
# readings.
#
#   rovaimport_e2e.sh ROVAIMPORT ROVA SOURCE_DIR
set -euo pipefail
rovaimport=$1
rova=$2
src=$3

fail() { echo "rovaimport_e2e: $*"; exit 1; }

work=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"

"$rovaimport" --help >help.txt 2>err.txt || fail "--help ended with status $?"
head -1 help.txt | grep -q '^Usage: rovaimport CSV DATA' || fail "--help: $(head -1 help.txt)"
[ ! -s err.txt ] || fail "--help wrote to standard error"
"$rovaimport" --version >version.txt || fail "--version ended with status $?"
grep -qx 'rovaimport (ROVA suite) [0-9.]*' version.txt || fail "--version: $(cat version.txt)"

status=0
"$rovaimport" --sort a.csv b.dat >out.txt 2>err.txt || status=$?
[ "$status" = 1 ] || fail "an unknown option ended with status $status"
[ "$(sed -n 1p err.txt)" = "rovaimport: unknown option '--sort'" ] || fail "unknown option: $(cat err.txt)"
[ "$(sed -n 2p err.txt)" = "Usage: rovaimport CSV DATA [options]" ] || fail "unknown option: no usage"
[ ! -s out.txt ] || fail "unknown option wrote to standard output"

"$rovaimport" "$src/examples/schlumberger.csv" s.dat --form s.crd >import.txt ||
  fail "the import ended with status $?"
grep -q '^s.dat: 25 readings' import.txt || fail "import: $(cat import.txt)"

# Under a locale with a decimal comma the files are the same: the program
# takes the decimal mark from the CSV file and its options, never from the locale.
source "$src/tests/test_locale.sh"
make_comma_locale "$work/locale" || fail "no locale with a decimal comma could be made"
LC_ALL=$comma_locale "$rovaimport" "$src/examples/schlumberger.csv" s2.dat --form s2.crd >import2.txt ||
  fail "the import under $comma_locale ended with status $?"
cmp -s s.dat s2.dat || fail "the data file differs under $comma_locale"
cmp -s s.crd s2.crd || fail "the form file differs under $comma_locale"
[ "$(sed 's/s2\./s./' import2.txt)" = "$(cat import.txt)" ] || fail "the summary differs under $comma_locale"

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || fail "$tool is not installed"
done
source "$src/scripts/virtual_display.sh"
start_virtual_display "$work/xvfb.log"
"$rova" s.dat s.rpt s.crd >console.txt 2>&1 &
pid=$!
"$src/scripts/rova_operator.sh" "$work/shots" solve quit
status=0
for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
wait $pid || status=$?
[ "$status" = 0 ] || { cat console.txt; fail "rova ended with status $status"; }
[ "$(sed -n 14p s.rpt)" = $' No of data = 25\r' ] || fail "the report does not hold the 25 readings"
grep -q $'^     RMS VALUE:  *[0-9.]*\r$' s.rpt || fail "no RMS line in the report"
echo "rovaimport_e2e: imported, and rova wrote its report from the imported files"
