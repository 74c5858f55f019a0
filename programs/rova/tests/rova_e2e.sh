#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The real rova in a virtual X display with a scripted operator, one
# scenario per run (each its own display, so that scenarios run in parallel):
#   quit        SOLVE, a resistivity edit, an interface move, SOLVE, QUIT
#   close       an edit, then the window closed: the report is written
#   drag        slow drags with either button held leave the model as it was
#   fit         F then QUIT leaves the model rovafit fits from the same start
#   undo        F then U leaves the hand model
#   split       S and M: six layers and a masked reading a continued run keeps
#   long_close  a close while a fit runs leaves the model as it was drawn
#   fit_undo_rms   F then U: no RMS on the screen before QUIT, the hand model's report
#   split_join_rms S or J after SOLVE: no RMS on the screen before QUIT
#   display_lost   the X server killed: the report saved, said where, status 1
#
#   rova_e2e.sh ROVA SEND_WINDOW_CLOSE SOURCE_DIR ROVAFIT SCENARIO
set -euo pipefail
rova=$1
close_tool=$2
src=$3
rovafit=$4
scenario=$5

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
  (cd "$work" && "$rova" "${data:-$src/examples/schlumberger.crd}" "$report" \
      "${form:-$src/examples/form_schlumberger.crd}" >"$report.console" 2>&1) &
  local pid=$!
  # When the operator finds no window, what rova said and whether it still
  # runs tell why.
  "$src/scripts/rova_operator.sh" "$work/shots" "$@" || {
    echo "rova_e2e: the operator failed in the session of $report; rova's console:"
    cat "$report.console"
    ps -o pid,stat,etime,args -p $pid || echo "rova (pid $pid) has ended"
    fail "the operator failed"
  }
  # A press while a fit runs is not taken, and a sanitizer build on a busy
  # machine may still be fitting when the operator presses QUIT: a window
  # still open after a while is asked to QUIT again, as a user would.
  local status=0 attempt
  for attempt in 1 2 3 4 5 6; do
    for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
    kill -0 $pid 2>/dev/null || break
    echo "rova_e2e: rova still runs after the session of $report; QUIT once more"
    "$src/scripts/rova_operator.sh" "$work/shots-again" quit || true
  done
  wait $pid || status=$?
  [ "$status" = 0 ] || { cat "$report.console"; fail "rova ended with status $status"; }
  [ -f "$report" ] || fail "no report $report"
}

# The session that only QUITs: the hand model that the drag, F and U
# scenarios compare with.
plain_session() { session "$work/plain.crd" quit; }

# Layer 1 to about 120 ohm-m (depth 2 m, world 95, 242); interface 3 to
# about 40 m (world x 288).
scenario_quit() {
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
}

# Closing the window ends the session as QUIT does: the report is written.
scenario_close() {
  session "$work/closed.crd" left:95,242 "close:$close_tool"
  row1=$(sed -n 8p "$work/closed.crd")
  awk -v r="${row1:21:12}" 'BEGIN { exit !(r > 115 && r < 126) }' || fail "closed: layer 1 not edited: $row1"
}

# A slow, careful drag with a button held edits nothing: the pointer never
# rests on the plot (it is pressed right of the plot and released left of the
# axis, where a rest edits nothing either).
# A pointer that really stops with a button held does edit, and a machine
# busy with other work can stall the hand (the drag's steps) long enough for
# that: the drag is tried up to three times, and a loop that took every slow
# movement for a rest would edit every time.
scenario_drag() {
  plain_session
  for attempt in 1 2 3; do
    session "$work/drag.crd" drag:1:520,30,242 drag:3:520,30,200 quit
    [ "$(sed -n 8,12p "$work/drag.crd")" = "$(sed -n 8,12p "$work/plain.crd")" ] && break
    [ $attempt -lt 3 ] || fail "a slow drag changed the model: $(sed -n 8,12p "$work/drag.crd")"
    echo "rova_e2e: a slow drag changed the model (a stalled step?); once more"
  done
}

# F refines the drawn model (the initial one) to the misfit rovafit reaches
# from it (F fits from several starts, so the two may end at models that differ
# in the last digits); the report's RMS is below the hand model's.
scenario_fit() {
  plain_session
  rms_of() { sed -n 's/^     RMS VALUE: *\([0-9.]*\)\( .*\)\{0,1\}\r$/\1/p' "$1"; }
  session "$work/fit.crd" key:f@300,200 quit
  "$rovafit" --quiet --no-equivalence --plot-bounds --single-start "$src/examples/schlumberger.crd" "$work/rovafit.crd" \
    "$src/examples/form_schlumberger.crd" >/dev/null
  [ "$(rms_of "$work/fit.crd")" = "$(rms_of "$work/rovafit.crd")" ] ||
    fail "F: not the fitted misfit: $(sed -n 8,12p "$work/fit.crd") RMS $(rms_of "$work/fit.crd")"
  awk -v f="$(rms_of "$work/fit.crd")" -v h="$(rms_of "$work/plain.crd")" 'BEGIN { exit !(f + 0 < h + 0) }' ||
    fail "F: the RMS $(rms_of "$work/fit.crd") is not below the hand model's $(rms_of "$work/plain.crd")"
  for shot in 01-key 02-quit; do
    [ -s "$work/shots/$shot.png" ] || fail "no screenshot $shot"
  done
}

