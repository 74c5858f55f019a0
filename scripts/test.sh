#!/usr/bin/env bash
# Installs what is missing, builds the normal build (build/), the sanitizer
# build (build-asan/) and a Release build (build-release/), all with warnings
# as errors, and runs every test: all of them in the normal build, the unit
# tests in the sanitizer build. Fails when a test fails.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh --no-build

jobs=$(nproc)
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DROVA_WERROR=ON >/dev/null
cmake --build build -j "$jobs"
ctest --test-dir build --output-on-failure -j "$jobs"
scripts/check_expf.sh build

# A packager's build: it must compile cleanly with the optimiser's warnings.
cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DROVA_WERROR=ON >/dev/null
cmake --build build-release -j "$jobs"

cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DROVA_SANITIZE=ON -DROVA_WERROR=ON >/dev/null
cmake --build build-asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs" -L unit

# Only the window presenter may include SDL.
leaks=$(grep -rl --include='*.cpp' --include='*.h' '#include *<SDL' common rova rovacfg rovagrf 2>/dev/null \
          | grep -v -x 'rova/display/present_sdl.cpp' || true)
if [ -n "$leaks" ]; then
  echo "test: SDL is included outside rova/display/present_sdl.cpp: $leaks"
  exit 1
fi
echo "test: all tests passed"
