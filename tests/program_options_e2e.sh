#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The options every program shares, tried on each program built, and "-" as
# a file name: standard input or output where a program can use it
# (rovaimport's CSV, rovafit's --table, rovaplot's SVG), refused everywhere
# else. Tables and figures also go into a pipe or a character device.
#
#   program_options_e2e.sh SOURCE_DIR VERSION NAME=PROGRAM...
set -euo pipefail
src=$1
version=$2
shift 2
declare -A program
for pair in "$@"; do program[${pair%%=*}]=${pair#*=}; done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "program_options_e2e: $*"; failures=$((failures + 1)); }

ex=$src/examples
cp "$src/programs/rovagrf/tests/golden/type3_5layers.crd" "$work/report.crd"
printf 'AB/2 (m),MN/2 (m),rhoa\n1,0.5,100\n2,0.5,90\n4,0.5,70\n8,1,50\n16,1,40\n' >"$work/small.csv"

# One row: NAME STATUS OUT ERR STDIN ARGS...  The program NAME runs in a fresh
# folder with ARGS (after eval, so $ex and $work may stand in them) and its
# standard input from STDIN (- for none). STATUS is its exit status; OUT and ERR
# are extended regular expressions that its standard output and standard error
# must match (empty: must be empty). Unless STATUS is 0, the folder stays empty.
try() {
  local name=$1 want=$2 out_re=$3 err_re=$4 input=$5
  shift 5
  [ -n "${program[$name]:-}" ] || return 0
  local dir=$work/run.$RANDOM$RANDOM
  mkdir "$dir"
  local args
  eval "args=($*)"
  local status=0
  (cd "$dir" && if [ "$input" = - ]; then "${program[$name]}" "${args[@]}" </dev/null
               else "${program[$name]}" "${args[@]}" <"$input"; fi) \
    >"$work/out" 2>"$work/err" || status=$?
  local row="$name $*"
  [ "$status" = "$want" ] || fail "$row: status $status, not $want: $(head -c 300 "$work/err")"
  if [ -z "$out_re" ]; then
    [ ! -s "$work/out" ] || fail "$row: writes on standard output: $(head -c 200 "$work/out")"
  else
    grep -qE -- "$out_re" "$work/out" || fail "$row: standard output does not match $out_re: $(head -c 200 "$work/out")"
  fi
  if [ -z "$err_re" ]; then
    [ ! -s "$work/err" ] || fail "$row: writes on standard error: $(head -c 300 "$work/err")"
  else
    grep -qE -- "$err_re" "$work/err" || fail "$row: standard error does not match $err_re: $(head -c 300 "$work/err")"
  fi
  if [ "$want" != 0 ] && [ -n "$(ls -A "$dir")" ]; then
    fail "$row: created $(ls -A "$dir")"
  fi
  last_dir=$dir
}

# -h and -V, like --help and --version, for every program.
for name in "${!program[@]}"; do
  for h in -h --help; do try "$name" 0 "^Usage: $name " "" - "$h"; done
  for v in -V --version; do try "$name" 0 "^$name \(ROVA suite\) $version\$" "" - "$v"; done
  try "$name" 0 "^$name \(ROVA suite\) $version\$" "" - "a -V -h"   # the first of them counts
  try "$name" 1 "" "^$name: unknown option '-x'" - "-x a b c"
done

refused="'-' \(standard input or output\) cannot be"
# rovafit's fits here are about where the table goes, not the fit: one start,
# a few iterations.
quick_fit="--single-start --max-iterations 5"
#   program     status  stdout            stderr     stdin  arguments
try rova        1 ""                     "$refused" -      "- r.crd \$ex/form_schlumberger.crd"
try rova        1 ""                     "$refused" -      "\$ex/schlumberger.crd - \$ex/form_schlumberger.crd"
try rovacfg     1 ""                     "$refused" -      "-"
try rovagrf     1 ""                     "$refused" -      "- rova.grf"
try rovagrf     1 ""                     "$refused" -      "\$work/report.crd -"
try rovafit     1 ""                     "$refused" -      "- r.crd \$ex/form_schlumberger.crd"
try rovafit     1 ""                     "$refused" -      "\$ex/schlumberger.crd r.crd -"
try rovafit     1 ""                     "$refused" -      "\$ex/schlumberger.crd r.crd \$ex/form_schlumberger.crd --start -"
try rovaplot    1 ""                     "$refused" -      "- x.svg"
try rovaplot    1 ""                     "$refused" -      "\$work/report.crd x.svg --ranges -"
try rovaimport  1 ""                     "$refused" -      "\$ex/schlumberger.csv -"
try rovaimport  1 ""                     "$refused" -      "\$ex/schlumberger.csv d.crd --form -"

# Where "-" means something: the CSV from standard input, ...
try rovaimport  0 "of standard input, Schlumberger array" "" "$work/small.csv" "- d.crd --form f.crd"
[ -z "${program[rovaimport]:-}" ] || [ "$(ls "$last_dir")" = "$(printf 'd.crd\nf.crd')" ] \
  || fail "rovaimport - d.crd --form f.crd wrote: $(ls "$last_dir")"
try rovaimport  1 "" "^rovaimport: standard input: the file is empty" - "- d.crd"
try rovaimport  0 "P15 at 350 m" "" "$src/examples/profile.csv" "- line.txt --profile"
[ -z "${program[rovaimport]:-}" ] || grep -q "^P15	350	" "$last_dir/line.txt" \
  || fail "rovaimport - line.txt --profile: no profile of the stations read from standard input"
# ... the table alone on standard output, the console lines on standard error ...
try rovafit     0 "^r1	" "^RMS " - \
  "\$ex/schlumberger.crd r.crd \$ex/form_schlumberger.crd \$quick_fit --no-equivalence --table -"
if [ -n "${program[rovafit]:-}" ]; then
  cp "$work/out" "$work/table_out.tsv"
  (cd "$work" && "${program[rovafit]}" "$ex/schlumberger.crd" r.crd "$ex/form_schlumberger.crd" \
     $quick_fit --no-equivalence --quiet --table table_file.tsv >/dev/null) || fail "rovafit --table FILE failed"
  cmp -s "$work/table_out.tsv" "$work/table_file.tsv" \
    || fail "rovafit --table -: standard output is not the table alone: $(diff "$work/table_out.tsv" "$work/table_file.tsv" | head -n 5)"
fi
# ... and the figure as SVG on standard output.
try rovaplot    0 "^<\?xml" "" - "\$work/report.crd -"
if [ -n "${program[rovaplot]:-}" ]; then
  xmllint --noout "$work/out" || fail "rovaplot REPORT -: standard output is not SVG"
fi

# A table and a figure into a pipe and into a character device, named.
if [ -n "${program[rovafit]:-}" ]; then
  mkdir "$work/pipe" && cd "$work/pipe"
  table=$("${program[rovafit]}" "$ex/schlumberger.crd" r.crd "$ex/form_schlumberger.crd" \
            $quick_fit --quiet --table /dev/stdout | cat) || fail "rovafit --table /dev/stdout | cat failed"
  [ "$(grep -c '^r1	' <<<"$table")" = 1 ] || fail "rovafit --table /dev/stdout: the table is not there once: $table"
  "${program[rovafit]}" "$ex/schlumberger.crd" r.crd "$ex/form_schlumberger.crd" \
    $quick_fit --quiet --no-equivalence --table /dev/null >/dev/null || fail "rovafit --table /dev/null failed"
  [ "$(ls -A)" = r.crd ] || fail "rovafit into a pipe or a device left: $(ls -A)"
  cd "$work"
fi
if [ -n "${program[rovaplot]:-}" ]; then
  mkdir "$work/fifo" && mkfifo "$work/fifo/figure.svg"
  cat "$work/fifo/figure.svg" >"$work/from_fifo.svg" &
  reader=$!
  "${program[rovaplot]}" "$work/report.crd" "$work/fifo/figure.svg" || fail "rovaplot into a named pipe failed"
  wait $reader
  xmllint --noout "$work/from_fifo.svg" || fail "rovaplot into a named pipe: what came out is not SVG"
  [ "$(ls -A "$work/fifo")" = figure.svg ] || fail "rovaplot into a named pipe left: $(ls -A "$work/fifo")"
  try rovaplot 1 "" "figure.svg is a pipe that nobody reads" - "\$work/report.crd \$work/fifo/figure.svg"
fi

[ "$failures" = 0 ] || exit 1
echo "program_options_e2e: ${!program[*]}: every row as expected"
