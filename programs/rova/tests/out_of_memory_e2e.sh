#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# rova under a small address-space limit, reading the largest data file the
# reader takes: the failed allocation ends the run with a message and status 1,
# not with an abort.
#
#   out_of_memory_e2e.sh ROVA SOURCE_DIR
set -euo pipefail
rova=$1
src=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
{ printf '      ROVAOUTP\r\n'; head -c $((14 << 20)) /dev/zero | tr '\0' '1'; printf '\r\n'; } >"$work/huge.crd"
status=0
# About 50 MB of address space go to the program and its shared libraries
# (the fit engine's among them); reading the file needs about 30 MB more.
(ulimit -v 64000 && exec env -u DISPLAY -u WAYLAND_DISPLAY "$rova" "$work/huge.crd" "$work/r.crd" \
   "$src/examples/form_schlumberger.crd") >"$work/out.txt" 2>"$work/err.txt" || status=$?
[ "$status" = 1 ] || { cat "$work/err.txt"; echo "out_of_memory_e2e: rova ended with status $status"; exit 1; }
[ "$(cat "$work/err.txt")" = "rova: out of memory" ] \
  || { echo "out_of_memory_e2e: unexpected message: $(head -c 300 "$work/err.txt")"; exit 1; }
[ ! -e "$work/r.crd" ] || { echo "out_of_memory_e2e: a report was written"; exit 1; }
echo "out_of_memory_e2e: rova ends with a message and status 1"
