#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Remakes FONT1.FNT, FONT2.FNT and CELL8X8.FNT in this folder from the
# Debian packages hershey-fonts-data and console-data (scripts/setup.sh
# installs both). The results are committed; run this only to remake them.
set -euo pipefail
cd "$(dirname "$0")"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -O1 -Wall -Wextra -o "$tmp/make_fonts" make_fonts.cpp
zcat /usr/share/consolefonts/lat1-08.psf.gz > "$tmp/lat1-08.psf"
"$tmp/make_fonts" /usr/share/hershey-fonts/futural.jhf /usr/share/hershey-fonts/futuram.jhf \
  "$tmp/lat1-08.psf" .
echo "make_fonts: wrote FONT1.FNT FONT2.FNT CELL8X8.FNT"
