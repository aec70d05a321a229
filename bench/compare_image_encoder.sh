#!/usr/bin/env bash
# Side by side, in one run: ReceiptPrinterEncoder 4.0.1 (npm, installed into a scratch folder,
# never into the repository) and zorvane's image path, on a 576 x 1024 picture and on a
# 1152 x 2048 one brought to 576 x 1024, both with error diffusion and the plain raster form.
# Usage: bench/compare_image_encoder.sh [BUILD_DIR]   (a Release build; default build/rel)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/rel}
scratch=${ZV_COMPARE_DIR:-/tmp/zorvane-compare}
mkdir -p "$scratch"
if [ ! -d "$scratch/node_modules/@point-of-sale/receipt-printer-encoder" ]; then
  (cd "$scratch" && npm install --silent @point-of-sale/receipt-printer-encoder@4.0.1)
fi
cp bench/compare/receipt_printer_encoder.mjs "$scratch/"
theirs=$(cd "$scratch" && node receipt_printer_encoder.mjs)
ours=$("$build/bench/zorvane-bench-image" --benchmark_filter='BM_(WholePicture|HalvedPicture)/method:2' \
  --benchmark_format=csv 2>/dev/null | awk -F, '/WholePicture|HalvedPicture/ { print $1, $3 }')
echo "$theirs" | sed 's/^/ReceiptPrinterEncoder /'
echo "$ours" | sed 's/^/zorvane /'
t1=$(echo "$theirs" | awk '$1 == "576x1024" { print $2 }')
t2=$(echo "$theirs" | awk '$1 != "576x1024" { print $2 }')
o1=$(echo "$ours" | awk '/WholePicture/ { print $2 }')
o2=$(echo "$ours" | awk '/HalvedPicture/ { print $2 }')
awk -v t1="$t1" -v t2="$t2" -v o1="$o1" -v o2="$o2" 'BEGIN {
  printf "576 x 1024:              %.1f ms vs %.1f ms: %.1f times faster\n", t1, o1, t1 / o1
  printf "1152 x 2048 to 576x1024: %.1f ms vs %.1f ms: %.1f times faster\n", t2, o2, t2 / o2 }'
