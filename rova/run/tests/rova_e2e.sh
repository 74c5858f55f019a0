#!/usr/bin/env bash
# The real rova in a virtual X display with a scripted operator: SOLVE, a
# resistivity edit, an interface move, SOLVE, QUIT; then a session ended by
# closing the window. Both must leave a complete report of the edited model.
# Last, slow drags with either button held must leave the model as it was.
#
#   rova_e2e.sh ROVA SEND_WINDOW_CLOSE SOURCE_DIR
set -euo pipefail
rova=$1
close_tool=$2
src=$3

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "rova_e2e: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
source "$src/scripts/virtual_display.sh"
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
start_virtual_display "$work/xvfb.log"

fail() { echo "rova_e2e: $*"; exit 1; }

# Runs rova on the Schlumberger example (from the work folder, so the fonts
# must be found beside the program) with the given operator steps.
session() {
  local report=$1
  shift
  (cd "$work" && "$rova" "$src/examples/schlumberger.crd" "$report" \
      "$src/examples/form_schlumberger.crd" >"$report.console" 2>&1) &
  local pid=$!
  "$src/scripts/rova_operator.sh" "$work/shots" "$@"
  local status=0
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  wait $pid || status=$?
  [ "$status" = 0 ] || { cat "$report.console"; fail "rova ended with status $status"; }
  [ -f "$report" ] || fail "no report $report"
}

# Layer 1 to about 120 ohm-m (depth 2 m, world 95, 242); interface 3 to
# about 40 m (world x 288).
session "$work/quit.crd" solve left:95,242 right:288,200 solve quit
grep -q "WW    WW    AA    III TTTTTTTTT" "$work/quit.crd.console" || fail "no wait box before the report"
row1=$(sed -n 8p "$work/quit.crd")
row3=$(sed -n 10p "$work/quit.crd")
awk -v r="${row1:21:12}" 'BEGIN { exit !(r > 115 && r < 126) }' || fail "layer 1 not edited: $row1"
awk -v d="${row3:7:12}" 'BEGIN { exit !(d > 38 && d < 42) }' || fail "interface 3 not moved: $row3"
[ "$(sed -n 14p "$work/quit.crd")" = $' No of data = 25\r' ] || fail "count line"
grep -q $'^     RMS VALUE:  *[0-9.]*\r$' "$work/quit.crd" || fail "no RMS line"
[ "$(wc -l <"$work/quit.crd")" = 46 ] || fail "the report should have 46 lines"
for shot in 00-start 01-solve 02-left 03-right 04-solve 05-quit; do
  [ -s "$work/shots/$shot.png" ] || fail "no screenshot $shot"
done

# Closing the window ends the session as QUIT does: the report is written.
session "$work/closed.crd" left:95,242 "close:$close_tool"
row1=$(sed -n 8p "$work/closed.crd")
awk -v r="${row1:21:12}" 'BEGIN { exit !(r > 115 && r < 126) }' || fail "closed: layer 1 not edited: $row1"

# A slow, careful drag with a button held edits nothing: the pointer never
# rests on the plot (it is pressed right of the plot and released left of the
# axis, where a rest edits nothing either).
session "$work/plain.crd" quit
session "$work/drag.crd" drag:1:520,30,242 drag:3:520,30,200 quit
[ "$(sed -n 8,12p "$work/drag.crd")" = "$(sed -n 8,12p "$work/plain.crd")" ] ||
  fail "a slow drag changed the model: $(sed -n 8,12p "$work/drag.crd")"

echo "rova_e2e: every session wrote its report"
