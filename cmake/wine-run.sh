#!/bin/sh
# Runs a cross-built Windows program under Wine: the CMAKE_CROSSCOMPILING_EMULATOR of the
# MinGW-w64 toolchain files, so ctest runs the test programs through it.
#   wine-run.sh PROGRAM ARGS...   runs the program; the exit status is the program's
#   wine-run.sh --start SECONDS   makes the prefix ready and keeps its Wine running until SECONDS
#                                 after the last program (ctest's first step, see below)
#   wine-run.sh --stop            ends the prefix's Wine (ctest's last step)
# Defaults for quiet, headless runs; a value the caller sets is kept:
#   WINEPREFIX        build/wineprefix of this checkout, shared by its build folders and by both
#                     architectures, as a 64-bit Windows runs both kinds of programs (Debian's
#                     wine is wine32 when that is installed, and it hands a 64-bit program to
#                     wine64 through start.exe /exec, which waits for it and passes on its exit
#                     status; without wine32 it is wine64)
#   WINEDEBUG=-all    no Wine diagnostics mixed into the program's output
#   WINEDLLOVERRIDES  mscoree and mshtml off: a new prefix does not try to set up Mono or Gecko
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

# The first program of a Wine server starts Wine's background processes (services, devices,
# the desktop), and on a new prefix it first builds the prefix, which takes many seconds. Those
# processes stay while any program of the prefix runs and keep the output pipes they inherited
# from that first program: ctest would wait for them and report a test that passed as timed
# out. So the server and its background processes are started here, detached from our output,
# when none runs for this prefix; a lock makes every other run wait until that start is done
# (ctest starts several at once on a cold prefix). The lock's descriptor is closed for what is
# started under it, or the server would hold the lock for as long as it runs.
start_server() { # start_server PERSISTENCE_SECONDS
  exec 9>"$WINEPREFIX/.wine-run.lock"
  flock 9
  if wineserver -p"$1" </dev/null >/dev/null 2>&1 9>&-; then
    setarch "$(uname -m)" -R wine cmd /c exit </dev/null >/dev/null 2>&1 9>&- || {
      echo "wine-run: the Wine prefix $WINEPREFIX did not start" >&2
      exit 1
    }
  fi
  exec 9>&-
}

case "${1-}" in
  --start)
    # A server that runs through the whole ctest run: between two programs it never ends, so no
    # program can become the first of a new server while the others run.
    start_server "${2:?wine-run: --start needs the seconds the server stays after the last program}"
    exit 0
    ;;
  --stop)
    # None running is fine; -w waits until it has ended.
    wineserver -k </dev/null >/dev/null 2>&1 || true
    wineserver -w </dev/null >/dev/null 2>&1 || true
    exit 0
    ;;
esac
# On its own (by hand), the server ends 5 s after the last program.
start_server 5
# Without address-space randomisation: about one start in a thousand otherwise fails before the
# program runs ("failed to map the shared user data: c0000018"), when the kernel has placed
# something at the fixed address Wine needs for it (seen with 64-bit and 32-bit Wine 8).
exec setarch "$(uname -m)" -R wine "$@"
