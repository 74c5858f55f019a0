#!/usr/bin/env bash
# A scripted operator for a running rova window: moves the pointer to world
# points of the fitting screen, rests, presses and releases a button, and
# saves a screenshot after each step.
#
#   scripts/rova_operator.sh SHOT_DIR STEP...
#
# STEP is solve, quit, left:X,Y / right:X,Y (a button rest at the world point
# X,Y), or close:TOOL (TOOL WINDOW-ID asks the window to close, as a window
# manager's close button does). DISPLAY must name the display that shows the
# window.
set -euo pipefail

shots=$1
shift
mkdir -p "$shots"

window=""
for _ in $(seq 1 100); do
  window=$(xdotool search --name '^ROVA' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.1
done
if [ -z "$window" ]; then
  echo "rova_operator: no ROVA window on display $DISPLAY" >&2
  exit 1
fi
sleep 0.5

# World (x, y) of the 720 x 348 world to window pixels of the client area.
to_window() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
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
    left:*)  IFS=, read -r x y <<<"${step#left:}"; rest_and_press 1 "$x" "$y" ;;
    right:*) IFS=, read -r x y <<<"${step#right:}"; rest_and_press 3 "$x" "$y" ;;
    *) echo "rova_operator: unknown step $step" >&2; exit 1 ;;
  esac
  shot "$name"
done
