#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The Debian package of a build, made with cpack into a scratch folder and
# checked with lintian: any error or warning fails, the informational tags
# are shown. Its changelog's last entry is the package's version, and its
# dependencies name the generic BLAS and LAPACK interfaces, never one
# implementation of them, so it installs beside any BLAS Debian has.
#
#   lintian_test.sh BUILD_DIR VERSION
set -euo pipefail
build=$1
version=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "lintian_test: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

# The dependencies: each alternative of a relation on a line of its own.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
relations=$(sed 's/ *([^)]*)//g; s/ *, */\n/g' <<<"$depends")
for generic in "libblas3 | libblas.so.3" "liblapack3 | liblapack.so.3"; do
  grep -qxF "$generic" <<<"$relations" || fail "Depends lacks \"$generic\""
done
for one in libatlas3-base libopenblas0 libopenblas0-pthread libopenblas0-openmp \
           libopenblas0-serial libblis4 libmkl-rt; do
  ! grep -qE "(^|\| )$one( |$)" <<<"$relations" || fail "Depends names one BLAS, $one"
done

# The changelog: Debian's format, compressed, its last entry this version.
dpkg-deb --fsys-tarfile "$deb" | tar -x -C "$work" ./usr/share/doc/rova/changelog.gz
zcat "$work/usr/share/doc/rova/changelog.gz" >"$work/changelog"
last=$(dpkg-parsechangelog -l "$work/changelog" -S Version)
[ "$last" = "$version" ] || fail "the changelog's last entry is $last, the package is $version"

# lintian itself. Running as root only earns a note on standard error.
command -v lintian >/dev/null || fail "lintian is not installed (scripts/setup.sh installs it)"
status=0
lintian --fail-on error,warning --display-info --no-tag-display-limit "$deb" \
  >"$work/lintian.log" 2>&1 || status=$?
grep -v '^running with root privileges' "$work/lintian.log" || true
errors=$(grep -c '^E: ' "$work/lintian.log" || true)
warnings=$(grep -c '^W: ' "$work/lintian.log" || true)
[ "$errors" = 0 ] && [ "$warnings" = 0 ] || fail "lintian reports $errors errors and $warnings warnings"
[ "$status" = 0 ] || fail "lintian ended with status $status"
echo "lintian_test: $(basename "$deb"): no errors, no warnings"
