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

echo
echo "== 5. A network printer on loopback: firmware over UDP, a receipt over TCP"
$bin/tools/zorvane-sim --bind 127.0.0.1 --tcp 0 --udp 0 --program-out "$out/received-udp.bin" \
  --record "$out/printed-tcp.bin" >"$out/netsim.out" 2>"$out/netsim.log" &
netsim=$!
trap 'kill "$sim" "$netsim" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^ready udp' "$out/netsim.out" 2>/dev/null && break; sleep 0.05; done
tcp_port=$(sed -n 's/^ready tcp .*:\([0-9]*\)$/\1/p' "$out/netsim.out")
udp_port=$(sed -n 's/^ready udp .*:\([0-9]*\)$/\1/p' "$out/netsim.out")
echo "simulator: TCP port $tcp_port, UDP port $udp_port"
"$bin/app/cli/duskforge-cli" update --port "udp:127.0.0.1:$udp_port" "$out/firmware.bin" |
  awk '/\.\.\.[0-9]+\.[0-9][0-9]%$/ {
      p = $NF; sub(/.*\.\.\./, "", p); if (p + 0 < shown) next; shown = int(p / 10) * 10 + 10 }
    { print }'
for _ in $(seq 100); do grep -q 'program image received' "$out/netsim.out" && break; sleep 0.05; done
if cmp -s "$out/firmware.bin" "$out/received-udp.bin"; then
  echo "over UDP too, the printer holds a byte-identical image"
else
  echo "MISMATCH over UDP" >&2
  exit 1
fi
$bin/examples/zorvane-network-demo print 127.0.0.1 "$tcp_port"
for _ in $(seq 100); do grep -q 'TABLE 4' "$out/printed-tcp.bin" 2>/dev/null && break; sleep 0.05; done
grep -q 'TABLE 4' "$out/printed-tcp.bin" && echo "the simulator recorded the receipt in $out/printed-tcp.bin"

echo
echo "== 6. Discovery and renaming in a network namespace of its own"
# Discovery broadcasts; here it never leaves two namespaces joined by a veth pair made for it
# (scripts/isolated-net).
if [ "$(id -u)" -ne 0 ] || ! command -v ip >/dev/null; then
  echo "skipped: making a network namespace needs root and iproute2"
else
  # Runs on the host side of the pair; the simulators run on the printer side and go with it.
  bin=$bin out=$out scripts/isolated-net bash -c '
    set -euo pipefail
    for p in "00:11:22:AA:BB:CC Counter" "00:11:22:AA:BB:DD Kitchen"; do
      set -- $p
      ip netns exec "$ZV_PRINTER_NS" "$bin/tools/zorvane-sim" --bind 198.51.100.2 --discovery \
        --mac "$1" --name "$2" >>"$out/nssim.out" 2>>"$out/nssim.log" &
    done
    for _ in $(seq 100); do
      [ "$(grep -c "^ready discovery" "$out/nssim.out" 2>/dev/null)" = 2 ] && break; sleep 0.05
    done
    "$bin/examples/zorvane-network-demo" discover 1000 | sort -u
    "$bin/app/cli/duskforge-cli" set-name 00-11-22-AA-BB-CC FrontDesk
    echo "after renaming:"
    "$bin/examples/zorvane-network-demo" discover 1000 | sort -u
    kill $(jobs -p) 2>/dev/null || true
    wait
  '
fi
echo
echo "== 7. What the printer would print: previews drawn by the simulator"
# A printer on loopback that draws every receipt and label it receives; each print below is a
# TCP connection of its own, and a cut (or the end of the connection) ends a sheet.
$bin/tools/zorvane-sim --bind 127.0.0.1 --tcp 0 --preview-dir "$out/previews" \
  >"$out/previewsim.out" 2>"$out/previewsim.log" &
previewsim=$!
trap 'kill "$sim" "$netsim" "$previewsim" 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 100); do grep -q '^ready tcp' "$out/previewsim.out" 2>/dev/null && break; sleep 0.05; done
printer="tcp:127.0.0.1:$(sed -n 's/^ready tcp .*:\([0-9]*\)$/\1/p' "$out/previewsim.out")"
zorvane=$bin/tools/zorvane/zorvane
$bin/examples/zorvane-page-label-demo "$out" >/dev/null
$zorvane print --port "$printer" --file "$out/receipt.bin"
$zorvane print --port "$printer" --text "Today's view" --image examples/picture.png --width 576 \
  --qr "https://example.com/view" --cut
$zorvane print --port "$printer" --file "$out/coupon.bin" --cut
$zorvane print --port "$printer" --file "$out/label.bin"
for _ in $(seq 200); do [ "$(grep -c '^preview ' "$out/previewsim.out")" -ge 4 ] && break; sleep 0.05; done
sed -n 's/^preview /drawn: /p' "$out/previewsim.out"
[ "$(grep -c '^preview ' "$out/previewsim.out")" -ge 4 ] || { echo "the previews did not all appear" >&2; exit 1; }

echo
echo "files the demo left: $out"
