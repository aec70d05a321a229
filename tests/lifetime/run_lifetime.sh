#!/usr/bin/env bash
# Runs close_and_return RUNS times (four at a time) and lifetime_probe's cases, and checks that
# every process ends, with what it says.
#   run_lifetime.sh linux|windows SHORT PROBE LIBRARY RUNS [EMULATOR...]
# SHORT and PROBE are the two programs, LIBRARY the library as the probe loads it (a path of
# the shared object; the DLL's name beside the program). EMULATOR runs a Windows program (cmake/wine-run.sh). A process that has not
# ended after 60 s counts as hung.
set -euo pipefail
platform=$1 short=$2 probe=$3 library=$4 runs=$5
shift 5
emulator=("$@")
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# run NAME PROGRAM ARGS...: runs the program with a time limit; its output goes to
# $scratch/NAME.{out,err} and its exit status to $scratch/NAME.rc (124 or 137: it did not end).
run() {
  local name=$1
  shift
  local rc=0
  timeout -k 5 60 "${emulator[@]}" "$@" </dev/null >"$scratch/$name.out" \
    2>"$scratch/$name.err" || rc=$?
  echo "$rc" >"$scratch/$name.rc"
}
# A handle closed just before main returns, many times over.
for i in $(seq 1 "$runs"); do
  while [ "$(jobs -rp | wc -l)" -ge 4 ]; do wait -n || true; done
  run "short$i" "$short" "$scratch/receipt$i.bin" &
done
wait
hung=0
ended=0
for i in $(seq 1 "$runs"); do
  rc=$(cat "$scratch/short$i.rc")
  if [ "$rc" = 124 ] || [ "$rc" = 137 ]; then
    hung=$((hung + 1))
  elif [ "$rc" != 0 ]; then
    fail "close-and-return run $i exited $rc: $(cat "$scratch/short$i.err")"
  elif ! grep -q "closed just before main returns" "$scratch/receipt$i.bin"; then
    fail "close-and-return run $i wrote no receipt"
  else
    ended=$((ended + 1))
  fi
done
echo "close-and-return: $ended of $runs ended with their receipt, $hung did not end"
[ "$hung" = 0 ] || fail "$hung of $runs short programs did not end"

run reader "$probe" unload-with-reader "$library"
rc=$(cat "$scratch/reader.rc")
[ "$rc" = 0 ] || fail "unload-with-reader exited $rc: $(cat "$scratch/reader.err")"
grep -q "unloaded with a reader running" "$scratch/reader.out" ||
  fail "unload-with-reader did not get past the unload"

ZORVANE_DEBUG=1 run openfile "$probe" unload-with-open-file "$library" "$scratch/left-open.bin"
rc=$(cat "$scratch/openfile.rc")
[ "$rc" = 0 ] || fail "unload-with-open-file exited $rc: $(cat "$scratch/openfile.err")"
if [ "$platform" = windows ]; then
  # The DLL is really unloaded (no thread of it runs) and says what it leaves behind.
  grep -q "unloaded with 1 handle(s) still open" "$scratch/openfile.err" ||
    fail "the unload did not say that a handle was still open; stderr: $(cat "$scratch/openfile.err")"
fi

run thread "$probe" thread-after-unload "$library"
rc=$(cat "$scratch/thread.rc")
case "$rc" in
  0) ;;
  3) fail "thread-after-unload: the program's thread did not end after the unload" ;;
  *) fail "thread-after-unload exited $rc: $(cat "$scratch/thread.err")" ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "$failures lifetime case(s) failed" >&2
  exit 1
fi
echo "all lifetime cases ended"
