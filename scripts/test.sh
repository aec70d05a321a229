#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole
# test suite; then builds again with ThreadSanitizer and runs the tests of threaded code.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZORVANE_JOBS:-2}

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVANE_WERROR=ON \
  -DZORVANE_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 300

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVANE_WERROR=ON \
  -DZORVANE_SANITIZE=thread -DZORVANE_BUILD_APP=OFF -DZORVANE_BUILD_BENCH=OFF >/dev/null
cmake --build build/tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout 300 -L '[.]threads$'
