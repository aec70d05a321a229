#!/usr/bin/env bash
# The Windows library's transports under Wine against the Linux simulator:
#   compare   the Windows and the Linux builds of portable_receipt write the same file
#   tcp       the Windows build prints that receipt over TCP on loopback; the simulator records
#             exactly those bytes
#   com       a firmware update through a Wine COM port that Wine's dosdevices folder maps to
#             the simulator's pseudo-terminal; the simulator's downloaded image is the file's
#   udp       the same update over UDP on loopback
#   com_idle  the serial-port tests of zorvane_win_com_pty_tests.exe on a Wine COM port mapped
#             to the simulator's pseudo-terminal (an idle port stays quiet, replies arrive)
#
#   run_against_simulator.sh CASE WIN_BIN_DIR LINUX_BUILD_DIR WINE_RUN
# WIN_BIN_DIR holds the Windows programs (examples), LINUX_BUILD_DIR a Linux build of this tree
# with the simulator and the examples, WINE_RUN the toolchain's Wine launcher. Every process
# started here is stopped by its pid; the COM mapping is removed again.
set -euo pipefail

case_name=$1
win_bin=$2
linux_build=$3
wine_run=$4

fail() { echo "run_against_simulator[$case_name]: $*" >&2; exit 1; }

sim=$linux_build/tools/zorvane-sim
linux_receipt=$linux_build/examples/zorvane-portable-receipt
[ -x "$sim" ] || fail "no Linux simulator at $sim: build a Linux tree and configure the Windows one with -DZORVANE_LINUX_BUILD=<it> (scripts/test.sh does)"
[ -x "$linux_receipt" ] || fail "no Linux portable_receipt at $linux_receipt"

work=$(mktemp -d)
sim_pid=
com_link=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  if [ -n "$com_link" ]; then rm -f "$com_link"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the simulator with the given options and waits for its "ready WHAT" line; the rest of
# that line is left in $ready.
start_sim() {
  local want=$1; shift
  mkfifo "$work/sim.out"
  "$sim" "$@" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  exec {sim_fd}<"$work/sim.out"
  ready=
  local seen=
  while IFS= read -r -t 20 line <&"$sim_fd"; do
    case "$line" in "ready $want"*) seen=1; ready=${line#"ready $want"}; ready=${ready# }; break ;; esac
  done
  [ -n "$seen" ] || { cat "$work/sim.err" >&2; fail "the simulator did not say \"ready $want\""; }
  # Keep reading its stdout so that it never blocks on a full pipe.
  cat <&"$sim_fd" >/dev/null &
}

# A program image of random bytes (the simulator's copy is compared with it).
make_image() {
  head -c "$1" /dev/urandom >"$work/image.bin"
}

# The Windows name of a Linux path: Wine's drive Z: is the root folder.
winepath_of() { printf 'Z:%s' "${1//\//\\}"; }

# Maps COM port number $1 of this Wine prefix to the pseudo-terminal at $2, for this test only
# (each case that maps one uses its own number and ctest lock).
map_com() {
  local prefix=${WINEPREFIX:-$(dirname "$(dirname "$wine_run")")/build/wineprefix}
  [ -d "$prefix/dosdevices" ] || "$wine_run" cmd /c exit
  [ -d "$prefix/dosdevices" ] || fail "no dosdevices folder in the Wine prefix $prefix"
  com_link=$prefix/dosdevices/com$1
  ln -sfn "$2" "$com_link"
}

case "$case_name" in
  compare)
    "$linux_receipt" "$work/linux.bin" >/dev/null || fail "the Linux portable_receipt failed"
    "$wine_run" "$win_bin/zorvane-portable-receipt.exe" "$(winepath_of "$work/windows.bin")" \
      || fail "the Windows portable_receipt failed"
    cmp "$work/linux.bin" "$work/windows.bin" || fail "the Windows build wrote other bytes"
    echo "identical: $(stat -c %s "$work/linux.bin") bytes"
    ;;
  tcp)
    "$linux_receipt" "$work/linux.bin" >/dev/null || fail "the Linux portable_receipt failed"
    start_sim tcp --tcp 0 --record "$work/recorded.bin" --status-silent
    "$wine_run" "$win_bin/zorvane-portable-receipt.exe" "tcp:$ready" \
      || fail "the Windows portable_receipt could not print over TCP to $ready"
    # The simulator records as the bytes arrive; the port closed after its last write.
    for _ in $(seq 100); do
      [ "$(stat -c %s "$work/recorded.bin" 2>/dev/null || echo 0)" -ge "$(stat -c %s "$work/linux.bin")" ] && break
      sleep 0.1
    done
    cmp "$work/linux.bin" "$work/recorded.bin" || fail "the simulator received other bytes over TCP"
    echo "received over TCP: $(stat -c %s "$work/recorded.bin") bytes"
    ;;
  com | udp)
    make_image 65536
    if [ "$case_name" = com ]; then
      start_sim "$work/printer" --link "$work/printer" --program-out "$work/downloaded.bin"
      map_com 9 "$work/printer"
      port=COM9
    else
      start_sim udp --udp 0 --program-out "$work/downloaded.bin"
      port=udp:$ready
    fi
    "$wine_run" "$win_bin/zorvane-firmware-update-demo.exe" "$port" "$(winepath_of "$work/image.bin")" \
      || fail "the firmware update through $port failed"
    cmp "$work/image.bin" "$work/downloaded.bin" || fail "the printer received another image"
    echo "firmware update through $port: $(stat -c %s "$work/downloaded.bin") bytes, identical"
    ;;
  com_idle)
    # The simulator answers status requests and sends nothing unasked.
    start_sim "$work/printer" --link "$work/printer"
    map_com 8 "$work/printer"
    ZORVANE_TEST_COM=COM8 "$wine_run" "$win_bin/zorvane_win_com_pty_tests.exe" --gtest_brief=1 \
      || fail "the serial-port tests on COM8 failed"
    ;;
  *)
    fail "unknown case (compare, tcp, com, udp, com_idle)"
    ;;
esac
