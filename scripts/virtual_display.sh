# Sourced by the demo and the end-to-end tests: starts a virtual X display on
# a free display number (Xvfb chooses it) and waits until it answers.
#
#   start_virtual_display LOG   sets DISPLAY and xvfb_pid; LOG takes Xvfb's output
start_virtual_display() {
  local log=$1 number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$number_file" >"$log" 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 1 100); do [ -s "$number_file" ] && break; sleep 0.05; done
  if [ ! -s "$number_file" ]; then
    rm -f "$number_file"
    echo "no virtual display could be started (see $log)" >&2
    return 1
  fi
  export DISPLAY=":$(tr -d '[:space:]' <"$number_file")"
  rm -f "$number_file"
  for _ in $(seq 1 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
}
