#!/usr/bin/env bash
# The README's main command: builds the library, the simulator, the examples and duskforge-cli,
# then shows them at work against the bundled printer simulator on a pseudo-terminal.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZORVANE_JOBS:-2}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs" >/dev/null
bin=build/release
out=$PWD/$bin/demo
rm -rf "$out"
mkdir -p "$out"

echo "== 1. A receipt rendered into memory and a file"
$bin/examples/zorvane-receipt-demo "$out/receipt.bin"

echo
echo "== 2. The printer simulator on a pseudo-terminal"
$bin/tools/zorvane-sim --link "$out/printer" --program-out "$out/received.bin" \
  >"$out/sim.out" 2>"$out/sim.log" &
sim=$!
trap 'kill "$sim" 2>/dev/null || true; wait "$sim" 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^ready' "$out/sim.out" 2>/dev/null && break; sleep 0.05; done
echo "serving at $out/printer"

echo
echo "== 3. Status-report mode"
$bin/examples/zorvane-status-demo "$out/printer"

echo
echo "== 4. A firmware download (64 KiB) with duskforge-cli update"
head -c 65536 /dev/urandom >"$out/firmware.bin"
update=("$bin/app/cli/duskforge-cli" update --port "serial:$out/printer" "$out/firmware.bin")
if [ -t 1 ]; then
  "${update[@]}"  # progress redrawn in place
else
  # Every progress step would be a line of its own here: show one per tenth of the way.
  "${update[@]}" | awk '/\.\.\.[0-9]+\.[0-9][0-9]%$/ {
      p = $NF; sub(/.*\.\.\./, "", p); if (p + 0 < shown) next; shown = int(p / 10) * 10 + 10 }
    { print }'
fi
for _ in $(seq 100); do grep -q 'program image received' "$out/sim.out" && break; sleep 0.05; done
sent=$(sha256sum "$out/firmware.bin" | cut -d' ' -f1)
received=$(grep -o 'sha256 [0-9a-f]*' "$out/sim.out" | tail -1 | cut -d' ' -f2)
echo "sha256 of the file:                 $sent"
echo "sha256 the simulator received:      $received"
if [ "$sent" = "$received" ] && cmp -s "$out/firmware.bin" "$out/received.bin"; then
  echo "the printer holds a byte-identical image"
else
  echo "MISMATCH" >&2
  exit 1
fi
