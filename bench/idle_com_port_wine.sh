#!/usr/bin/env bash
# CPU time of an idle open serial port under Wine: the Windows program
# zorvane-bench-idle-com.exe opens a Wine COM port that the prefix's dosdevices folder maps to
# the simulator's pseudo-terminal, receives nothing for SECONDS seconds and prints its own
# process CPU time over them; this script adds the Wine server's CPU time over the same run and
# counts the debug lines the library wrote (ZORVANE_DEBUG=1).
#
#   bench/idle_com_port_wine.sh [WIN_BUILD_DIR] [LINUX_BUILD_DIR] [SECONDS]
#   (defaults build/win64, build/asan, 5)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
win_build=${1:-$root/build/win64}
linux_build=${2:-$root/build/asan}
seconds=${3:-5}
wine_run=$root/cmake/wine-run.sh
program=$win_build/bin/zorvane-bench-idle-com.exe
sim=$linux_build/tools/zorvane-sim
[ -f "$program" ] || { echo "no $program: build the Windows tree" >&2; exit 1; }
[ -x "$sim" ] || { echo "no simulator at $sim: build a Linux tree" >&2; exit 1; }

export WINEPREFIX=${WINEPREFIX:-$root/build/wineprefix}
work=$(mktemp -d)
sim_pid=
com_link=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  if [ -n "$com_link" ]; then rm -f "$com_link"; fi
  rm -rf "$work"
}
trap cleanup EXIT

"$sim" --link "$work/printer" >"$work/sim.out" 2>"$work/sim.err" &
sim_pid=$!
for _ in $(seq 200); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
grep -q '^ready' "$work/sim.out" || { cat "$work/sim.err" >&2; echo "the simulator did not start" >&2; exit 1; }

[ -d "$WINEPREFIX/dosdevices" ] || "$wine_run" cmd /c exit
com_link=$WINEPREFIX/dosdevices/com7
ln -sfn "$work/printer" "$com_link"
# Starts the prefix's Wine server (and finds it) before the measured run.
"$wine_run" cmd /c exit

# The Wine server of this prefix works in a folder server-DEV-INODE (of the prefix folder).
server_dir=$(printf 'server-%x-%x' $(stat -c '%d %i' "$WINEPREFIX"))
server_pid=
for proc in /proc/[0-9]*; do
  case "$(readlink "$proc/cwd" 2>/dev/null)" in */"$server_dir") server_pid=${proc#/proc/}; break ;; esac
done
# utime + stime of a process in clock ticks.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
hz=$(getconf CLK_TCK)

server_before=$( [ -n "$server_pid" ] && ticks "$server_pid" || echo 0)
ZORVANE_DEBUG=1 "$wine_run" "$program" COM7 "$seconds" 2>"$work/debug.txt"
server_after=$( [ -n "$server_pid" ] && ticks "$server_pid" || echo 0)
lines=$(wc -l <"$work/debug.txt")
if [ -n "$server_pid" ]; then
  awk -v b="$server_before" -v a="$server_after" -v hz="$hz" \
    'BEGIN { printf "Wine server during the run: %.0f ms CPU\n", (a - b) * 1000 / hz }'
else
  echo "Wine server: not found (expected its folder $server_dir)"
fi
echo "debug lines during the run: $lines"
head -n 3 "$work/debug.txt" | sed 's/^/  /'
