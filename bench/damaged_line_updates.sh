#!/usr/bin/env bash
# Program updates through a serial line that damages one reply byte in a thousand, one per
# simulator seed: duskforge-cli updates a 256 KiB image over the simulator's pseudo-terminal
# (zorvane-sim --corrupt-bytes 0.001 --seed N) and the image that arrived is compared byte for
# byte. Prints one line per seed (outcome, seconds, retries, bytes damaged) and fails when any
# seed fails. Usage: bench/damaged_line_updates.sh [BUILD_DIR] [FIRST_SEED] [LAST_SEED]
# (defaults: build/asan, 1, 12).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/asan}
first=${2:-1}
last=${3:-12}
work=$(mktemp -d)
sim=
cleanup() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
head -c 262144 /dev/urandom >"$work/main.bin"
failed=0
for seed in $(seq "$first" "$last"); do
  rm -f "$work/received.bin" "$work/printer"
  "$bin/tools/zorvane-sim" --link "$work/printer" --corrupt-bytes 0.001 --seed "$seed" \
    --program-out "$work/received.bin" >"$work/sim.out" 2>"$work/sim.log" &
  sim=$!
  for _ in $(seq 200); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
  start=$(date +%s.%N)
  status=0
  "$bin/app/cli/duskforge-cli" update --port "serial:$work/printer" "$work/main.bin" \
    >"$work/cli.out" 2>&1 || status=$?
  end=$(date +%s.%N)
  for _ in $(seq 100); do grep -q 'program image received' "$work/sim.out" && break; sleep 0.05; done
  kill "$sim"
  wait "$sim" 2>/dev/null || true
  sim=
  retries=$(grep -c 'retrying' "$work/cli.out" || true)
  damaged=$(sed -n 's/.* \([0-9]*\) bytes corrupted.*/\1/p' "$work/sim.log")
  if [ "$status" -eq 0 ] && cmp -s "$work/main.bin" "$work/received.bin"; then
    outcome=identical
  else
    outcome="FAILED (exit $status)"
    failed=1
    tail -n 3 "$work/cli.out" >&2
  fi
  awk -v s="$seed" -v o="$outcome" -v a="$start" -v b="$end" -v r="$retries" -v d="$damaged" \
    'BEGIN { printf "seed %d: %s, %.1f s, %d retries, %s bytes damaged\n", s, o, b - a, r, d }'
done
exit "$failed"
