#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Every manual page of the folder renders without any warning of groff (w),
# names itself in a NAME section that apropos can index, and is clean for
# mandoc's checker.
#
#   check_man_pages.sh MAN_DIR
set -euo pipefail
dir=$1

shopt -s nullglob
pages=("$dir"/*.[1-9])
[ ${#pages[@]} -gt 0 ] || { echo "check_man_pages: no page in $dir"; exit 1; }
command -v man >/dev/null || { echo "check_man_pages: man is not installed"; exit 1; }

failed=0
for page in "${pages[@]}"; do
  name=$(basename "$page")
  if ! warnings=$(MANWIDTH=80 man --warnings=w -E UTF-8 -l "$page" 2>&1 >/dev/null) || [ -n "$warnings" ]; then
    echo "$name: man reports: $warnings"
    failed=1
  fi
  if ! lexgrog "$page" >/dev/null 2>&1; then
    echo "$name: lexgrog finds no NAME section"
    failed=1
  fi
  base=${name%.*}
  if ! head -n 1 "$page" | grep -qi "^\.TH ${base//-/\\\\-} ${name##*.} "; then
    echo "$name: its .TH line does not name it: $(head -n 1 "$page")"
    failed=1
  fi
  if command -v mandoc >/dev/null && ! report=$(mandoc -T lint -W warning "$page" 2>&1); then
    echo "$name: mandoc reports: $report"
    failed=1
  fi
done
[ $failed = 0 ] && echo "check_man_pages: ${#pages[@]} pages clean"
exit $failed
