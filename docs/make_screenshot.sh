#!/usr/bin/env bash
# Takes docs/duskforge.png: the window under Xvfb during an update of a simulated USB printer.
# The window searches the network when it opens, so everything runs in a throwaway pair of
# network namespaces (scripts/isolated-net); the simulator answers that search from the printer's side
# and plays the USB printer the update goes to. Run as root from the repository root, after
# building the targets duskforge-screenshot and zorvane-sim in BUILD (default build/dev).
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/dev}
isolated_net=scripts/isolated-net
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
head -c 65536 /dev/urandom > "$scratch/main.bin"

cat > "$scratch/inside.sh" <<'INSIDE'
#!/usr/bin/env bash
# Runs in the host namespace of the pair; $ZV_PRINTER_NS is the printer's side.
set -euo pipefail
build=$1 scratch=$2 out=$3
sim=$build/tools/zorvane-sim
ip netns exec "$ZV_PRINTER_NS" "$sim" --bind 198.51.100.2 --discovery --udp 5100 \
  --mac 00:11:22:AA:BB:CC --name SimPrinter > "$scratch/net-sim.log" 2>&1 &
net_sim=$!
# The USB printer: every reply a little late, so the picture catches the transfer under way.
"$sim" --link "$scratch/printer" --usb-fixture "$scratch/usb" --usb-interface 1 \
  --delay-replies 80 --program-out "$scratch/received.bin" > "$scratch/usb-sim.log" 2>&1 &
usb_sim=$!
trap 'kill $net_sim $usb_sim 2>/dev/null || true; wait 2>/dev/null || true' EXIT
for _ in $(seq 50); do grep -q 'ready usb VID' "$scratch/usb-sim.log" && break; sleep 0.1; done
ZORVANE_SYSFS_ROOT=$scratch/usb/sys ZORVANE_DEV_ROOT=$scratch/usb/dev \
XDG_CACHE_HOME=$scratch/cache QT_QPA_PLATFORM=xcb ASAN_OPTIONS=detect_leaks=0 \
  xvfb-run -a -s "-screen 0 640x480x24" \
  "$build/tests/duskforge-screenshot" "$scratch/main.bin" "$out" 450
INSIDE
chmod +x "$scratch/inside.sh"
"$isolated_net" "$scratch/inside.sh" "$PWD/$build" "$scratch" "$PWD/docs/duskforge.png"
echo "docs/duskforge.png written"
