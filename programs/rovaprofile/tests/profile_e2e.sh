#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A profile from end to end with the real programs: the example CSV of 15
# stations split by rovaimport --profile, every station fitted together by
# rovaprofile --lateral, rova's reading of a station's report, and the
# section drawn by rovaplot --section as PNG, SVG and PDF; then a profile
# with a station that cannot be fitted, which is named while the others are
# written.
#
#   profile_e2e.sh ROVAIMPORT ROVAPROFILE ROVAPLOT SOURCE_DIR
set -euo pipefail
rovaimport=$1
rovaprofile=$2
rovaplot=$3
src=$4

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "profile_e2e: $*"; exit 1; }

"$rovaprofile" --help | head -1 | grep -q '^Usage: rovaprofile PROFILE OUTDIR' || fail "--help"
[ "$("$rovaprofile" --version)" = "rovaprofile (ROVA suite) $(sed -n 's/^project(rova_suite VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")" ] \
  || fail "--version: $("$rovaprofile" --version)"

mkdir "$work/line"
"$rovaimport" "$src/examples/profile.csv" "$work/line/line.txt" --profile --position Position \
  --form "$work/line/form.crd" --layers 3 >"$work/import.out" || fail "rovaimport status $?"
[ "$(ls "$work/line" | grep -c '^P[0-9][0-9]\.crd$')" = 15 ] || fail "not 15 sounding files: $(ls "$work/line")"
[ "$(head -1 "$work/line/line.txt")" = "$(printf 'station\tposition\televation\tdata\tform')" ] \
  || fail "profile header: $(head -1 "$work/line/line.txt")"

"$rovaprofile" "$work/line/line.txt" "$work/out" --lateral 0.3 >"$work/fit.out" 2>"$work/fit.err" \
  || fail "rovaprofile status $?: $(cat "$work/fit.err")"
[ "$(grep -c ': RMS ' "$work/fit.out")" = 15 ] || fail "not a line per station: $(cat "$work/fit.out")"
tail -1 "$work/fit.out" | grep -q '^15 of 15 stations fitted' || fail "summary: $(tail -1 "$work/fit.out")"
[ "$(wc -l <"$work/out/profile.tsv")" = 46 ] || fail "the table should hold a header and 45 layer rows"
head -3 "$work/out/P07.crd" | grep -q ROVAOUTP || fail "P07.crd is not a report"
# A station's report is continued as any other.
"$(dirname "$rovaprofile")/../rovafit/rovafit" "$work/out/P07.crd" "$work/cont.crd" "$work/line/form.crd" \
  --no-equivalence --quiet >/dev/null 2>"$work/cont.err" || fail "rovafit from P07.crd: $(cat "$work/cont.err")"

for out in s.png s.svg s.pdf; do
  "$rovaplot" --section "$work/out/profile.tsv" "$work/$out" --size 900x700 --dpi 72 --misfit 2>"$work/plot.err" \
    || fail "rovaplot --section $out status $?: $(cat "$work/plot.err")"
  [ -s "$work/$out" ] || fail "no $out"
done
xmllint --noout "$work/s.svg" || fail "the SVG is not well-formed"
head -c 5 "$work/s.pdf" | grep -q '%PDF-' || fail "not a PDF"
# The section's scales from the command line: a fixed colour range, a log
# depth axis (its title turned, a word a line in the text), the values in
# the blocks.
"$rovaplot" --section "$work/out/profile.tsv" "$work/scaled.pdf" --colour-range 2-2000 --depth-scale log \
  --depth-max 120 --values 2>"$work/plot.err" || fail "rovaplot --section with scales: $(cat "$work/plot.err")"
pdftotext -raw "$work/scaled.pdf" "$work/scaled.txt"
grep -qx 'scale)' "$work/scaled.txt" || fail "no log depth axis"
grep -q 'veiled: below the depth of investigation' "$work/scaled.txt" || fail "no legend of the veil"
grep -qx 'out' "$work/scaled.txt" || fail "the title is not the profile's folder"

# A station whose data file is missing: named with its line, the others
# written, status 1.
{ cat "$work/line/line.txt"; printf 'P99\t400\t\tmissing.crd\tform.crd\n'; } >"$work/line/broken.txt"
status=0
"$rovaprofile" "$work/line/broken.txt" "$work/out2" --no-equivalence --quiet >"$work/b.out" 2>"$work/b.err" || status=$?
[ "$status" = 1 ] || fail "a missing station: status $status"
grep -q "^rovaprofile: station P99 ($work/line/broken.txt, line 17): " "$work/b.err" || fail "not named: $(cat "$work/b.err")"
grep -q '^15 of 16 stations fitted (not fitted: P99)' "$work/b.out" || fail "summary: $(cat "$work/b.out")"
[ -s "$work/out2/P15.crd" ] || fail "the others were not written"

# A station name that would leave the output folder is refused by rovaimport.
printf 'Station,Position,AB/2,MN/2,Rhoa\n../x,0,1,0.5,100\n../x,0,2,0.5,90\n' >"$work/evil.csv"
status=0
"$rovaimport" "$work/evil.csv" "$work/evil.txt" --profile 2>"$work/evil.err" >/dev/null || status=$?
[ "$status" = 1 ] || fail "a station name with a path: status $status"
grep -q 'holds a path separator' "$work/evil.err" || fail "$(cat "$work/evil.err")"
[ ! -e "$work/x.crd" ] && [ ! -e "$work/evil.txt" ] || fail "a file was written"
echo "profile_e2e: ok"
