#!/usr/bin/env bash
# The Windows window under Wine, inside network namespaces of its own (the window searches for
# printers by broadcast as soon as it opens), with a Wine prefix, a wineserver and an X display
# (Xvfb) of its own:
#   1. the window tests (window_under_wine_test.cpp): title, the COM list with COM9 registered
#      as a Ports-class device, an update from the window's controls through COM9, which Wine's
#      dosdevices folder maps to the simulator's pseudo-terminal; the image the simulator
#      received must be the file sent, byte for byte
#   2. duskforge.exe itself, copied with what ships beside it into a folder of its own: its
#      window appears on the display with its title, and when it is closed it writes its
#      settings file next to it (duskforge.ini)
#
#   run_window_under_wine.sh WIN_BIN_DIR TEST_EXE LINUX_BUILD_DIR WINE_RUN
# Every process started here is stopped by its pid (the wineserver of the private prefix with
# wineserver -k); the namespaces go with scripts/isolated-net.
set -euo pipefail

fail() { echo "run_window_under_wine: $*" >&2; exit 1; }
[ $# -eq 4 ] || fail "usage: $0 WIN_BIN_DIR TEST_EXE LINUX_BUILD_DIR WINE_RUN"
win_bin=$1 test_exe=$2 linux_build=$3 wine_run=$4
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)

# Everything below runs in the host side of a namespace pair that reaches nothing else.
if [ -z "${ZV_HOST_NS:-}" ]; then
  [ "$(id -u)" -eq 0 ] || fail "the window broadcasts when it opens: it runs only inside network namespaces, which need root"
  exec "$root/scripts/isolated-net" "$0" "$@"
fi

sim=$linux_build/tools/zorvane-sim
[ -x "$sim" ] || fail "no Linux simulator at $sim (configure with -DZORVANE_LINUX_BUILD=<a Linux build>)"
for tool in Xvfb xwininfo wine wineserver; do
  command -v "$tool" >/dev/null || fail "$tool is missing (run scripts/setup.sh)"
done

work=$(mktemp -d)
export WINEPREFIX=$work/prefix
sim_pid= xvfb_pid= app_pid=
cleanup() {
  for pid in $app_pid $sim_pid; do kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# waits COMMAND...: runs COMMAND every 0.2 s until it succeeds, for at most 120 s.
waits() {
  local i
  for i in $(seq 600); do "$@" && return 0; sleep 0.2; done
  return 1
}

# The display: Xvfb picks a free number and writes it to a pipe.
mkfifo "$work/display"
Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
read -r -t 30 display <"$work/display" || { cat "$work/xvfb.log" >&2; fail "Xvfb did not start"; }
export DISPLAY=:$display

# The prefix (its first start takes a while), then COM9 mapped to the simulator's terminal.
"$wine_run" cmd /c exit || fail "the Wine prefix could not be made"
[ -d "$WINEPREFIX/dosdevices" ] || fail "no dosdevices folder in $WINEPREFIX"
mkfifo "$work/sim.out"
"$sim" --link "$work/printer" --program-out "$work/received.bin" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
exec {sim_fd}<"$work/sim.out"
ready=
while IFS= read -r -t 20 line <&"$sim_fd"; do
  case "$line" in "ready $work/printer"*) ready=1; break ;; esac
done
[ -n "$ready" ] || { cat "$work/sim.err" >&2; fail "the simulator did not start"; }
cat <&"$sim_fd" >/dev/null &
ln -sfn "$work/printer" "$WINEPREFIX/dosdevices/com9"

head -c 65536 /dev/urandom >"$work/image.bin"
ZV_WINE_COM_PORT=COM9 ZV_WINE_IMAGE="Z:${work//\//\\}\\image.bin" \
  "$wine_run" "$test_exe" --gtest_brief=1 || fail "the window tests failed"
cmp "$work/image.bin" "$work/received.bin" || fail "the simulator received another image"
echo "update from the window through COM9: $(stat -c %s "$work/received.bin") bytes, identical"

# duskforge.exe as it ships: the program, the library, Qt's DLLs and plugins in one folder.
mkdir "$work/app"
cp "$win_bin/duskforge.exe" "$win_bin"/*.dll "$work/app/"
cp -r "$win_bin/platforms" "$win_bin/styles" "$work/app/"
"$wine_run" "$work/app/duskforge.exe" >"$work/app.log" 2>&1 &
app_pid=$!
title="Duskforge-1.0.0.20210721_en_US"
window_shown() { xwininfo -root -tree 2>/dev/null | grep -qF "\"$title\""; }
waits window_shown || { cat "$work/app.log" >&2; fail "no window titled $title appeared"; }
echo "duskforge.exe shows its window: $title"
[ ! -e "$work/app/duskforge.ini" ] || fail "duskforge.ini exists before the window closed"
# Closing the window as the user does (taskkill without /f asks its windows to close).
"$wine_run" taskkill /im duskforge.exe >/dev/null 2>&1 || fail "taskkill could not reach duskforge.exe"
wait "$app_pid" || fail "duskforge.exe did not end cleanly"
app_pid=
[ -f "$work/app/duskforge.ini" ] || fail "duskforge.exe wrote no duskforge.ini beside itself"
grep -q '^\[Port\]' "$work/app/duskforge.ini" || fail "duskforge.ini has no [Port] section"
grep -q '^Usb\\isChecked=true' "$work/app/duskforge.ini" || { cat "$work/app/duskforge.ini" >&2; fail "duskforge.ini does not say that USB was selected"; }
echo "duskforge.exe wrote its settings beside itself: $(tr '\n' ' ' <"$work/app/duskforge.ini")"
