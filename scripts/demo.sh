#!/usr/bin/env bash
# Builds the library and runs the demo of the README's main command.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZORVANE_JOBS:-2}
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZORVANE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release -j "$jobs" >/dev/null
out=build/release/demo
mkdir -p "$out"
build/release/examples/zorvane-receipt-demo "$out/receipt.bin"
