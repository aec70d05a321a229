#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build/fuzz and runs one of them for SECONDS seconds,
# then prints the number of executions. The seed inputs of tests/fuzz/corpus/TARGET are read;
# inputs that reach new code are kept in build/fuzz/corpus/TARGET for the next run, and a
# failing input is written to build/fuzz/artifacts/. Further arguments go to libFuzzer.
#   scripts/fuzz.sh receive_path|commands|packet_parser SECONDS [libFuzzer options...]
set -euo pipefail
cd "$(dirname "$0")/.."

if [ $# -lt 2 ]; then
  echo "usage: $0 TARGET SECONDS [libFuzzer options...]" >&2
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

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZORVANE_FUZZ=ON -DZORVANE_WERROR=ON \
  -DZORVANE_BUILD_TESTS=OFF -DZORVANE_BUILD_BENCH=OFF -DZORVANE_BUILD_APP=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target "zorvane_${target}_fuzz"

corpus=build/fuzz/corpus/$target
artifacts=build/fuzz/artifacts
logs=build/fuzz/logs
mkdir -p "$corpus" "$artifacts" "$logs"
log=$logs/$target.log

status=0
"build/fuzz/tests/fuzz/zorvane_${target}_fuzz" -max_total_time="$seconds" -timeout=30 \
  -print_final_stats=1 -artifact_prefix="$artifacts/$target-" "$@" \
  "$corpus" "tests/fuzz/corpus/$target" >"$log" 2>&1 || status=$?

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
echo "$target: ${executions:-unknown} executions in $seconds s (log: $log)"
if [ "$status" -ne 0 ]; then
  echo "$target: the fuzzer stopped with status $status; the end of its log:" >&2
  tail -n 40 "$log" >&2
  exit "$status"
fi
