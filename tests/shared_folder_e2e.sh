#!/usr/bin/env bash
# SPDX-License-Identifier: Apache-2.0
# Outputs in a shared sticky folder where another user (nobody) has planted
# symbolic links under the names about to be written: with the kernel's
# fs.protected_symlinks on (set for the test, restored after), the shell
# refuses to write through such a link, and so must every program; a link
# of another user to a file that does not exist makes no file. The victim's
# file keeps its text, nothing new appears beside it.
#
#   shared_folder_e2e.sh SOURCE_DIR NAME=PROGRAM...
set -euo pipefail
src=$1
shift
declare -A program
for pair in "$@"; do program[${pair%%=*}]=${pair#*=}; done

skip() { echo "shared_folder_e2e: skipped: $*"; exit 77; }
[ "$(id -u)" = 0 ] || skip "needs the superuser (to act as a second user and set fs.protected_symlinks)"
id nobody >/dev/null 2>&1 || skip "there is no user nobody"
command -v setpriv >/dev/null || skip "setpriv is not installed"
[ -w /proc/sys/fs/protected_symlinks ] || skip "fs.protected_symlinks cannot be set here"

# One run of this test at a time on the machine: the setting is the
# machine's, and two runs restoring it in turn could leave it changed.
exec 9>/tmp/rova-shared-folder-e2e.lock
flock 9

work=$(mktemp -d)
chmod 755 "$work"
saved=$(cat /proc/sys/fs/protected_symlinks)
trap 'echo "$saved" >/proc/sys/fs/protected_symlinks; rm -rf "$work"' EXIT
echo 1 >/proc/sys/fs/protected_symlinks

failures=0
fail() { echo "shared_folder_e2e: $*"; failures=$((failures + 1)); }
as_nobody() { setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }

mkdir -m 1777 "$work/shared" "$work/shared/out"
mkdir "$work/victim" "$work/profile"
echo "the victim's notes" >"$work/victim/notes.txt"
ex=$src/examples
(cd "$work/profile" && { head -n 1 "$ex/profile.csv"; grep '^P0[12],' "$ex/profile.csv"; } >two.csv &&
   "${program[rovaimport]}" two.csv line.txt --profile >/dev/null)

# Plants a link of nobody's: plant NAME TARGET (NAME under the shared folder).
plant() { as_nobody ln -s "$2" "$work/shared/$1"; }

# One refusal: refused NAME WHAT PROGRAM ARGS... The program must end with
# status 1 and a message about the link on standard error.
refused() {
  local name=$1 what=$2 status=0
  shift 2
  "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  [ "$status" = 1 ] || fail "$what: status $status, not 1"
  grep -q "$name.* is a symbolic link of another user" "$work/err" ||
    fail "$what: no message about the link: $(cat "$work/err")"
}

plant r.crd ../victim/notes.txt
! (echo x >"$work/shared/r.crd") 2>/dev/null || fail "the kernel followed nobody's link"
refused shared/r.crd "rovafit, a report" \
  "${program[rovafit]}" --quiet --no-equivalence "$ex/schlumberger.crd" "$work/shared/r.crd" \
  "$ex/form_schlumberger.crd"
plant t.tsv ../victim/notes.txt
refused shared/t.tsv "rovafit, a table" \
  "${program[rovafit]}" --quiet --no-equivalence --table "$work/shared/t.tsv" "$ex/schlumberger.crd" \
  "$work/victim/r.crd" "$ex/form_schlumberger.crd"
rm -f "$work/victim/r.crd"
plant new.crd ../victim/made.crd
refused shared/new.crd "rovafit, a link to no file" \
  "${program[rovafit]}" --quiet --no-equivalence "$ex/schlumberger.crd" "$work/shared/new.crd" \
  "$ex/form_schlumberger.crd"
plant f.svg ../victim/notes.txt
refused shared/f.svg "rovaplot, a figure" \
  "${program[rovaplot]}" "$src/programs/rovagrf/tests/golden/type3_5layers.crd" "$work/shared/f.svg"
plant d.crd ../victim/notes.txt
refused shared/d.crd "rovaimport, a data file" \
  "${program[rovaimport]}" "$ex/schlumberger.csv" "$work/shared/d.crd"
plant out/P01.crd ../../victim/notes.txt
refused shared/out/P01.crd "rovaprofile, a station's report" \
  "${program[rovaprofile]}" "$work/profile/line.txt" "$work/shared/out" --form "$ex/form_schlumberger.crd" \
  --no-equivalence --quiet

# rovagrf writes its tables into the folder it runs in.
plant outp1.dat ../victim/notes.txt
status=0
(cd "$work/shared" && printf '0.001 1\n0.001 1\n' |
   "${program[rovagrf]}" "$src/programs/rovagrf/tests/golden/type3_5layers.crd" p.grf) \
  >"$work/out" 2>"$work/err" || status=$?
[ "$status" = 1 ] || fail "rovagrf, a table: status $status, not 1"
grep -q "outp1.dat is a symbolic link of another user" "$work/err" ||
  fail "rovagrf, a table: no message about the link: $(cat "$work/err")"

[ "$(cat "$work/victim/notes.txt")" = "the victim's notes" ] ||
  fail "the victim's file was written: $(head -c 80 "$work/victim/notes.txt")"
[ "$(ls "$work/victim")" = notes.txt ] || fail "new files beside the victim's: $(ls "$work/victim")"

[ "$failures" = 0 ] || exit 1
echo "shared_folder_e2e: no output followed another user's link"