# U after F and a held layer: the hand model again, exactly. A key pressed
# while the fit runs is dropped, and a slow build fits for a second or more:
# U is pressed again after waits (once back at the hand model, U has nothing
# more to undo).
scenario_undo() {
  plain_session
  session "$work/undo.crd" key:H@150,200 key:F@300,200 key:u@300,200 wait:2 key:u@300,200 \
    wait:3 key:u@300,200 quit
  [ "$(sed -n 8,12p "$work/undo.crd")" = "$(sed -n 8,12p "$work/plain.crd")" ] ||
    fail "U after F: not the hand model: $(sed -n 8,12p "$work/undo.crd")"
}

# S splits a layer and M masks the reading nearest the pointer: the report has
# six layers and the mask, and its RMS line says how many readings it used;
# rova continues from it (with the form's five layers) and keeps its layers
# and its mask (the calculated values come from the model as the report
# stores it, to three decimals, and may differ in the last digit).
scenario_split() {
  session "$work/split.crd" key:s@300,200 key:m@300,200 quit
  [ "$(sed -n 13p "$work/split.crd" | cut -c1-19)" = "    6         0.000" ] ||
    fail "S: no sixth layer: $(sed -n 8,14p "$work/split.crd")"
  [ "$(grep -c '  ! masked'$'\r''$' "$work/split.crd")" = 1 ] || fail "M: not one reading masked"
  grep -q '  ! used=24'$'\r''$' "$work/split.crd" || fail "M: the RMS line does not say 24 readings"
  data="$work/split.crd" session "$work/again.crd" quit
  [ "$(sed -n 8,13p "$work/again.crd")" = "$(sed -n 8,13p "$work/split.crd")" ] ||
    fail "continued: not the six layers: $(sed -n 8,14p "$work/again.crd")"
  [ "$(grep -n '  ! masked' "$work/again.crd" | cut -c1-20)" = "$(grep -n '  ! masked' "$work/split.crd" | cut -c1-20)" ] ||
    fail "continued: the mask was not kept"
  grep -q '  ! used=24'$'\r''$' "$work/again.crd" || fail "continued: the RMS line does not say 24 readings"
}

# A close while a fit runs (10 layers, 250 readings, a fraction of a second)
# ends the session at once with the model as drawn. rova is stopped right
# after it has taken the key, so that the close waits for it, whatever the
# speed of the fit.
scenario_long_close() {
  awk 'BEGIN {
    printf "******ROVAINPT******************************************\r\n"
    printf "%-40s%3d\r\n", "VES synthetic, 250 readings", 250
    printf "note\r\nnote\r\n\r\n    AB/2     MN/2   App.Res.\r\n     (m)      (m)    (ohm-m)\r\n"
    srand(5)
    for (i = 0; i < 250; i++) {
      ab = 1.2 * (800 / 1.2) ^ (i / 249)
      v = 100 * exp(1.5 * sin(log(ab) * 2.9)) * (0.7 + 0.6 * rand())
      printf "%9.2f%9.2f%11.2f\r\n", ab, ab / 5, v
    }
  }' >"$work/long.crd"
  sed 's/^\(\* ( 4 =< Nlayer =< 10) *| *\) 5/\110/' "$src/examples/form_schlumberger.crd" >"$work/form10.crd"
  grep -q "  10       \*" "$work/form10.crd" || fail "no 10-layer form file"
  data="$work/long.crd" form="$work/form10.crd" session "$work/long_plain.crd" quit
  (cd "$work" && exec "$rova" "$work/long.crd" "$work/long_closed.crd" "$work/form10.crd" \
      >"$work/long_closed.console" 2>&1) &
  pid=$!
  window=""
  for _ in $(seq 1 100); do
    window=$(xdotool search --name '^ROVA' 2>/dev/null | head -n 1 || true)
    [ -n "$window" ] && break
    sleep 0.1
  done
  [ -n "$window" ] || fail "no window for the long fit"
  sleep 0.5
  eval "$(xdotool getwindowgeometry --shell "$window")"
  xdotool mousemove --window "$window" $((WIDTH / 3)) $((HEIGHT / 2))
  sleep 0.3
  xdotool key f
  sleep 0.03
  kill -STOP $pid
  "$close_tool" "$window"
  sleep 0.2
  kill -CONT $pid
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  status=0
  wait $pid || status=$?
  [ "$status" = 0 ] || { cat "$work/long_closed.console"; fail "closed while fitting: status $status"; }
  [ "$(sed -n 8,17p "$work/long_closed.crd")" = "$(sed -n 8,17p "$work/long_plain.crd")" ] ||
    fail "closed while fitting: not the drawn model: $(sed -n 8,17p "$work/long_closed.crd")"
}

