#!/usr/bin/env bash
# Runs a Windows test program under Wine with a French locale, in a Wine prefix of its own (so
# that the locale reaches nothing else): the locale fr_FR.UTF-8 is made with localedef into a
# temporary folder (LOCPATH), as the machine need not have it installed. Fails, and says why,
# when the locale cannot be made.
#
#   run_in_french_locale.sh WINE_RUN PROGRAM [ARGS...]
set -euo pipefail
wine_run=$1
shift
fail() { echo "run_in_french_locale: $*" >&2; exit 1; }

work=$(mktemp -d)
cleanup() {
  # The Wine server of the private prefix ends with it.
  WINEPREFIX=$work/prefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/locale"
localedef -i fr_FR -f UTF-8 "$work/locale/fr_FR.UTF-8" >"$work/localedef.log" 2>&1 || true
charmap=$(LOCPATH=$work/locale LC_ALL=fr_FR.UTF-8 locale charmap 2>/dev/null || true)
[ "$charmap" = UTF-8 ] || {
  cat "$work/localedef.log" >&2
  fail "cannot make the locale fr_FR.UTF-8 with localedef (its sources come with Debian's package locales)"
}

env LOCPATH="$work/locale" LANG=fr_FR.UTF-8 LC_ALL=fr_FR.UTF-8 WINEPREFIX="$work/prefix" \
  "$wine_run" "$@"
