#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The unit of the data through the suite: rovaimport records it in the
# sounding data file; rova, rovafit and rovaprofile refuse a form file that
# reads the values in the other unit, naming both files and both units, and
# write nothing; --input-type overrides the form; rovacfg --data proposes the
# data's unit as the default answer.
#
#   units_e2e.sh ROVAIMPORT ROVA ROVAFIT ROVAPROFILE ROVACFG SOURCE_DIR
set -euo pipefail
rovaimport=$1
rova=$2
rovafit=$3
rovaprofile=$4
rovacfg=$5
src=$6

fail() { echo "units_e2e: $*"; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
unset DISPLAY WAYLAND_DISPLAY

"$rovaimport" "$src/examples/schlumberger.csv" s.dat --form s.crd >/dev/null || fail "import: status $?"
[ "$(head -1 s.dat | tr -d '\r')" = "******ROVAINPT******************************************  ! unit=ohm-m" ] ||
  fail "the data file's line 1: $(head -1 s.dat)"
[ "$(sed -n 4p s.crd | cut -c61)" = 2 ] || fail "the imported form's input type: $(sed -n 4p s.crd)"
# The same form, answered for resistances.
sed '4s/^\(.\{60\}\)2/\11/' s.crd >ohm.crd
[ "$(sed -n 4p ohm.crd | cut -c61)" = 1 ] || fail "ohm.crd: $(sed -n 4p ohm.crd)"

# Each program refuses the pair with one line naming both files and units.
expect_refusal() {
  local name=$1 target=$2
  shift 2
  local status=0
  "$@" >out.txt 2>err.txt || status=$?
  [ "$status" = 1 ] || fail "$name: status $status ($(cat err.txt))"
  [ "$(wc -l <err.txt)" -ge 1 ] || fail "$name: no message"
  for word in "$name: " "s.dat holds apparent resistivities in ohm-m" "ohm.crd reads its values as resistances in ohm"; do
    grep -qF "$word" err.txt || fail "$name: the message lacks \"$word\": $(cat err.txt)"
  done
  [ ! -e "$target" ] || fail "$name: $target was written"
}
expect_refusal rova out.rpt "$rova" s.dat out.rpt ohm.crd
grep -qF "rovacfg --data s.dat proposes it" err.txt || fail "rova: no fix: $(cat err.txt)"
[ ! -s out.txt ] || fail "rova wrote on standard output: $(cat out.txt)"
expect_refusal rovafit fit.rpt "$rovafit" s.dat fit.rpt ohm.crd --quiet --no-equivalence
grep -qF -- "--input-type ohm-m to override the form" err.txt || fail "rovafit: no fix: $(cat err.txt)"
printf 'station,position,data,form\nS1,0,s.dat,ohm.crd\nS2,10,s.dat,s.crd\n' >line.csv
expect_refusal rovaprofile outdir "$rovaprofile" line.csv outdir --quiet --no-equivalence
grep -qF "station S1" err.txt || fail "rovaprofile: the station is not named: $(cat err.txt)"
! grep -qF "station S2" err.txt || fail "rovaprofile: S2 was refused: $(cat err.txt)"

# --input-type reads the data as the user says, whatever the form.
"$rovafit" s.dat fit.rpt ohm.crd --quiet --no-equivalence --max-iterations 3 --input-type ohm-m \
  >/dev/null 2>err.txt || fail "rovafit --input-type ohm-m: $(cat err.txt)"
[ -s fit.rpt ] || fail "rovafit --input-type: no report"
"$rovaprofile" line.csv outdir --quiet --no-equivalence --max-iterations 3 --input-type ohm-m \
  >/dev/null 2>err.txt || fail "rovaprofile --input-type ohm-m: $(cat err.txt)"
[ -s outdir/S1.crd ] || fail "rovaprofile --input-type: no report of S1"

# rovacfg --data: Enter at the data type question answers the data's unit
# (no display here: no adapter question is asked).
answers='n\n\n\n\n1\n1000\n1\n10000\n5\n'
printf "$answers" | "$rovacfg" --data s.dat new.crd >out.txt 2>err.txt || fail "rovacfg --data: $(cat err.txt)"
[ "$(sed -n 4p new.crd | cut -c61)" = 2 ] || fail "rovacfg --data: line 4 is $(sed -n 4p new.crd)"
grep -qF "(Ohm = 1, Ohm-m = 2 <default=2>) ? " out.txt || fail "rovacfg --data: $(cat out.txt)"
grep -qF "        You selected Ohm-m type" out.txt || fail "rovacfg --data: $(cat out.txt)"
grep -qxF "rovacfg: s.dat holds apparent resistivities in ohm-m; Enter at the input type question answers 2" \
  err.txt || fail "rovacfg --data: $(cat err.txt)"
# Without it the dialogue is the one it has always been.
printf "$answers" | "$rovacfg" plain.crd >out.txt 2>/dev/null || fail "rovacfg: status $?"
[ "$(sed -n 4p plain.crd | cut -c61)" = 1 ] || fail "rovacfg: line 4 is $(sed -n 4p plain.crd)"
grep -qF "(Ohm = 1, Ohm-m = 2 <default=1>) ? " out.txt || fail "rovacfg: $(cat out.txt)"
cmp -s <(sed 4d new.crd) <(sed 4d plain.crd) ||
  fail "rovacfg --data changed more than the input type"
# A data file that records no unit keeps the default, and says so.
cp "$src/examples/schlumberger.crd" old.dat
printf "$answers" | "$rovacfg" --data old.dat old.crd >/dev/null 2>err.txt || fail "rovacfg --data old: $(cat err.txt)"
[ "$(sed -n 4p old.crd | cut -c61)" = 1 ] || fail "rovacfg --data old: line 4 is $(sed -n 4p old.crd)"
grep -qF "does not record the unit" err.txt || fail "rovacfg --data old: $(cat err.txt)"
status=0
"$rovacfg" --data none.dat x.crd </dev/null >/dev/null 2>err.txt || status=$?
[ "$status" = 1 ] && [ ! -e x.crd ] || fail "rovacfg --data of a missing file: status $status"
echo "units_e2e: passed"
