#!/bin/sh
# Runs a cross-built Windows program under Wine: the CMAKE_CROSSCOMPILING_EMULATOR of the
# MinGW-w64 toolchain files, so ctest runs the test programs through it.
# Defaults for quiet, headless runs; a value the caller sets is kept:
#   WINEPREFIX        build/wineprefix of this checkout, shared by its build folders (made on
#                     first use, which takes several seconds)
#   WINEDEBUG=-all    no Wine diagnostics mixed into the program's output
#   WINEDLLOVERRIDES  mscoree and mshtml off: a new prefix does not try to set up Mono or Gecko
# Debian's `wine` runs a 64-bit program with wine64 and a 32-bit one with wine32. The exit
# status is the program's.
set -eu
if ! command -v wine >/dev/null 2>&1; then
  echo "wine-run: wine is not installed (scripts/setup.sh installs it)" >&2
  exit 127
fi
here=$(cd "$(dirname "$0")" && pwd)
export WINEPREFIX="${WINEPREFIX:-$(dirname "$here")/build/wineprefix}"
export WINEDEBUG="${WINEDEBUG--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES-mscoree,mshtml=}"
mkdir -p "$WINEPREFIX"
# Wine's background processes (wineserver, services) stay a few seconds after a program ends and
# keep the output pipes they inherited from the first program: ctest would wait for them and
# every test would pay a whole Wine start (about 4 s instead of 0.2 s). So they are started here,
# detached from our output, when none runs for this prefix; they end 5 s after the last program.
if wineserver -p5 </dev/null >/dev/null 2>&1; then
  wine cmd /c exit </dev/null >/dev/null 2>&1 || true
fi
exec wine "$@"
