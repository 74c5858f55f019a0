#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The real rovafit: --help, --version, a bad option; a refinement of the
# bundled Schlumberger example with a held layer and its table; then the real
# rova continuing from the fitted report in a virtual display and quitting at
# once, which must write the same report byte for byte.
#
#   rovafit_e2e.sh ROVAFIT ROVA SOURCE_DIR
set -euo pipefail
rovafit=$1
rova=$2
src=$3

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "rovafit_e2e: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
xvfb_pid=
trap '[ -n "$xvfb_pid" ] && kill $xvfb_pid 2>/dev/null; rm -rf "$work"' EXIT
fail() { echo "rovafit_e2e: $*"; exit 1; }

data=$src/examples/schlumberger.crd
form=$src/examples/form_schlumberger.crd

"$rovafit" --help >"$work/help" || fail "--help status $?"
head -1 "$work/help" | grep -q '^Usage: rovafit DATA REPORT FORM' || fail "--help: $(head -1 "$work/help")"
grep -q -- '--equivalence P' "$work/help" || fail "--help does not list --equivalence"
[ "$("$rovafit" --version)" = "rovafit (ROVA suite) $(sed -n 's/^project(rova_suite VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")" ] \
  || fail "--version: $("$rovafit" --version)"

status=0
"$rovafit" "$data" "$work/bad.crd" "$form" --bogus >"$work/bad.out" 2>"$work/bad.err" || status=$?
[ "$status" = 1 ] || fail "unknown option: status $status"
[ "$(head -1 "$work/bad.err")" = "rovafit: unknown option '--bogus'" ] || fail "unknown option: $(cat "$work/bad.err")"
grep -q '^Usage: rovafit' "$work/bad.err" || fail "unknown option: no usage line"
[ ! -e "$work/bad.crd" ] || fail "unknown option: a report was written"

"$rovafit" "$data" "$work/fit.crd" "$form" --fix r1 --table "$work/fit.tsv" >"$work/fit.out" 2>"$work/fit.err" \
  || fail "rovafit status $?: $(cat "$work/fit.err")"
[ -s "$work/fit.crd" ] || fail "no report"
[ "$(head -1 "$work/fit.tsv")" = $'parameter\tvalue\tlow\thigh\theld\tvalue at bound\tlow at bound\thigh at bound' ] || fail "table header"
grep -q $'^r1\t.*\tyes\t' "$work/fit.tsv" || fail "r1 not held in the table"
grep -q '^ranges: ' "$work/fit.out" || fail "no ranges in the console table"

# A console nobody reads (| head) costs console lines, never the files.
{ "$rovafit" "$data" "$work/piped.crd" "$form" --table "$work/piped.tsv"; echo $? >"$work/piped.status"; } \
  2>"$work/piped.err" | head -1 >/dev/null
[ "$(cat "$work/piped.status")" = 0 ] || fail "rovafit | head: status $(cat "$work/piped.status"): $(cat "$work/piped.err")"
[ -s "$work/piped.crd" ] || fail "rovafit | head: no report"
[ -s "$work/piped.tsv" ] || fail "rovafit | head: no table"

# Ctrl-C once the fit has ended: the fitted report stays; the run ends by
# itself (status 1 with the ranges missing, or 0 when they were done first).
"$rovafit" "$data" "$work/int.crd" "$form" >"$work/int.out" 2>"$work/int.err" &
pid=$!
for _ in $(seq 1 200); do grep -q '^computing the ranges' "$work/int.out" && break; sleep 0.01; done
kill -INT $pid 2>/dev/null || true
status=0
wait $pid || status=$?
[ "$status" = 0 ] || [ "$status" = 1 ] || fail "Ctrl-C during the ranges: status $status"
[ -s "$work/int.crd" ] || fail "Ctrl-C during the ranges: no report"
[ "$status" = 0 ] || grep -q 'the ranges are missing' "$work/int.err" || fail "Ctrl-C: $(cat "$work/int.err")"

# rova continues from the report and quits at once.
source "$src/scripts/virtual_display.sh"
start_virtual_display "$work/xvfb.log"
# A try that loses the window to the harness (the operator found a window
# that went away under a loaded display) is made again, at most three times.
continue_and_quit() {
  rm -f "$work/next.crd"
  (cd "$work" && "$rova" "$work/fit.crd" "$work/next.crd" "$form" >"$work/rova.console" 2>&1) &
  local pid=$! operator=0 status=0
  "$src/scripts/rova_operator.sh" "$work/shots" quit || operator=$?
  [ "$operator" = 0 ] || kill $pid 2>/dev/null || true
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  wait $pid || status=$?
  [ "$operator" = 0 ] || return 2
  [ "$status" = 0 ] || { cat "$work/rova.console"; fail "rova ended with status $status"; }
}
for attempt in 1 2 3; do
  result=0
  continue_and_quit || result=$?
  [ "$result" = 0 ] && break
  echo "rovafit_e2e: the scripted operator lost the window (try $attempt)"
  [ "$attempt" = 3 ] && fail "the scripted operator could not drive rova"
done
# The words of the fit's misfit on the RMS line (how it was weighted) are
# rovafit's; rova, computing its own RMS, writes the line without them.
sed -E '/RMS VALUE:/{s/ (unweighted|chi2=[^ \r]* floor=[^ \r]*)//;s/  !\r$/\r/}' "$work/fit.crd" >"$work/fit.rova"
grep -Eq 'RMS VALUE:.*(unweighted|chi2=)' "$work/fit.crd" || fail "the report's RMS line does not say how the fit was weighted"
cmp "$work/fit.rova" "$work/next.crd" || fail "rova did not write the fitted report again byte for byte"

echo "rovafit_e2e: the fitted report is rova's fixed point"
