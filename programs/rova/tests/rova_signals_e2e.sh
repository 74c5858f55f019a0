#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The real rova in a virtual X display, ended in the ways that must never cost
# the interpretation: SIGHUP (the terminal closed) and SIGQUIT; Ctrl-C with a
# standard output nobody reads; more signals while the report is being saved
# on slow storage; and SIGKILL, after which the recovery file is announced at
# the next start and continues the session.
#
#   rova_signals_e2e.sh ROVA SLOW_FSYNC_LIBRARY SOURCE_DIR
set -euo pipefail
rova=$1
slow_fsync=$2
src=$3

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null || { echo "rova_signals_e2e: $tool is not installed"; exit 1; }
done

work=$(mktemp -d)
source "$src/scripts/virtual_display.sh"
trap 'kill $xvfb_pid 2>/dev/null || true; rm -rf "$work"' EXIT
start_virtual_display "$work/xvfb.log"

data=$src/examples/schlumberger.crd
form=$src/examples/form_schlumberger.crd

fail() { echo "rova_signals_e2e: $*"; exit 1; }

# Starts rova in the work folder on the Schlumberger example, writing the
# report $work/$1/r.crd; its console goes to console (both streams) unless
# the second argument is "broken-stdout" (standard output a pipe whose reader
# has ended) or "slow-fsync". Sets pid.
start_rova() {
  local dir=$work/$1 how=${2:-}
  mkdir -p "$dir"
  case "$how" in
    broken-stdout)
      (cd "$work" && exec "$rova" "$data" "$dir/r.crd" "$form" 2>"$dir/console" > >(true)) & ;;
    slow-fsync)
      (cd "$work" && LD_PRELOAD=$slow_fsync exec "$rova" "$data" "$dir/r.crd" "$form" >"$dir/console" 2>&1) & ;;
    *)
      (cd "$work" && exec "$rova" "$data" "$dir/r.crd" "$form" >"$dir/console" 2>&1) & ;;
  esac
  pid=$!
}

# Waits for rova to end; sets status.
wait_rova() {
  status=0
  for _ in $(seq 1 150); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  wait "$pid" || status=$?
}

