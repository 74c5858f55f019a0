#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# rovacfg under a locale with a decimal comma reads fractional ranges and
# writes the same form file as under the C locale: with decimal points.
# Without a display no adapter question is asked, so the answers can be piped.
#
#   locale_e2e.sh ROVACFG SOURCE_DIR
set -euo pipefail
rovacfg=$1
src=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "locale_e2e: $*"; exit 1; }
source "$src/tests/test_locale.sh"
make_comma_locale "$work/locale" || { echo "locale_e2e: no de_DE locale can be made here"; exit 77; }
unset DISPLAY WAYLAND_DISPLAY

# No mouse driver, Enter for input type, array type and RMS method, then the
# four ranges and the number of layers.
answers='n\n\n\n1.5\n1000.25\n0.75\n10000.5\n5\n'
run() {  # run FOLDER LC_ALL
  mkdir "$1"
  (cd "$1" && printf "$answers" | LC_ALL=$2 "$rovacfg" form.crd >console.txt 2>&1) \
    || { cat "$1/console.txt"; fail "rovacfg under LC_ALL=$2 failed"; }
}
run "$work/c" C
run "$work/comma" "$comma_locale"

same_in_both_locales "$work/c" "$work/comma" console.txt form.crd || exit 1
grep -q '|        1\.50000000      1000\.25000000\*' "$work/comma/form.crd" \
  || fail "the distance range 1.5 to 1000.25 is not in the form file"
grep -q '|        0\.75000000     10000\.50000000\*' "$work/comma/form.crd" \
  || fail "the resistivity range 0.75 to 10000.5 is not in the form file"
echo "locale_e2e: rovacfg writes the same form file under LC_ALL=$comma_locale"
