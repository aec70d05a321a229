#!/usr/bin/env bash
# What a noisy line costs an update: duskforge-cli updates a 64 KiB image through the simulator
# pacing every byte at 115200 baud, once on a clean line and once per seed on a line that
# damages one reply byte in a thousand (zorvane-sim --corrupt-bytes 0.001 --seed N). Prints each
# run's seconds and retries and the ratio of the noisy runs' total to as many clean runs.
# Usage: bench/noisy_line_ratio.sh [BUILD_DIR] [FIRST_SEED] [LAST_SEED] (defaults: build/rel,
# 1, 3).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/rel}
first=${2:-1}
last=${3:-3}
work=$(mktemp -d)
sim=
cleanup() {
  if [ -n "$sim" ]; then kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
head -c 65536 /dev/urandom >"$work/main.bin"

# One update; prints "SECONDS RETRIES" and fails when the image did not arrive whole.
update() {
  rm -f "$work/received.bin" "$work/printer"
  "$bin/tools/zorvane-sim" --link "$work/printer" --baud 115200 --line-rate "$@" \
    --program-out "$work/received.bin" >"$work/sim.out" 2>"$work/sim.log" &
  sim=$!
  for _ in $(seq 200); do grep -q '^ready' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
  local start end status=0
  start=$(date +%s.%N)
  "$bin/app/cli/duskforge-cli" --verbose update --port "serial:$work/printer" \
    --start-baud 115200 "$work/main.bin" >"$work/cli.out" 2>/dev/null || status=$?
  end=$(date +%s.%N)
  for _ in $(seq 100); do grep -q 'program image received' "$work/sim.out" && break; sleep 0.05; done
  kill "$sim"
  wait "$sim" 2>/dev/null || true
  sim=
  if [ "$status" -ne 0 ] || ! cmp -s "$work/main.bin" "$work/received.bin"; then
    echo "update FAILED (exit $status)" >&2
    tail -n 3 "$work/cli.out" >&2
    return 1
  fi
  echo "$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }') \
$(grep -c '^[0-9:.]* retrying' "$work/cli.out" || true)"
}

read -r clean _ < <(update)
echo "clean: $clean s"
total=0
runs=0
for seed in $(seq "$first" "$last"); do
  read -r seconds retries < <(update --corrupt-bytes 0.001 --seed "$seed")
  echo "seed $seed: $seconds s, $retries retries"
  total=$(awk -v t="$total" -v s="$seconds" 'BEGIN { print t + s }')
  runs=$((runs + 1))
done
awk -v t="$total" -v c="$clean" -v n="$runs" \
  'BEGIN { printf "noisy / clean: %.3f (%d seeds)\n", t / (n * c), n }'
