#!/usr/bin/env bash
# Two builds of zorvane-text-plane-dump write the same file: every basic-plane code point, the
# surrogate-pair cases and one text of all convertible code points, in GBK, BIG5, EUC-KR,
# SHIFT-JIS and UTF-8, give the same bytes or the same refusal.
#   compare_text_plane.sh OTHER_DUMP LINUX_BUILD_DIR [WINE_RUN]
# OTHER_DUMP is the Windows build's program, run through WINE_RUN, or without WINE_RUN a Linux
# program (the Windows form of the conversion built for Linux). It is compared with the dump of
# the Linux build at LINUX_BUILD_DIR, which converts with iconv. On a difference the script
# says how many single code points differ per encoding and shows the first lines that do.
set -euo pipefail

other_dump=$1
linux_build=$2
wine_run=${3:-}

fail() { echo "compare_text_plane: $*" >&2; exit 1; }

linux_dump=$linux_build/tests/zorvane-text-plane-dump
[ -x "$linux_dump" ] || fail "no Linux zorvane-text-plane-dump at $linux_dump: build a Linux tree and configure the Windows one with -DZORVANE_LINUX_BUILD=<it> (scripts/test.sh does)"

work=$(mktemp -d)
linux_pid=
cleanup() {
  if [ -n "$linux_pid" ]; then kill "$linux_pid" 2>/dev/null || true; wait "$linux_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# Both at once.
"$linux_dump" "$work/linux.txt" &
linux_pid=$!
if [ -n "$wine_run" ]; then
  "$wine_run" "$other_dump" "$(printf 'Z:%s' "${work//\//\\}")\\other.txt" \
    || fail "the Windows dump failed"
else
  "$other_dump" "$work/other.txt" || fail "the other dump failed"
fi
wait "$linux_pid" || { linux_pid=; fail "the Linux dump failed"; }
linux_pid=
[ -s "$work/other.txt" ] || fail "the other dump wrote nothing"

if cmp -s "$work/linux.txt" "$work/other.txt"; then
  echo "identical: $(wc -l <"$work/linux.txt") conversions"
  exit 0
fi
# Lines are "ENCODING UNITS RESULT"; a single basic-plane code point has four hex digits.
paste -d '\n' "$work/linux.txt" "$work/other.txt" | awk '
  NR % 2 == 1 { linux = $0; next }
  $0 != linux {
    split(linux, l, " ")
    if (length(l[2]) == 4) single[l[1]]++; else other[l[1]]++
    if (shown++ < 10) printf "linux: %s\nother: %s\n", substr(linux, 1, 120), substr($0, 1, 120)
  }
  END {
    for (e in single) { printf "%s: %d code points differ\n", e, single[e]; total += single[e] }
    for (e in other) printf "%s: %d other texts differ\n", e, other[e]
    printf "total: %d basic-plane code points differ\n", total
  }' >&2
[ "$(wc -l <"$work/linux.txt")" -eq "$(wc -l <"$work/other.txt")" ] \
  || echo "the files have different line counts" >&2
fail "the other build converts text differently from the Linux build"
