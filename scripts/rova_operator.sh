#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# A scripted operator for a running rova window: moves the pointer to world
# points of the fitting screen, rests, presses and releases a button, and
# saves a screenshot after each step.
#
#   scripts/rova_operator.sh SHOT_DIR STEP...
#
# STEP is solve, quit, left:X,Y / right:X,Y (a button rest at the world point
# X,Y), key:K@X,Y (the pointer to the world point X,Y, then the key K typed,
# e.g. key:f@300,200; key:F@... types it with shift), wait:S (S seconds),
# drag:B:X1,X2,Y (button B, 1 left or 3 right, pressed at the world
# point X1,Y and held while a slow, steady hand moves the pointer one window
# pixel every 3 ms to X2,Y, released there), or close:TOOL (TOOL WINDOW-ID
# asks the window to close, as a window manager's close button does), or
# geometry:FILE (the window's position and size written to FILE as shell
# assignments X, Y, WIDTH, HEIGHT, to find the window in the screenshots).
# DISPLAY must name the display that shows the window.
set -euo pipefail

shots=$1
shift
mkdir -p "$shots"

# The window, once it is there and stays: SDL may replace the first window it
# makes by another one when it sets up its renderer, so an id is taken only
# when the same one is found twice, half a second apart, and answers.
find_window() {
  xdotool search --name '^ROVA' 2>/dev/null | head -n 1 || true
}
stable_window() {
  window=""
  for _ in $(seq 1 300); do  # up to 30 s: the machine may be busy with other tests
    window=$(find_window)
    if [ -n "$window" ]; then
      sleep 0.5
      [ "$(find_window)" = "$window" ] && xdotool getwindowgeometry "$window" >/dev/null 2>&1 && return 0
      window=""
    else
      sleep 0.1
    fi
  done
  echo "rova_operator: no ROVA window on display $DISPLAY" >&2
  exit 1
}
stable_window

# World (x, y) of the 720 x 348 world to window pixels of the client area.
to_window() {
  local geometry
  geometry=$(xdotool getwindowgeometry --shell "$window" 2>/dev/null) || {
    stable_window
    geometry=$(xdotool getwindowgeometry --shell "$window")
  }
  eval "$geometry"
  awk -v x="$1" -v y="$2" -v w="$WIDTH" -v h="$HEIGHT" \
    'BEGIN { printf "%d %d\n", (x + 0.5) * w / 720, (347 - y + 0.5) * h / 348 }'
}

# Move, rest, press, rest, release: the loop acts only on a resting pointer.
rest_and_press() {
  read -r wx wy < <(to_window "$2" "$3")
  xdotool mousemove --window "$window" "$wx" "$wy"
  sleep 0.4
  xdotool mousedown "$1"
  sleep 0.4
  xdotool mouseup "$1"
  sleep 0.4
}

# One xdotool run, so that the steps keep their pace whatever the load.
slow_drag() {
  local button=$1 x1 x2 y wx1 wx2 wy step
  IFS=, read -r x1 x2 y <<<"$2"
  read -r wx1 wy < <(to_window "$x1" "$y")
  read -r wx2 _ < <(to_window "$x2" "$y")
  step=1
  [ "$wx2" -lt "$wx1" ] && step=-1
  local moves=()
  for _ in $(seq 1 $(( (wx2 - wx1) * step ))); do
    moves+=(mousemove_relative -- "$step" 0 sleep 0.003)
  done
  xdotool mousemove --window "$window" "$wx1" "$wy" mousedown "$button" "${moves[@]}" mouseup "$button"
  sleep 0.4
}

# The key goes to the window under the pointer, as a hand's would.
type_key() {
  local key=$1 x=$2 y=$3 wx wy
  read -r wx wy < <(to_window "$x" "$y")
  xdotool mousemove --window "$window" "$wx" "$wy"
  sleep 0.3
  xdotool key "$key"
  sleep 0.4
}

shot() {
  import -window root "$shots/$1.png" 2>/dev/null || xwd -root -silent | convert xwd:- "$shots/$1.png"
}

n=0
shot "$(printf '%02d' $n)-start"
for step in "$@"; do
  n=$((n + 1))
  name=$(printf '%02d-%s' $n "${step%%:*}")
  case "$step" in
    solve) rest_and_press 1 590 165 ;;
    quit)  shot "$name"; rest_and_press 3 590 20; continue ;;
    close:*) shot "$name"; "${step#close:}" "$window"; continue ;;
    drag:*) IFS=: read -r _ b points <<<"$step"; slow_drag "$b" "$points" ;;
    key:*) k=${step#key:}; IFS=, read -r x y <<<"${k#*@}"; type_key "${k%%@*}" "$x" "$y" ;;
    wait:*) sleep "${step#wait:}" ;;
    geometry:*) xdotool getwindowgeometry --shell "$window" >"${step#geometry:}"; continue ;;
    left:*)  IFS=, read -r x y <<<"${step#left:}"; rest_and_press 1 "$x" "$y" ;;
    right:*) IFS=, read -r x y <<<"${step#right:}"; rest_and_press 3 "$x" "$y" ;;
    *) echo "rova_operator: unknown step $step" >&2; exit 1 ;;
  esac
  shot "$name"
done
