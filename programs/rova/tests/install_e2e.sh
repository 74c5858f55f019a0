#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# An install under a fresh prefix holds the three programs and the fonts, and
# the installed rova finds its fonts from any working folder: it draws its
# screen in a virtual display and writes its report when asked to stop.
#
#   install_e2e.sh BUILD_DIR SOURCE_DIR
set -euo pipefail
build=$1
src=$2

work=$(mktemp -d)
source "$src/scripts/virtual_display.sh"
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
start_virtual_display "$work/xvfb.log"

fail() { echo "install_e2e: $*"; exit 1; }

cmake --install "$build" --prefix "$work/prefix" >/dev/null
for f in bin/rova bin/rovacfg bin/rovagrf share/rova/FONT1.FNT share/rova/FONT2.FNT share/rova/CELL8X8.FNT; do
  [ -f "$work/prefix/$f" ] || fail "the install has no $f"
done

mkdir "$work/elsewhere"
cd "$work/elsewhere"
"$work/prefix/bin/rova" "$src/examples/schlumberger.crd" report.crd \
    "$src/examples/form_schlumberger.crd" >console.txt 2>&1 &
pid=$!
# Up to 30 s: the machine may be busy with other tests.
for _ in $(seq 1 300); do xdotool search --name '^ROVA' >/dev/null 2>&1 && break; kill -0 $pid 2>/dev/null || break; sleep 0.1; done
sleep 0.5
kill -TERM $pid 2>/dev/null || true  # it may have ended already: its status and console tell why
status=0
wait $pid || status=$?
[ "$status" = 0 ] || { cat console.txt; fail "rova ended with status $status"; }
if grep -q "font file" console.txt; then cat console.txt; fail "fonts not found"; fi
[ -f report.crd ] || fail "no report"
echo "install_e2e: the installed rova found its fonts"
