#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# rovagrf under a locale with a decimal comma reads the answers and the
# report, and writes its tables and plot-description file, exactly as under
# the C locale: with a decimal point.
#
#   locale_e2e.sh ROVAGRF SOURCE_DIR
set -euo pipefail
rovagrf=$1
src=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "locale_e2e: $*"; exit 1; }
source "$src/tests/test_locale.sh"
make_comma_locale "$work/locale" || { echo "locale_e2e: no de_DE locale can be made here"; exit 77; }

# Fractional answers: the axis ranges, the origin and the axis lengths.
answers='1.25\n1000.5\n10.5\n1000.5\n2.25 2.75\n6.5\n5.5\n'
run() {  # run FOLDER LC_ALL
  mkdir "$1"
  cp "$src/programs/rovagrf/tests/golden/type3_5layers.crd" "$1/lout.crd"
  (cd "$1" && printf "$answers" | LC_ALL=$2 "$rovagrf" lout.crd rova.grf >console.txt 2>&1) \
    || { cat "$1/console.txt"; fail "rovagrf under LC_ALL=$2 failed"; }
}
run "$work/c" C
run "$work/comma" "$comma_locale"

same_in_both_locales "$work/c" "$work/comma" console.txt outp1.dat outp2.dat outp3.dat rova.grf || exit 1
# The fractional answers were read whole and written with a point.
grep -q '^ *\.1250E+01 ' "$work/comma/rova.grf" || fail "the x minimum 1.25 is not in rova.grf"
grep -q '^ *\.1050E+02 ' "$work/comma/rova.grf" || fail "the y minimum 10.5 is not in rova.grf"
grep -q '2\.25 .*2\.75 .*6\.5' "$work/comma/rova.grf" || fail "the origin 2.25 2.75 is not in rova.grf"
! grep -q '[0-9],[0-9]' "$work/comma/outp1.dat" "$work/comma/outp2.dat" "$work/comma/rova.grf" \
  || fail "a decimal comma was written"
echo "locale_e2e: rovagrf writes the same files under LC_ALL=$comma_locale"
