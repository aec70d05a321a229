#!/usr/bin/env bash
# Fails when a test program needs the shared library: it links the static archive already, and
# two copies of the library's state in one process (two handle registries, two event lists)
# make tests pass or fail for reasons that are not the library's.
set -euo pipefail
command -v readelf >/dev/null || { echo "readelf is missing (binutils)"; exit 1; }
[ $# -gt 0 ] || { echo "no test programs given"; exit 1; }
status=0
for program in "$@"; do
  [ -f "$program" ] || { echo "missing test program $program"; status=1; continue; }
  if readelf -d "$program" | grep -q 'NEEDED.*libzorvane\.so'; then
    echo "$program links the shared library besides the static archive"
    status=1
  fi
done
[ $status -eq 0 ] && echo "$# test programs hold one copy of the library"
exit $status