# When the operator finds no window, what rova said and whether it still runs
# tell why.
operator() {
  "$src/scripts/rova_operator.sh" "$work/shots" "$@" >/dev/null && return 0
  echo "rova_signals_e2e: the scripted operator failed on display $DISPLAY; rova's console:"
  tail -n 20 "$work"/*/console 2>/dev/null || true
  ps -o pid,stat,etime,args -p "$pid" || echo "rova (pid $pid) has ended"
  exit 1
}

# The resistivity of layer 1 in a report, and whether it was edited to about
# 120 ohm-m (the edit left:95,242).
layer1() { local row; row=$(sed -n 8p "$1"); echo "${row:21:12}"; }
edited() { awk -v r="$(layer1 "$1")" 'BEGIN { exit !(r > 115 && r < 126) }'; }

# A whole report was saved: 46 lines, the RMS line, and nothing hidden left
# beside it (no temporary file, no recovery file).
complete_report() {
  local dir=$work/$1
  [ -f "$dir/r.crd" ] || fail "$1: no report"
  [ "$(wc -l <"$dir/r.crd")" = 46 ] || fail "$1: the report is not whole"
  grep -q $'^     RMS VALUE:' "$dir/r.crd" || fail "$1: no RMS line"
  [ -z "$(cd "$dir" && ls -A | grep '^\.' || true)" ] || fail "$1: left behind: $(cd "$dir" && ls -A)"
}

# SIGHUP and SIGQUIT end the session as QUIT does.
for sig in HUP QUIT; do
  start_rova "$sig"
  operator left:95,242
  kill -"$sig" "$pid"
  wait_rova
  [ "$status" = 0 ] || { cat "$work/$sig/console"; fail "SIG$sig: rova ended with status $status"; }
  complete_report "$sig"
  edited "$work/$sig/r.crd" || fail "SIG$sig: layer 1 not edited: $(layer1 "$work/$sig/r.crd")"
done

# Ctrl-C with a standard output nobody reads: the wait box is lost, the
# report is not.
start_rova pipe broken-stdout
operator left:95,242
kill -INT "$pid"
wait_rova
[ "$status" = 0 ] || { cat "$work/pipe/console"; fail "broken standard output: rova ended with status $status"; }
complete_report pipe
edited "$work/pipe/r.crd" || fail "broken standard output: layer 1 not edited"

# Signals during a slow save (each fsync takes 1.5 s) neither stop it nor
# leave its temporary file.
start_rova slow slow-fsync
operator
kill -INT "$pid"
sleep 0.6
kill -INT "$pid" 2>/dev/null || true
kill -TERM "$pid" 2>/dev/null || true
kill -HUP "$pid" 2>/dev/null || true
wait_rova
[ "$status" = 0 ] || { cat "$work/slow/console"; fail "signals during the save: rova ended with status $status"; }
complete_report slow

# SIGKILL in the middle of a session: the session's recovery file (named
# with its process id and a random part, readable by the user only) holds
# the edit.
start_rova kill
operator left:95,242
recovery=""
for _ in $(seq 1 40); do
  recovery=$(compgen -G "$work/kill/.r.crd.$pid.??????.recovery" | head -n 1 || true)
  [ -n "$recovery" ] && [ -s "$recovery" ] && break
  sleep 0.1
done
kill -KILL "$pid"
wait_rova
[ -n "$recovery" ] && [ -f "$recovery" ] || fail "SIGKILL: no recovery file"
[ "$(stat -c %a "$recovery")" = 600 ] || fail "SIGKILL: the recovery file has mode $(stat -c %a "$recovery")"
[ ! -e "$work/kill/r.crd" ] || fail "SIGKILL: a report was written"
edited "$recovery" || fail "SIGKILL: the recovery file lacks the edit: $(layer1 "$recovery")"
cp "$recovery" "$work/recovery.copy"
[ -z "$(cd "$work/kill" && ls -A | grep -v -x -e console -e "${recovery##*/}" || true)" ] ||
  fail "SIGKILL: left behind: $(cd "$work/kill" && ls -A)"

# The next start with the same report announces it on the console (name,
# time, command) and in the window until a key is typed; that session's own
# edits go to its own recovery file, and its end leaves the earlier one.
start_rova kill
operator wait:0.5 key:x@300,200 left:300,150 wait:1.5 quit
wait_rova
[ "$status" = 0 ] || { cat "$work/kill/console"; fail "after SIGKILL: status $status"; }
grep -q "recovery file $recovery (saved [0-9-]* [0-9:]*)" "$work/kill/console" ||
  { cat "$work/kill/console"; fail "the recovery file was not announced"; }
command=$(sed -n 's/^rova: to continue from it: rova //p' "$work/kill/console")
[ -n "$command" ] || fail "no command to continue"
cmp -s "$recovery" "$work/recovery.copy" || fail "the earlier recovery file was changed by the next session"
! edited "$work/kill/r.crd" || fail "the second session should start from the data file"
[ -z "$(cd "$work/kill" && ls -A | grep -v -x -e console -e r.crd -e "${recovery##*/}" || true)" ] ||
  fail "after the second session: left behind: $(cd "$work/kill" && ls -A)"

# The announced command continues from the recovery file; its normal end
# removes it.
mv "$work/kill/console" "$work/kill.console"
(cd "$work" && eval "exec \"\$rova\" $command" >"$work/kill.continued" 2>&1) &
pid=$!
operator quit
wait_rova
[ "$status" = 0 ] || { cat "$work/kill.continued"; fail "continuing: status $status"; }
edited "$work/kill/r.crd" || fail "continuing: layer 1 not taken from the recovery file"
complete_report kill

echo "rova_signals_e2e: every ending wrote its report"