# Whether the RMS value (VGA, the example form's monitor: row 43, columns 68
# to 73 of the 8 x 8 cells of the 640 x 480 screen) shows anything in the
# screenshot SHOT, with the window where geometry:FILE found it.
rms_shown() {
  local shot=$1 geometry=$2 crop
  (
    eval "$(cat "$geometry")"
    crop=$(awk -v x="$X" -v y="$Y" -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN {
      x0 = x + 67 * 8 * w / 640; x1 = x + 73 * 8 * w / 640
      y0 = y + 42 * 8 * h / 480; y1 = y + 43 * 8 * h / 480
      printf "%dx%d+%d+%d", x1 - x0, y1 - y0, x0, y0 }')
    [ "$(convert "$shot" -crop "$crop" -format '%[fx:maxima]' info:)" != 0 ]
  )
}

# After F and U, the screen before QUIT shows no RMS (that of the fit
# belongs to a model no longer drawn), and the report holds the hand model
# and its own RMS. The RMS shown after the first SOLVE proves the place looked
# at. A U pressed while the fit runs is dropped: U is pressed again after a
# wait (once back at the hand model, U has nothing more to undo).
scenario_fit_undo_rms() {
  plain_session
  session "$work/fit_undo.crd" solve geometry:"$work/geometry" key:f@300,200 wait:3     key:u@300,200 wait:2 key:u@300,200 quit
  rms_shown "$work/shots/01-solve.png" "$work/geometry" || fail "no RMS after SOLVE (or not looked at its place)"
  ! rms_shown "$work/shots/08-quit.png" "$work/geometry" || fail "F, U: an RMS shown before QUIT"
  [ "$(sed -n 8,12p "$work/fit_undo.crd")" = "$(sed -n 8,12p "$work/plain.crd")" ] ||
    fail "F, U: not the hand model: $(sed -n 8,12p "$work/fit_undo.crd")"
  [ "$(grep 'RMS VALUE' "$work/fit_undo.crd")" = "$(grep 'RMS VALUE' "$work/plain.crd")" ] ||
    fail "F, U: not the hand model's RMS: $(grep 'RMS VALUE' "$work/fit_undo.crd")"
}

# S and J after SOLVE: no RMS on the screen before QUIT.
scenario_split_join_rms() {
  local key
  for key in s j; do
    session "$work/$key.crd" solve geometry:"$work/geometry" key:$key@300,200 quit
    rms_shown "$work/shots/01-solve.png" "$work/geometry" || fail "$key: no RMS after SOLVE"
    ! rms_shown "$work/shots/04-quit.png" "$work/geometry" || fail "$key: an RMS shown before QUIT"
  done
}

# The display's server killed mid-session (as an ssh -X link that drops):
# rova saves the report of the model on the screen, says where, and ends
# with status 1; the recovery file has served and is gone.
scenario_display_lost() {
  (cd "$work" && exec "$rova" "$src/examples/schlumberger.crd" "$work/lost.crd" \
      "$src/examples/form_schlumberger.crd" >"$work/lost.console" 2>"$work/lost.err") &
  local pid=$! status=0
  "$src/scripts/rova_operator.sh" "$work/shots" left:95,242 || fail "the operator failed"
  kill "$xvfb_pid"
  for _ in $(seq 1 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  wait $pid || status=$?
  [ "$status" = 1 ] || { cat "$work/lost.err"; fail "display lost: status $status, not 1"; }
  grep -q "^rova: the report of the model on the screen is saved as $work/lost.crd\$" "$work/lost.err" ||
    { cat "$work/lost.err"; fail "display lost: rova does not say where the report is"; }
  row1=$(sed -n 8p "$work/lost.crd")
  awk -v r="${row1:21:12}" 'BEGIN { exit !(r > 115 && r < 126) }' || fail "display lost: layer 1 not edited: $row1"
  grep -q $'^     RMS VALUE:  *[0-9.]*\r$' "$work/lost.crd" || fail "display lost: no RMS line"
  [ -z "$(find "$work" -maxdepth 1 -name '*.recovery*')" ] || fail "display lost: the recovery file was left"
}

declare -F "scenario_$scenario" >/dev/null || fail "no scenario $scenario"
"scenario_$scenario"
echo "rova_e2e: the $scenario scenario wrote its reports"
