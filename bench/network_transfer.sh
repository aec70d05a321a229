#!/usr/bin/env bash
# End-to-end network figures against the simulator on loopback, in a Release build:
#   a 1 MiB firmware image over UDP with duskforge-cli (wall time, and CPU time of the tool,
#   which is the library's share while it waits for replies), and 1 MiB of print data over TCP
#   (MB/s). Usage: bench/network_transfer.sh [BUILD_DIR]   (default build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${1:-build/release}
work=$(mktemp -d)
cleanup() { kill "$sim" 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$work"; }
"$bin/tools/zorvane-sim" --bind 127.0.0.1 --tcp 0 --udp 0 --program-out "$work/received.bin" \
  --record "$work/printed.bin" >"$work/sim.out" 2>"$work/sim.log" &
sim=$!
trap cleanup EXIT
for _ in $(seq 100); do grep -q '^ready udp' "$work/sim.out" 2>/dev/null && break; sleep 0.05; done
tcp_port=$(sed -n 's/^ready tcp .*:\([0-9]*\)$/\1/p' "$work/sim.out")
udp_port=$(sed -n 's/^ready udp .*:\([0-9]*\)$/\1/p' "$work/sim.out")
head -c 1048576 /dev/urandom >"$work/image.bin"

/usr/bin/time -f '%e %U %S' -o "$work/udp.time" "$bin/app/cli/duskforge-cli" update \
  --port "udp:127.0.0.1:$udp_port" "$work/image.bin" >/dev/null
read -r wall user sys <"$work/udp.time"
for _ in $(seq 100); do grep -q 'program image received' "$work/sim.out" && break; sleep 0.05; done
cmp -s "$work/image.bin" "$work/received.bin" || { echo "UDP image differs" >&2; exit 1; }
awk -v w="$wall" -v u="$user" -v s="$sys" \
  'BEGIN { printf "1 MiB firmware over UDP: %.2f s wall, %.2f s CPU (%.3f CPU-s per second)\n", w, u + s, (u + s) / w }'

start=$(date +%s.%N)
"$bin/examples/zorvane-network-demo" send 127.0.0.1 "$tcp_port" "$work/image.bin" >/dev/null
for _ in $(seq 400); do
  [ "$(stat -c %s "$work/printed.bin" 2>/dev/null || echo 0)" -ge 1048576 ] && break; sleep 0.01
done
end=$(date +%s.%N)
awk -v a="$start" -v b="$end" \
  'BEGIN { printf "1 MiB of print data over TCP, until the simulator recorded it: %.1f MB/s\n", 1.048576 / (b - a) }'
