#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# The Debian package of a build: made with cpack into a scratch folder, its
# control fields checked, unpacked with dpkg -x into a scratch root, and its
# programs used from there. Every program it holds answers --help and
# --version, refuses an unknown option, and has its manual page; rova tells
# its version and rovagrf turns a report into its tables.
#
#   package_test.sh BUILD_DIR SOURCE_DIR VERSION
set -euo pipefail
build=$1
src=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "package_test: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
  || { cat "$work/cpack.log"; fail "cpack failed"; }
debs=("$work"/out/*.deb)
[ ${#debs[@]} = 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single .deb: ${debs[*]}"
deb=${debs[0]}

# Control fields: the name, the version and the shared libraries' packages.
[ "$(dpkg-deb -f "$deb" Package)" = rova ] || fail "the package is not called rova"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb -f "$deb" Depends)
depends_names=$(sed 's/ *([^)]*)//g; s/ *[,|] */\n/g' <<<"$depends")
# GDAL (libgdal32 on Debian 12) for the workbooks and the GIS layers, found by dpkg-shlibdeps.
for needed in libc6 libstdc++6 libsdl2-2.0-0 "$(dpkg-query -W -f='${Package}\n' 'libgdal[0-9]*' 2>/dev/null | head -1)"; do
  grep -qxF "$needed" <<<"$depends_names" || fail "Depends lacks $needed: $depends"
done

root=$work/root
dpkg -x "$deb" "$root"
for f in usr/bin/rova usr/bin/rovacfg usr/bin/rovagrf usr/bin/rovafit \
         usr/share/man/man1/rovafit.1.gz \
         usr/share/rova/FONT1.FNT usr/share/rova/FONT2.FNT usr/share/rova/CELL8X8.FNT \
         usr/share/man/man5/rova-files.5.gz \
         usr/share/doc/rova/README.md usr/share/doc/rova/examples/README.md \
         usr/share/doc/rova/examples/schlumberger.crd usr/share/doc/rova/examples/form_schlumberger.crd; do
  [ -f "$root/$f" ] || fail "the package has no /$f"
done

# The conventions of every program in the package, run in an empty folder
# that must stay empty.
mkdir "$work/empty"
cd "$work/empty"
for program in "$root"/usr/bin/*; do
  name=$(basename "$program")
  [ -f "$root/usr/share/man/man1/$name.1.gz" ] || fail "$name has no manual page in the package"

  out=$("$program" --version 2>"$work/err") || fail "$name --version ended with status $?"
  [ "$out" = "$name (ROVA suite) $version" ] || fail "$name --version says: $out"
  [ ! -s "$work/err" ] || fail "$name --version writes on standard error: $(cat "$work/err")"

  out=$("$program" --help 2>"$work/err") || fail "$name --help ended with status $?"
  [[ $out == "Usage: $name "* ]] || fail "$name --help does not begin with its usage: $out"
  [ ! -s "$work/err" ] || fail "$name --help writes on standard error: $(cat "$work/err")"

  status=0
  out=$("$program" --no-such-option a b c 2>"$work/err" </dev/null) || status=$?
  [ "$status" = 1 ] || fail "$name --no-such-option ended with status $status"
  [ -z "$out" ] || fail "$name --no-such-option writes on standard output: $out"
  first=$(head -n 1 "$work/err")
  [[ $first == "$name: "*"--no-such-option"* ]] || fail "$name --no-such-option says: $first"
  grep -q "Usage: $name" "$work/err" || fail "$name --no-such-option shows no usage: $(cat "$work/err")"

  [ -z "$(ls -A)" ] || fail "$name created files with an option alone: $(ls -A)"
done

# rova tells its version, rovagrf makes its tables from a report, both from
# the scratch root.
"$root/usr/bin/rova" --version | grep -qx "rova (ROVA suite) $version" || fail "rova --version"
cp "$src/programs/rovagrf/tests/golden/type3_5layers.crd" lout.crd
printf '1\n1000\n10\n1000\n\n\n\n' | "$root/usr/bin/rovagrf" lout.crd rova.grf >"$work/grf.txt" 2>&1 \
  || { cat "$work/grf.txt"; fail "rovagrf from the package failed"; }
cmp -s outp1.dat "$src/programs/rovagrf/tests/golden/type3_5layers_outp1.dat" || fail "rovagrf's outp1.dat differs"
[ "$(wc -l <rova.grf)" = 55 ] || fail "rovagrf's rova.grf does not hold 55 records"
for f in outp2.dat outp3.dat; do [ "$(wc -l <$f)" = 8 ] || fail "rovagrf's $f does not hold 8 lines"; done

# rovaimport from the package reads a workbook through GDAL (the sheet made by ogr2ogr).
if command -v ogr2ogr >/dev/null; then
  printf 'ab2,mn2,rhoa\n1.5,0.5,120\n10,2,80\n' >sheet.csv
  ogr2ogr -f XLSX sheet.xlsx sheet.csv
  "$root/usr/bin/rovaimport" sheet.xlsx sheet.dat >"$work/import.txt" 2>&1 ||
    { cat "$work/import.txt"; fail "rovaimport from the package did not read a workbook"; }
  grep -q "^sheet.dat: 2 readings from lines 2 to 3 of sheet.xlsx, sheet sheet," "$work/import.txt" ||
    fail "rovaimport from the package: $(cat "$work/import.txt")"
fi

echo "package_test: $(basename "$deb"), Depends: $depends"
