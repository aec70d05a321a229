#!/usr/bin/env bash
# A production line from one command: duskforge-cli updates N simulated printers at once, each
# line paced at 115200 baud, and compares that with one printer: the wall time of both and the
# memory (maximum resident set) per printer. Usage: bench/many_printers.sh [BUILD_DIR] [N]
# [IMAGE_BYTES] (defaults: build/rel, 64, 32768).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/rel}
count=${2:-64}
size=${3:-32768}
work=$(mktemp -d)
sims=()
cleanup() {
  for pid in "${sims[@]}"; do kill "$pid" 2>/dev/null || true; done
  for pid in "${sims[@]}"; do wait "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
head -c "$size" /dev/urandom >"$work/main.bin"
: >"$work/ports"
for i in $(seq "$count"); do
  "$bin/tools/zorvane-sim" --link "$work/p$i" --baud 115200 --line-rate \
    >"$work/s$i.out" 2>/dev/null &
  sims+=("$!")
  echo "serial:$work/p$i" >>"$work/ports"
done
for i in $(seq "$count"); do
  for _ in $(seq 200); do grep -q '^ready' "$work/s$i.out" 2>/dev/null && break; sleep 0.05; done
done

# Prints "SECONDS MAX_RSS_KIB" of one run of duskforge-cli with the given arguments.
measure() {
  /usr/bin/time -f '%e %M' -o "$work/time" "$bin/app/cli/duskforge-cli" --quiet update \
    --start-baud 115200 "$@" "$work/main.bin"
  cat "$work/time"
}
read -r one oneRss < <(measure --port "serial:$work/p1")
read -r all allRss < <(measure --ports-file "$work/ports")
awk -v o="$one" -v a="$all" -v r1="$oneRss" -v ra="$allRss" -v n="$count" -v s="$size" 'BEGIN {
  printf "one printer: %.2f s, %d KiB\n", o, r1
  printf "%d printers: %.2f s (%.3f x one), %d KiB (%.0f KiB per printer, %.0f KiB per added one)\n",
    n, a, a / o, ra, ra / n, (ra - r1) / (n - 1)
}'
