#!/usr/bin/env bash
# Configures a project that takes zorvane in with add_subdirectory while GoogleTest, Google
# Benchmark and Qt 5 cannot be found, builds its C program against the library and runs it.
set -euo pipefail
source_dir=$1 consumer_dir=$2 cc=$3 cxx=$4 launcher=${5:-}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

launch=()
if [ -n "$launcher" ]; then
  launch=(-DCMAKE_C_COMPILER_LAUNCHER="$launcher" -DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
fi
if ! cmake -S "$consumer_dir" -B "$scratch/build" -G Ninja \
  -DCMAKE_C_COMPILER="$cc" -DCMAKE_CXX_COMPILER="$cxx" "${launch[@]}" \
  -DZORVANE_SOURCE_DIR="$source_dir" \
  -DCMAKE_DISABLE_FIND_PACKAGE_Qt5=ON -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
  -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON >"$scratch/configure.log" 2>&1; then
  echo "the consumer project does not configure:"
  tail -n 30 "$scratch/configure.log"
  exit 1
fi
if ! cmake --build "$scratch/build" -j2 --target embed_user >"$scratch/build.log" 2>&1; then
  echo "the consumer project does not build:"
  tail -n 30 "$scratch/build.log"
  exit 1
fi
"$scratch/build/embed_user"
