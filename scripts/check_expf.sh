#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Compares the forward model's exponential, scalar and eight-lane, with the C
# library's expf over all 2^32 floats, bit for bit. The reference is the
# library's FMA build, which it picks on processors with FMA; elsewhere the
# comparison is not meaningful and is skipped. A second run turns the
# library's FMA paths off (GLIBC_TUNABLES), as on a processor without FMA,
# and compares with digests of the first run's reference: the exponential
# must not depend on which build of the library's functions is picked.
#   scripts/check_expf.sh [BUILD_DIR]   (default build/, built if needed)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}

if ! grep -qw fma /proc/cpuinfo; then
  echo "check_expf: this processor has no FMA, so the C library's expf is not the reference build; skipped"
  exit 0
fi
if [ ! -d "$build" ]; then
  cmake -S . -B "$build" >/dev/null
fi
cmake --build "$build" -j "$(( $(nproc) < 8 ? $(nproc) : 8 ))" --target check_expf >/dev/null
threads=$(( $(nproc) < 8 ? $(nproc) : 8 ))
digests=$(mktemp)
trap 'rm -f "$digests"' EXIT
start=$(date +%s)
# The library's own choice of build must not be overridden for the reference.
env -u GLIBC_TUNABLES "$build/lib/model/check_expf" --write "$digests" "$threads"
GLIBC_TUNABLES=glibc.cpu.hwcaps=-AVX2,-FMA,-FMA4 \
  "$build/lib/model/check_expf" --against "$digests" "$threads"
echo "check_expf: $(( $(date +%s) - start )) s on $threads threads"
