#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Installs the Debian packages the project needs (nothing when all are there),
# then configures and builds the normal build in build/.
# Usage: scripts/setup.sh [--no-build]
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ make cmake pkg-config
  libgtest-dev libgmock-dev libbenchmark-dev   # unit tests and benchmarks
  libsdl2-dev                                  # the window and the mouse
  xvfb xauth xdotool x11-apps imagemagick      # virtual display, scripted operator, screenshots
  hershey-fonts-data console-data              # sources of the fonts (fonts/make_fonts.sh)
  libceres-dev                                 # rovafit: nonlinear least squares, bounds, covariance
  libcairo2-dev fonts-dejavu-core              # rovaplot and screenshots: PNG, SVG, PDF; its font
  librsvg2-bin poppler-utils libxml2-utils     # tests of rovaplot: SVG and PDF back to pixels, XML
  libcsv-dev                                   # rovaimport: delimited text files
  nlohmann-json3-dev                           # rovafit and rovaprofile: JSON documents of results
  libgdal-dev gdal-bin                         # rovaimport: workbooks; rovaprofile: GeoPackage layers (ogrinfo in tests)
  python3-xlwt                                 # tests of rovaimport: .xls workbooks (GDAL reads them, cannot write them)
  clang libclang-rt-14-dev                     # the clang build, fuzz targets (libFuzzer), float-cast checks
  man-db mandoc                                # manual pages: rendered and checked in the tests
  dpkg-dev file locales lintian                # the Debian package (cpack, dpkg-shlibdeps, its check); locale tests
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get update -qq
  "${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The normal build, configured as scripts/test.sh configures it (a package's
# Release build, warnings as errors), so that the demo and the tests share
# one build and neither rebuilds what the other built.
if [ "${1:-}" != "--no-build" ]; then
  cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DROVA_WERROR=ON >/dev/null
  cmake --build build -j "$(nproc)"
fi
