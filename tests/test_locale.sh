# SPDX-License-Identifier: Apache-2.0
# Sourced by the tests that run the programs under a locale whose decimal
# separator is a comma. The locale is compiled from the locales package's
# sources into a folder of the test's own (LOCPATH), so nothing is installed.
#
#   make_comma_locale DIR   exports LOCPATH=DIR and comma_locale=de_DE.UTF-8;
#                           fails when the locale cannot be made or does not
#                           use a decimal comma
#   same_in_both_locales C_DIR COMMA_DIR FILE...
#                           fails, with the first differences, unless each
#                           FILE is the same in both folders
make_comma_locale() {
  local dir=$1
  comma_locale=de_DE.UTF-8
  mkdir -p "$dir"
  # localedef's status also counts warnings about the sources; the check below decides.
  localedef -i de_DE -f UTF-8 "$dir/$comma_locale" >"$dir/localedef.log" 2>&1 || true
  if [ "$(LOCPATH=$dir LC_ALL=$comma_locale locale decimal_point 2>/dev/null)" != "," ]; then
    cat "$dir/localedef.log" >&2
    return 1
  fi
  export LOCPATH=$dir
}

same_in_both_locales() {
  local c_dir=$1 comma_dir=$2 f
  shift 2
  for f in "$@"; do
    cmp -s "$c_dir/$f" "$comma_dir/$f" || {
      diff "$c_dir/$f" "$comma_dir/$f" | head -5
      echo "locale_e2e: $f differs under LC_ALL=$comma_locale"
      return 1
    }
  done
}
