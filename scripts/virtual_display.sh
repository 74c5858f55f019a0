# SPDX-License-Identifier: Apache-2.0
# Sourced by the demo and the end-to-end tests: starts a virtual X display on
# a free display number and waits until it answers.
#
#   start_virtual_display LOG   sets DISPLAY and xvfb_pid; LOG takes Xvfb's output
#
# The number is drawn at random from a wide range rather than taken as the
# lowest free one: with many servers starting and stopping in parallel tests,
# a server that is shutting down removes the socket of its number, and a new
# server that reused that number at once would lose its clients. A number
# already in use makes Xvfb end at once, and another is tried.
start_virtual_display() {
  local log=$1 number _attempt _wait
  for _attempt in 1 2 3 4 5 6 7 8; do
    number=$(( (RANDOM * 32768 + RANDOM) % 50000 + 2000 ))
    Xvfb ":$number" -screen 0 1024x768x24 -nolisten tcp >"$log" 2>&1 &
    xvfb_pid=$!
    for _wait in $(seq 1 150); do
      kill -0 "$xvfb_pid" 2>/dev/null || break
      if DISPLAY=":$number" xdotool getdisplaygeometry >/dev/null 2>&1; then
        export DISPLAY=":$number"
        return 0
      fi
      sleep 0.1
    done
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  done
  echo "no virtual display could be started (see $log)" >&2
  return 1
}
