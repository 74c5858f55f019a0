#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# rova under a locale with a decimal comma reads the Schlumberger example and
# its form file, and writes the same report and console output as under the
# C locale: numbers with a decimal point.
#
#   locale_e2e.sh ROVA SOURCE_DIR
set -euo pipefail
rova=$1
src=$2

work=$(mktemp -d)
source "$src/scripts/virtual_display.sh"
source "$src/tests/test_locale.sh"
xvfb_pid=
trap '[ -z "$xvfb_pid" ] || kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
fail() { echo "locale_e2e: $*"; exit 1; }
make_comma_locale "$work/locale" || { echo "locale_e2e: no de_DE locale can be made here"; exit 77; }
start_virtual_display "$work/xvfb.log"

# A session that ends as soon as the window is up (SIGTERM, as Ctrl-C does);
# the report then holds the initial model and every calculated value. A
# display that refuses rova on a busy machine is replaced, twice at most.
session() {  # session FOLDER LC_ALL
  local attempt pid up status
  for attempt in 1 2 3; do
    rm -rf "$1"
    mkdir "$1"
    (cd "$1" && LC_ALL=$2 exec "$rova" "$src/examples/schlumberger.crd" report.crd \
        "$src/examples/form_schlumberger.crd" >console.txt 2>&1) &
    pid=$!
    # Up to 30 s: the machine may be busy with other tests.
    up=
    for _ in $(seq 1 300); do
      xdotool search --pid $pid --name '^ROVA' >/dev/null 2>&1 && { up=1; break; }
      kill -0 $pid 2>/dev/null || break
      sleep 0.1
    done
    [ -n "$up" ] && break
    kill $pid 2>/dev/null || true
    wait $pid 2>/dev/null || true
    if [ $attempt -lt 3 ] && grep -q "no graphics display could be opened" "$1/console.txt"; then
      kill $xvfb_pid 2>/dev/null || true
      start_virtual_display "$work/xvfb.log"
      continue
    fi
    cat "$1/console.txt"
    fail "no window of rova under LC_ALL=$2"
  done
  sleep 0.5
  kill -TERM $pid
  status=0
  wait $pid || status=$?
  [ "$status" = 0 ] || { cat "$1/console.txt"; fail "rova under LC_ALL=$2 ended with status $status"; }
  [ -f "$1/report.crd" ] || fail "rova under LC_ALL=$2 wrote no report"
}
session "$work/c" C
session "$work/comma" "$comma_locale"

same_in_both_locales "$work/c" "$work/comma" console.txt report.crd || exit 1
grep -q '^      1\.00       0\.50     122\.77 ' "$work/comma/report.crd" \
  || fail "the first reading is not in the report as 1.00 0.50 122.77"
echo "locale_e2e: rova writes the same report under LC_ALL=$comma_locale"
