#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs one of them for SECONDS seconds
# (or until a -runs=N limit that follows), then says how far it got: the executions it made
# and, when it stopped before its time, that it stopped early and on what (the sanitizer's or
# libFuzzer's report line and the input, kept in build/fuzz/artifacts/). The seed inputs of
# tests/fuzz/corpus/TARGET are read; inputs that reach new code are kept in
# build/fuzz/corpus/TARGET for the next run. tests/fuzz/TARGET.options holds options of the
# target's own (one a line); further arguments go to libFuzzer.
#   scripts/fuzz.sh [--no-build] TARGET SECONDS [libFuzzer options...]
# Exit status: 0 when the target ran its time (or its -runs) without a finding, 1 when it
# stopped early, 2 for a usage error.
set -euo pipefail
cd "$(dirname "$0")/.."

build=1
if [ "${1:-}" = "--no-build" ]; then
  build=0
  shift
fi
if [ $# -lt 2 ]; then
  echo "usage: $0 [--no-build] TARGET SECONDS [libFuzzer options...]" >&2
  echo "targets: $(cd tests/fuzz && ls -- *_fuzz.cpp | sed 's/_fuzz\.cpp$//' | tr '\n' ' ')" >&2
  exit 2
fi
target=$1
seconds=$2
shift 2
if [ ! -f "tests/fuzz/${target}_fuzz.cpp" ]; then
  echo "fuzz: no target '$target' (no tests/fuzz/${target}_fuzz.cpp)" >&2
  exit 2
fi
jobs=${ZORVANE_JOBS:-2}

if [ "$build" -eq 1 ]; then
  cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZORVANE_FUZZ=ON -DZORVANE_WERROR=ON \
    -DZORVANE_BUILD_TESTS=OFF -DZORVANE_BUILD_BENCH=OFF -DZORVANE_BUILD_APP=OFF >/dev/null
  cmake --build build/fuzz -j "$jobs" --target "zorvane_${target}_fuzz"
fi

corpus=build/fuzz/corpus/$target
artifacts=build/fuzz/artifacts
logs=build/fuzz/logs
mkdir -p "$corpus" "$artifacts" "$logs"
log=$logs/$target.log
own_options=()
if [ -f "tests/fuzz/$target.options" ]; then
  mapfile -t own_options < <(grep -v '^\s*\(#\|$\)' "tests/fuzz/$target.options")
fi

status=0
start=$(date +%s)
"build/fuzz/tests/fuzz/zorvane_${target}_fuzz" -max_total_time="$seconds" -timeout=30 \
  -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "${own_options[@]}" "$@" \
  "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?
elapsed=$(($(date +%s) - start))

scripts/fuzz-report.sh "$target" "$log" "$status" "$elapsed" "$seconds"
