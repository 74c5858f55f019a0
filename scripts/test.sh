#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs what is missing, builds the normal build (build/, a Release
# build), the sanitizer build (build-asan/) and a clang build (build-clang/),
# all with warnings as errors, and runs every test: all of
# them in the normal build, all but the checks of what fits recover in the
# sanitizer build, all but the end-to-end
# ones in the clang build, and each fuzz target for a few seconds. Fails when
# a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --no-build

# Libraries apart from programs, layered, and no include circle.
scripts/check_layout.py

# Every source file states its licence (scripts/add_spdx.sh adds the line).
scripts/add_spdx.sh --check

jobs=$(nproc)
# A test that fails is run once more before the run fails: the end-to-end
# tests start virtual displays and windows, which a heavily loaded machine
# can make miss their time. A fault fails both times.
retry=(--repeat until-pass:2)
# The normal build is a packager's build (Release): it must compile cleanly
# with the optimiser's warnings, and every test runs on what a package ships.
# scripts/setup.sh (and so the demo) configures build/ the same way.
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DROVA_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs" "${retry[@]}"
scripts/check_expf.sh build

# The other compiler: clang builds the suite with warnings as errors and runs
# every test but the end-to-end ones (those run in the builds above). Release:
# without debug information it builds with about a quarter less processor
# time. The exponential's tests compare it with the C library's on a sample
# here; scripts/check_expf.sh build-clang compares all floats (a minute on two
# cores, left out to keep the run short).
cmake -S . -B build-clang -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=Release \
  -DROVA_WERROR=ON >/dev/null
cmake --build build-clang -j "$jobs"
ctest --test-dir build-clang --output-on-failure -j "$jobs" "${retry[@]}" -LE e2e

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DROVA_SANITIZE=ON -DROVA_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
# Every test, the end-to-end ones included, with leak detection on. Leaks of
# the libraries under the window are suppressed by name (tests/
# lsan_suppressions.txt). SDL draws with its software renderer here: the GL
# driver it would load is unloaded before the leak check, so its leaks could
# not be named. A test library preloaded ahead of the sanitizer's runtime
# (the slow fsync) is allowed. The out-of-memory tests limit the address
# space, which the sanitizer's shadow memory alone exceeds: not here. The
# checks of what fits recover (true earths and chargeabilities within their
# ranges, the same profile on any number of threads) run many whole fits with
# ranges through the code the other tests here run once; they run in the
# builds above, and here would take several minutes on two cores.
recovery_checks='joint_fit\.true_chargeabilities_within_their_joint_ranges'
recovery_checks+='|chargeability_fit\.true_chargeabilities_within_their_ranges'
recovery_checks+='|rovafit_ip_run\.joint_fit|rovafit_run\.start_smooth_reaches_the_global_misfit'
recovery_checks+='|rovaprofile_ip\.chargeable_lens_in_the_table_with_ranges'
recovery_checks+='|global_fit\.bundled_examples_recover_their_earths'
recovery_checks+='|fit_recovery\.known_models_from_a_distant_start'
recovery_checks+='|rovaprofile\.the_same_results_on_any_number_of_threads'
recovery_checks+='|rovaprofile\.tied_stations_keep_a_borehole_depth_and_give_ranges'
ASAN_OPTIONS=detect_leaks=1:verify_asan_link_order=0 UBSAN_OPTIONS=print_stacktrace=1 \
  LSAN_OPTIONS="suppressions=$PWD/tests/lsan_suppressions.txt" \
  SDL_RENDER_DRIVER=software SDL_FRAMEBUFFER_ACCELERATION=0 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" "${retry[@]}" -E "out_of_memory|$recovery_checks"

# Each fuzz target briefly (clang build in build-fuzz/), so that a reader
# that regresses is caught; scripts/fuzz.sh SECONDS runs them longer.
scripts/fuzz.sh 5

# Only the window presenter may include SDL.
leaks=$(grep -rl --include='*.cpp' --include='*.h' '#include *<SDL' lib programs 2>/dev/null \
          | grep -v -x 'lib/display/present_sdl.cpp' || true)
if [ -n "$leaks" ]; then
  echo "test: SDL is included outside lib/display/present_sdl.cpp: $leaks"
  exit 1
fi
echo "test: all tests passed"
