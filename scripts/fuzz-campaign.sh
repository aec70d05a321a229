#!/usr/bin/env bash
# The fuzzing campaign: builds the libFuzzer targets once (build/fuzz), then runs every target
# of tests/fuzz until it has made 10^7 executions or has run for an hour, whichever comes
# first (render, jbig, image and the other slow targets end at the hour), PARALLEL targets at a
# time, each on one core. Every run goes through scripts/fuzz.sh, so the corpus grows in
# build/fuzz/corpus/TARGET and findings land in build/fuzz/artifacts/. At the end a table
# says, per target, the executions made, the time taken and whether it ran clean or stopped
# early on a finding (build/fuzz/campaign/summary.txt).
#   scripts/fuzz-campaign.sh [--parallel N] [--max-seconds S] [--runs R] [TARGET...]
# Defaults: N = ZORVANE_JOBS or 2, S = 3600, R = 10000000, every target. Exit status 1 when a
# target stopped early.
set -euo pipefail
cd "$(dirname "$0")/.."

parallel=${ZORVANE_JOBS:-2}
seconds=3600
runs=10000000
while [ $# -gt 0 ]; do
  case "$1" in
    --parallel) parallel=$2; shift 2 ;;
    --max-seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    -*) echo "usage: $0 [--parallel N] [--max-seconds S] [--runs R] [TARGET...]" >&2; exit 2 ;;
    *) break ;;
  esac
done
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cd tests/fuzz && ls -- *_fuzz.cpp | sed 's/_fuzz\.cpp$//')
fi

cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZORVANE_FUZZ=ON -DZORVANE_WERROR=ON \
  -DZORVANE_BUILD_TESTS=OFF -DZORVANE_BUILD_BENCH=OFF -DZORVANE_BUILD_APP=OFF >/dev/null
cmake --build build/fuzz -j "$parallel" --target zorvane_fuzz_targets

out=build/fuzz/campaign
mkdir -p "$out"
echo "fuzz campaign: ${#targets[@]} targets, each to $runs executions or $seconds s, $parallel at a time"
running=0
for target in "${targets[@]}"; do
  (scripts/fuzz.sh --no-build "$target" "$seconds" -runs="$runs" >"$out/$target.result" 2>&1 ||
    true) &
  running=$((running + 1))
  if [ "$running" -ge "$parallel" ]; then
    wait -n
    running=$((running - 1))
  fi
done
wait

stopped=0
{
  printf '%-16s %14s %8s  %s\n' target executions seconds result
  for target in "${targets[@]}"; do
    line=$(head -n 1 "$out/$target.result")
    executions=$(echo "$line" | sed -n 's/.*[: ] \([0-9][0-9]*\) executions in \([0-9]*\) s.*/\1/p')
    [ -n "$executions" ] || executions=$(echo "$line" | sed -n 's/.*after \([0-9][0-9]*\) executions.*/\1/p')
    elapsed=$(echo "$line" | sed -n 's/.* executions in \([0-9]*\) s.*/\1/p')
    if grep -q 'STOPPED EARLY' "$out/$target.result"; then
      stopped=1
      result="stopped early: $(echo "$line" | sed 's/.*s asked: //')"
    else
      result="clean"
    fi
    printf '%-16s %14s %8s  %s\n' "$target" "${executions:-?}" "${elapsed:-?}" "$result"
  done
} | tee "$out/summary.txt"
exit "$stopped"
