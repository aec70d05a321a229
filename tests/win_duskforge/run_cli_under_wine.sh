#!/usr/bin/env bash
# duskforge-cli.exe under Wine against the Linux printer simulator, over a COM port that Wine's
# dosdevices folder maps to the simulator's pseudo-terminal (COM9, named bare as Windows users
# do) and over UDP on loopback:
#   test        the printer's identification is asked and answered; exit 0 (over COM also
#               with the device path \\.\COM9)
#   update      the image the simulator received is the file sent, byte for byte; exit 0
#   --json      update again with one JSON object a line; the last is the result, exit 0 (a
#               serial printer stays at the update rate after an update: 115200 from then on)
# and, in the case "console", Ctrl-C and Ctrl-Break sent to stop-at-boot over COM9 while it
# waits for a boot loader that never answers (console_event.exe delivers them as Windows does):
# the job ends first ("Failed to stop at boot", its port closed), then the program with 130 or
# 143 and "interrupted".
#
#   run_cli_under_wine.sh com|udp CLI_EXE LINUX_BUILD_DIR WINE_RUN
#   run_cli_under_wine.sh console CLI_EXE LINUX_BUILD_DIR WINE_RUN CONSOLE_EVENT_EXE
# Every process started here is stopped by its pid; the COM mapping is removed again.
set -euo pipefail

case_name=$1 cli=$2 linux_build=$3 wine_run=$4
fail() { echo "run_cli_under_wine[$case_name]: $*" >&2; exit 1; }
sim=$linux_build/tools/zorvane-sim
[ -x "$sim" ] || fail "no Linux simulator at $sim (configure with -DZORVANE_LINUX_BUILD=<a Linux build>)"

work=$(mktemp -d)
sim_pid= com_link=
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  if [ -n "$com_link" ]; then rm -f "$com_link"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Starts the simulator and waits for its "ready WHAT" line; the rest of it is left in $ready.
start_sim() {
  local want=$1 line seen=
  shift
  mkfifo "$work/sim.out"
  "$sim" "$@" >"$work/sim.out" 2>"$work/sim.err" &
  sim_pid=$!
  exec {sim_fd}<"$work/sim.out"
  while IFS= read -r -t 20 line <&"$sim_fd"; do
    case "$line" in "ready $want"*) seen=1; ready=${line#"ready $want"}; ready=${ready# }; break ;; esac
  done
  [ -n "$seen" ] || { cat "$work/sim.err" >&2; fail "the simulator did not say \"ready $want\""; }
  cat <&"$sim_fd" >/dev/null &
}

winepath_of() { printf 'Z:%s' "${1//\//\\}"; }

# cli EXPECTED_STATUS ARGS...: runs the program, keeps its output in $work/out.txt.
cli() {
  local expected=$1 status=0
  shift
  "$wine_run" "$cli" "$@" >"$work/out.txt" 2>"$work/err.txt" </dev/null || status=$?
  [ "$status" -eq "$expected" ] || {
    cat "$work/out.txt" "$work/err.txt" >&2
    fail "duskforge-cli $* ended with $status, not $expected"
  }
}

# Maps COM9 of the Wine prefix to the simulator's pseudo-terminal at $work/printer.
map_com9() {
  local prefix=${WINEPREFIX:-$(dirname "$(dirname "$wine_run")")/build/wineprefix}
  [ -d "$prefix/dosdevices" ] || "$wine_run" cmd /c exit
  [ -d "$prefix/dosdevices" ] || fail "no dosdevices folder in the Wine prefix $prefix"
  com_link=$prefix/dosdevices/com9
  ln -sfn "$work/printer" "$com_link"
}

case "$case_name" in
  com)
    start_sim "$work/printer" --link "$work/printer" --program-out "$work/received.bin"
    map_com9
    port=COM9
    ;;
  console)
    console_event=${5:?"the console case needs CONSOLE_EVENT_EXE"}
    start_sim "$work/printer" --link "$work/printer"  # no boot loader: nobody answers
    map_com9
    for event in c:130 break:143; do
      name=${event%%:*} expected=${event#*:} status=0
      "$wine_run" "$console_event" "$name" "Sending a..." "$(winepath_of "$cli")" \
        stop-at-boot --port COM9 >"$work/out.txt" 2>"$work/err.txt" </dev/null || status=$?
      show() { cat "$work/out.txt" "$work/err.txt" >&2; }
      [ "$status" -eq "$expected" ] || { show; fail "after $name the program ended with $status, not $expected"; }
      [ "$(tail -n 1 "$work/out.txt" | tr -d '\r' | cut -d' ' -f2-)" = "Failed to stop at boot" ] ||
        { show; fail "after $name the job did not end before the program"; }
      grep -q "interrupted" "$work/err.txt" || { show; fail "after $name no \"interrupted\""; }
      echo "$name: the job ended, then the program with $status"
    done
    exit 0
    ;;
  udp)
    start_sim udp --udp 0 --program-out "$work/received.bin"
    port=udp:$ready
    ;;
  *) fail "unknown case (com, udp, console)" ;;
esac

head -c 65536 /dev/urandom >"$work/image.bin"
image=$(winepath_of "$work/image.bin")

cli 0 test --port "$port"
echo "test through $port: $(tail -n1 "$work/out.txt")"
if [ "$case_name" = com ]; then
  cli 0 test --port '\\.\COM9'
  echo "test through \\.\COM9: $(tail -n1 "$work/out.txt")"
fi

cli 0 update --port "$port" "$image"
grep -q "Update Success" "$work/out.txt" || { cat "$work/out.txt" >&2; fail "update said no success"; }
cmp "$work/image.bin" "$work/received.bin" || fail "the printer received another image"
echo "update through $port: $(stat -c %s "$work/received.bin") bytes, identical"

rm -f "$work/received.bin"
rate=()
[ "$case_name" = com ] && rate=(--start-baud 115200)
cli 0 update --json "${rate[@]}" --port "$port" "$image"
# Every line is one JSON object; the last is the result.
python3 - "$work/out.txt" <<'PY' || fail "the --json output is not one JSON object a line ending with the result"
import json, sys
lines = open(sys.argv[1], encoding="utf-8").read().splitlines()
events = [json.loads(line) for line in lines]
assert events and events[-1]["event"] == "result", events[-1:]
assert events[-1]["exit"] == 0 and events[-1]["outcome"] == "success", events[-1]
assert any(e["event"] == "progress" for e in events)
PY
cmp "$work/image.bin" "$work/received.bin" || fail "the printer received another image (--json)"
echo "update --json through $port: $(wc -l <"$work/out.txt") events, the last: $(tail -n1 "$work/out.txt")"
