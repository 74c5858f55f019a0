#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The main job: installs what is missing, builds, and runs rova on the bundled
# Schlumberger example with its form file, writing the report into a fresh
# output folder under out/.
#
# With a display (DISPLAY reachable) you interpret the sounding yourself.
# Without one the same session runs in a virtual display with a scripted
# operator (SOLVE, a resistivity edit, an interface move, SOLVE, QUIT), and a
# screenshot is saved after each step. Either way the demo ends with rovaplot's
# figure of the report beside the screenshots, then rovafit refining the
# report automatically and printing its table, and a profile of 15 soundings
# imported, fitted together and drawn as a geoelectric section.
set -euo pipefail
cd "$(dirname "$0")/.."
top=$(pwd)

scripts/setup.sh

rova=$top/build/programs/rova/rova
rovaplot=$top/build/programs/rovaplot/rovaplot
out=$top/out/session-$(date +%Y%m%d-%H%M%S)
mkdir -p "$out"
report=$out/report.crd
data=$top/examples/schlumberger.crd
form=$top/examples/form_schlumberger.crd

# The report as a figure, beside the screenshots.
plot_report() {
  mkdir -p "$out/screenshots"
  "$rovaplot" "$report" "$out/screenshots/rovaplot.png" --size 16x12cm --sounding "$data"
  echo "demo: figure:         $out/screenshots/rovaplot.png"
}

# The interpretation refined automatically: rovafit from the report, the
# table of the fitted layers with their uncertainties and ranges, and the
# fitted report as a figure with the ranges.
refine() {
  local fitted=$out/fitted.crd
  echo "demo: rovafit $report -> $fitted"
  "$top/build/programs/rovafit/rovafit" "$report" "$fitted" "$form" --quiet --table "$out/fitted.tsv"
  echo "demo: fitted report: $fitted (rova $fitted next.crd $form goes on from it)"
  echo "demo: parameter table: $out/fitted.tsv"
  mkdir -p "$out/screenshots"
  "$rovaplot" "$fitted" "$out/screenshots/rovafit.png" --size 16x12cm --sounding "$data" \
    --ranges "$out/fitted.tsv"
  echo "demo: fitted figure:  $out/screenshots/rovafit.png (with the equivalence ranges)"
}

# A profile: the example CSV of 15 stations split by rovaimport into a
# sounding file per station and a profile file, all stations fitted together
# by rovaprofile with lateral ties, and the section drawn by rovaplot.
profile() {
  local line=$out/profile
  mkdir -p "$line"
  echo "demo: rovaimport $top/examples/profile.csv -> $line/line.txt"
  "$top/build/programs/rovaimport/rovaimport" "$top/examples/profile.csv" "$line/line.txt" \
    --profile --position Position --form "$line/form.crd" --layers 3 >/dev/null
  echo "demo: rovaprofile $line/line.txt $line/fitted --lateral 0.3"
  "$top/build/programs/rovaprofile/rovaprofile" "$line/line.txt" "$line/fitted" --lateral 0.3 --quiet
  mkdir -p "$out/screenshots"
  "$rovaplot" --section "$line/fitted/profile.tsv" "$out/screenshots/section.png" --size 24x15cm --values \
    --title "Example profile: 15 soundings fitted together (--lateral 0.3)"
  echo "demo: section:        $out/screenshots/section.png"
}

if [ -n "${DISPLAY:-}" ] && xdotool getdisplaygeometry >/dev/null 2>&1; then
  echo "demo: rova on display $DISPLAY; SOLVE with the left button, QUIT with the right one."
  status=0
  "$rova" "$data" "$report" "$form" || status=$?
  echo "demo: report: $report"
  if [ $status -eq 0 ]; then
    plot_report || status=$?
  fi
  [ $status = 0 ] && { refine || status=$?; }
  [ $status = 0 ] && { profile || status=$?; }
  exit $status
fi

# No display: a virtual one, and the scripted operator.
source scripts/virtual_display.sh
trap 'kill $xvfb_pid 2>/dev/null || true' EXIT
start_virtual_display "$out/xvfb.log"

echo "demo: no display found; running the session in the virtual display $DISPLAY"
"$rova" "$data" "$report" "$form" >"$out/console.txt" 2>&1 &
rova_pid=$!

# World points: layer 1 set to 120 ohm-m at a depth of 2 m; interface 3
# moved to 40 m (the nearest to 40 m on the log scale).
scripts/rova_operator.sh "$out/screenshots" solve left:95,242 right:288,200 solve quit
status=0
wait $rova_pid || status=$?

echo "demo: rova ended with status $status"
echo "demo: console output: $out/console.txt"
echo "demo: report:         $report"
if [ $status -eq 0 ]; then
  plot_report || status=$?
fi
echo "demo: screenshots:    $out/screenshots/"
[ $status = 0 ] && { refine || status=$?; }
[ $status = 0 ] && { profile || status=$?; }
ls "$out/screenshots"
exit $status
