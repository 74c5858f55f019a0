#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Workbooks through rovaimport: .xlsx, .ods and .xls files made here
# (make_workbooks.py) import to the same sounding files as the CSV files of
# the same sheets, but for the note naming the source: the first sheet with
# a header by default (numbers stored as numbers, text cells with decimal
# commas, a formula cell by its stored value), a sheet chosen by name and by
# number, a workbook of a sheet per station as a profile, and rows numbered
# as the sheet numbers them.
#
#   workbook_e2e.sh ROVAIMPORT PYTHON SOURCE_DIR
set -euo pipefail
rovaimport=$1
python=$2
src=$3

fail() { echo "workbook_e2e: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
"$python" "$src/programs/rovaimport/tests/make_workbooks.py" . || fail "the workbooks were not made"

# The same file but for line 3, the note naming the source.
same() { cmp -s <(sed 3d "$1") <(sed 3d "$2") || fail "$1 and $2 differ: $(diff <(sed 3d "$1") <(sed 3d "$2"))"; }

"$rovaimport" ves1.csv ves1.dat --title "VES 1" >/dev/null
"$rovaimport" ves2.csv ves2.dat --title "VES 2" >/dev/null
"$rovaimport" stations.csv csv/line.txt --profile --form csv/form.crd >/dev/null
for ext in xlsx ods xls; do
  "$rovaimport" "sounding.$ext" "first.$ext.dat" --title "VES 1" >out.txt 2>err.txt || fail "$ext: $(cat err.txt)"
  grep -qF "first.$ext.dat: 4 readings from lines 2 to 5 of sounding.$ext, sheet VES 1," out.txt ||
    fail "$ext: the summary does not name the sheet: $(cat out.txt)"
  [ "$(sed -n 3p "first.$ext.dat" | tr -d '\r')" = "Imported from sounding.$ext, sheet VES 1, lines 2 to 5" ] ||
    fail "$ext: line 3 is $(sed -n 3p "first.$ext.dat")"
  same "first.$ext.dat" ves1.dat
  "$rovaimport" "sounding.$ext" "named.$ext.dat" --sheet "VES 2" --title "VES 2" >/dev/null || fail "$ext --sheet name"
  same "named.$ext.dat" ves2.dat
  "$rovaimport" "sounding.$ext" "numbered.$ext.dat" --sheet 3 --title "VES 2" >/dev/null || fail "$ext --sheet 3"
  same "numbered.$ext.dat" ves2.dat
  status=0
  "$rovaimport" "sounding.$ext" none.dat --sheet 9 >out.txt 2>err.txt || status=$?
  [ "$status" = 1 ] && [ ! -e none.dat ] && [ ! -s out.txt ] || fail "$ext --sheet 9: status $status"
  [ "$(cat err.txt)" = "rovaimport: sounding.$ext: --sheet \"9\": the workbook has no such sheet; its sheets are 1 \"Notes\", 2 \"VES 1\", 3 \"VES 2\"" ] ||
    fail "$ext --sheet 9: $(cat err.txt)"
  "$rovaimport" "stations.$ext" "$ext/line.txt" --profile --sheets all --form "$ext/form.crd" >out.txt 2>err.txt ||
    fail "$ext --sheets all: $(cat err.txt)"
  for f in line.txt form.crd S-1.crd S-2.crd S-3.crd; do
    [ -e "$ext/$f" ] || fail "$ext --sheets all: no $f"
  done
  cmp -s "$ext/line.txt" csv/line.txt || fail "$ext: the profile files differ"
  cmp -s "$ext/form.crd" csv/form.crd || fail "$ext: the form files differ"
  for s in S-1 S-2 S-3; do same "$ext/$s.crd" "csv/$s.crd"; done
done
# A title row and empty rows in a sheet: the title is the sounding's, and
# messages number the sheet's rows.
"$rovaimport" gaps.xlsx gaps.dat >out.txt 2>err.txt || fail "gaps.xlsx: $(cat err.txt)"
[ "$(cat err.txt)" = 'rovaimport: warning: gaps.xlsx, sheet Gaps, line 7, column 3 (rhoa): left out: "x" is not a number' ] ||
  fail "gaps.xlsx: $(cat err.txt)"
grep -qF "gaps.dat: 2 readings from lines 3 to 6 of gaps.xlsx, sheet Gaps," out.txt || fail "gaps.xlsx: $(cat out.txt)"
[ "$(sed -n 2p gaps.dat | cut -c1-13)" = "VES 7, line B" ] || fail "gaps.xlsx: the title is $(sed -n 2p gaps.dat)"

# A file named as a workbook that is not one: one line, nothing written.
echo "ab2,mn2,rhoa" >text.xlsx
status=0
"$rovaimport" text.xlsx none.dat >out.txt 2>err.txt || status=$?
[ "$status" = 1 ] && [ ! -e none.dat ] && [ "$(wc -l <err.txt)" = 1 ] || fail "text.xlsx: status $status: $(cat err.txt)"
grep -q '^rovaimport: text.xlsx: cannot be read as a workbook (XLSX' err.txt || fail "text.xlsx: $(cat err.txt)"
echo "workbook_e2e: passed"
