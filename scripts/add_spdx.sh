#!/usr/bin/env bash
# Gives every source file of the suite its licence line, the SPDX identifier
# of the Apache License 2.0: "// SPDX-License-Identifier: Apache-2.0" as the
# first line of C++ sources (.cpp, .h, .inc, .h.in), and
# "# SPDX-License-Identifier: Apache-2.0" as the first line of shell, Python
# and CMake files, after the "#!" line of a script. A file that has the line
# already is left as it is, so the script may run again at any time.
#
# Left out: the fuzz corpora, the golden files and other test data (but not
# the programs among them that generated it), data
# generated from outside tables (lib/model/j0_weights_283.inc), the fonts
# (fonts/CELL8X8.FNT is under its own licence, fonts/README.md), and files
# that are not code.
#
#   scripts/add_spdx.sh            add the line where it is missing
#   scripts/add_spdx.sh --check    only list the files without it; status 1
#                                  when there is one
set -euo pipefail
cd "$(dirname "$0")/.."

check=0
case "${1:-}" in
  --check) check=1 ;;
  "") ;;
  *) echo "usage: scripts/add_spdx.sh [--check]" >&2; exit 2 ;;
esac

identifier="SPDX-License-Identifier: Apache-2.0"

# The files of the repository, committed or new (not those .gitignore names).
sources() {
  git ls-files --cached --others --exclude-standard | while IFS= read -r f; do
    [ -f "$f" ] || continue
    case "$f" in
      # The programs that made test data are code like any other.
      */golden/*.cpp | */golden/*.h | */golden/*.py | */golden/*.sh | */tests/data/*.py | */tests/data/*.sh) ;;
      fuzz/corpus/* | */golden/* | */tests/data/* | fonts/*.inc | fonts/*.FNT) continue ;;
      lib/model/j0_weights_283.inc) continue ;;
    esac
    case "$f" in
      *.cpp | *.h | *.inc | *.h.in | *.cpp.in) echo "cpp $f" ;;
      *.sh | *.py | *.cmake | CMakeLists.txt | */CMakeLists.txt | .ci/run) echo "hash $f" ;;
    esac
  done
}

# Whether the file states its licence in its first three lines.
has_line() { head -n 3 "$1" | grep -qF "$identifier"; }

missing=0
while read -r kind f; do
  has_line "$f" && continue
  missing=$((missing + 1))
  if [ "$check" = 1 ]; then
    echo "no licence line: $f"
    continue
  fi
  tmp=$(mktemp "$f.XXXXXX")
  if [ "$kind" = cpp ]; then
    { echo "// $identifier"; cat "$f"; } >"$tmp"
  elif head -n 1 "$f" | grep -q '^#!'; then
    { head -n 1 "$f"; echo "# $identifier"; tail -n +2 "$f"; } >"$tmp"
  else
    { echo "# $identifier"; cat "$f"; } >"$tmp"
  fi
  chmod --reference="$f" "$tmp"
  mv "$tmp" "$f"
done < <(sources)

if [ "$check" = 1 ]; then
  [ "$missing" = 0 ] || { echo "add_spdx: $missing files without the licence line (scripts/add_spdx.sh adds it)"; exit 1; }
else
  echo "add_spdx: the licence line added to $missing files"
fi
