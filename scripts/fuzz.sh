#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Builds the fuzz targets of fuzz/ with clang (libFuzzer, AddressSanitizer,
# UndefinedBehaviorSanitizer) in build-fuzz/ and runs each of them for SECONDS
# seconds (default 60), at most FUZZ_JOBS (default 4) at a time (FUZZ_BUILD
# names another build folder). The seeds are
# fuzz/corpus/<target>; what a run adds to them is kept in
# build-fuzz/corpus/<target>, a crashing input in build-fuzz/crashes/<target>/,
# the run's output in build-fuzz/logs/<target>.log. Prints the executions and
# the coverage of each target; fails when a target found a fault.
#   scripts/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
jobs=${FUZZ_JOBS:-4}
build=${FUZZ_BUILD:-build-fuzz}
export build
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  targets=(form_file sounding_file report_read rovagrf_report rovagrf_answers rovacfg_answers
           csv_import ranges_table rovaplot_report fit_engine profile_file profile_section
           annotation_report smooth_table smooth_section)
fi

if ! command -v clang++ >/dev/null; then
  echo "fuzz: clang++ is not installed (scripts/setup.sh installs it)" >&2
  exit 1
fi

cmake --log-level=ERROR -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=Debug -DROVA_FUZZ=ON \
  "-DROVA_MODULES=lib/common;lib/model;lib/files;lib/fit;programs/rovacfg;programs/rovagrf;programs/rovaimport;programs/rovaplot" >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target fuzz_all >/dev/null

run_one() {
  local target=$1 seconds=$2
  local out=$build/corpus/$target crashes=$build/crashes/$target log=$build/logs/$target.log
  mkdir -p "$out" "$crashes" "$build/logs"
  if "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -print_final_stats=1 -artifact_prefix="$crashes/" "$out" "fuzz/corpus/$target" \
       >"$log" 2>&1; then
    result=ok
  else
    result="FAULT (see $log and $crashes/)"
  fi
  local execs cov ft
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | cut -d' ' -f2)
  printf 'fuzz: %-16s %ss  executions %s  coverage %s edges, %s features  %s\n' \
    "$target" "$seconds" "${execs:-?}" "${cov:-?}" "${ft:-?}" "$result"
  [ "$result" = ok ]
}
export -f run_one

if printf '%s\n' "${targets[@]}" | xargs -P "$jobs" -I{} bash -c "run_one {} $seconds"; then
  echo "fuzz: no fault found"
else
  echo "fuzz: a target found a fault" >&2
  exit 1
fi
