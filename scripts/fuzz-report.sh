#!/usr/bin/env bash
# Says how a libFuzzer run went, from its log: one line with the executions, the time and the
# coverage, and when the fuzzer stopped with a finding, "STOPPED EARLY" with what it found (the
# first report line of the sanitizer or of libFuzzer, with the place in the code) and the
# input it wrote. Used by scripts/fuzz.sh, scripts/fuzz-campaign.sh and the smoke stage of
# scripts/test.sh.
#   scripts/fuzz-report.sh TARGET LOG STATUS ELAPSED_SECONDS [ASKED_SECONDS]
# Exit status: 0 for a run without a finding, 1 for one that stopped early.
set -euo pipefail
target=$1 log=$2 status=$3 elapsed=$4 asked=${5:-}

# The last progress line ("#123456 pulse cov: ...", "#2000 DONE ...") or the final stats carry
# the count; a run that stopped on a finding prints no final stats.
executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
if [ -z "$executions" ]; then
  executions=$(sed -n 's/^#\([0-9][0-9]*\)[[:space:]].*/\1/p' "$log" | tail -n 1)
fi
coverage=$(sed -n 's/^#[0-9]*[[:space:]].* cov: \([0-9]*\) ft: \([0-9]*\).*/cov \1, ft \2/p' "$log" | tail -n 1)
of=""
[ -n "$asked" ] && of=" of the $asked s asked"

if [ "$status" -eq 0 ]; then
  echo "$target: ${executions:-unknown} executions in $elapsed s${of}, no finding (${coverage:-no coverage line}; log: $log)"
  exit 0
fi
# What stopped it: a sanitizer's summary (with the place) or libFuzzer's own report.
reason=$(grep -m1 -E 'runtime error:' "$log" | sed 's/^[[:space:]]*//' || true)
[ -n "$reason" ] || reason=$(grep -m1 -E '==[0-9]+== ?ERROR: ' "$log" | sed 's/^==[0-9]*== *ERROR: //' || true)
[ -n "$reason" ] || reason=$(grep -m1 -E '^SUMMARY: ' "$log" | sed 's/^SUMMARY: //' || true)
[ -n "$reason" ] || reason="exit status $status (see the log)"
# The first frame in the project's own code (or the third-party code it compiles).
frame=$(grep -E '^[[:space:]]+#[0-9]+ 0x[0-9a-f]+ in .* /[^ ]*\.(cpp|h|c):[0-9]+' "$log" |
  grep -v -E '__sanitizer|__asan|__ubsan|fuzzer::|compiler-rt' | head -n 1 |
  sed 's/^[[:space:]]*#[0-9]* 0x[0-9a-f]* in //' || true)
input=$(sed -n "s/.*Test unit written to \(.*\)$/\1/p" "$log" | tail -n 1)
echo "$target: STOPPED EARLY after ${executions:-an unknown number of} executions in $elapsed s${of}: $reason" >&2
[ -n "$frame" ] && echo "$target:   in $frame" >&2
echo "$target:   input: ${input:-none written}; log: $log" >&2
exit 1
