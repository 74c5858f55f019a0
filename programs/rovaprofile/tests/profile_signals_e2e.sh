#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# rovaprofile stopped by SIGINT, SIGTERM and SIGHUP at some moment of the
# run, also in the layer-count stage of a tied profile: it ends with status
# 1 and says so, leaves no temporary file, and its table (when there is one)
# holds exactly the stations whose reports it wrote; an earlier run's table
# never stays beside new reports. Whatever the machine's speed, those hold.
#
#   profile_signals_e2e.sh ROVAIMPORT ROVAPROFILE SOURCE_DIR
set -euo pipefail
rovaimport=$1
rovaprofile=$2
src=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "profile_signals_e2e: $*"; failures=$((failures + 1)); }

(cd "$work" && "$rovaimport" "$src/examples/profile.csv" line.txt --profile >/dev/null)
form=$src/examples/form_schlumberger.crd

# One run: stopped SIGNAL DELAY ARGS...
stopped() {
  local signal=$1 delay=$2
  shift 2
  local what="$signal after $delay s${1:+ ($*)}"
  local out=$work/out
  rm -rf "$out"
  mkdir "$out"
  printf 'station\tposition\n' >"$out/profile.tsv"  # an earlier run's table
  local status=0
  "$rovaprofile" "$work/line.txt" "$out" --form "$form" --threads 2 "$@" >"$work/stdout" 2>"$work/stderr" &
  local pid=$!
  # The delay counts from the removal of the earlier table, after the
  # signals are taken (a loaded machine may take longer than the delay to
  # start the program at all).
  for _ in $(seq 1 200); do [ -e "$out/profile.tsv" ] || break; sleep 0.05; done
  sleep "$delay"
  kill -"$signal" $pid 2>/dev/null || true
  wait $pid || status=$?
  [ "$status" = 1 ] || fail "$what: status $status"
  grep -q "^rovaprofile: stopped by a signal: [0-9]* of 15 stations written" "$work/stderr" ||
    fail "$what: no word of the stop: $(cat "$work/stderr")"
  local stray
  stray=$(cd "$out" && ls -A | grep -v -e '^P[0-9][0-9]\.crd$' -e '^profile\.tsv$' || true)
  [ -z "$stray" ] || fail "$what: left behind: $stray"
  local reports table=""
  reports=$(cd "$out" && ls P*.crd 2>/dev/null | sed 's/\.crd$//' | sort | tr '\n' ' ' || true)
  if [ -f "$out/profile.tsv" ]; then
    table=$(awk -F'\t' 'NR > 1 { print $1 }' "$out/profile.tsv" | sort -u | tr '\n' ' ')
  fi
  [ "$table" = "$reports" ] || fail "$what: the table holds '$table', the reports are '$reports'"
  echo "profile_signals_e2e: $what: written: ${reports:-none}"
}

stopped INT 0.3
stopped TERM 0.6
stopped HUP 0.1 --no-equivalence
stopped TERM 0.15 --layers 2-5 --lateral 0.3 --no-equivalence
stopped INT 0.8 --layers 2-5 --lateral 0.3 --no-equivalence

[ "$failures" = 0 ] || exit 1
echo "profile_signals_e2e: every stop kept the stations written"
