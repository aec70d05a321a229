#!/usr/bin/env bash
# The Windows and the Linux builds of zorvane-text-plane-dump write the same file: every
# basic-plane code point, the surrogate-pair cases and one text of all convertible code points,
# in GBK, BIG5, EUC-KR, SHIFT-JIS and UTF-8, give the same bytes or the same refusal.
#   compare_text_plane.sh WIN_DUMP_EXE LINUX_BUILD_DIR WINE_RUN
# On a difference it says how many single code points differ per encoding and shows the first.
set -euo pipefail

win_dump=$1
linux_build=$2
wine_run=$3

fail() { echo "compare_text_plane: $*" >&2; exit 1; }

linux_dump=$linux_build/tests/zorvane-text-plane-dump
[ -x "$linux_dump" ] || fail "no Linux zorvane-text-plane-dump at $linux_dump: build a Linux tree and configure the Windows one with -DZORVANE_LINUX_BUILD=<it> (scripts/test.sh does)"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Both at once; the Linux dump's pid is waited for on every path.
"$linux_dump" "$work/linux.txt" &
linux_pid=$!
trap 'kill "$linux_pid" 2>/dev/null || true; wait "$linux_pid" 2>/dev/null || true; rm -rf "$work"' EXIT
winpath=$(printf 'Z:%s' "${work//\//\\}")
"$wine_run" "$win_dump" "$winpath\\windows.txt" || fail "the Windows dump failed"
wait "$linux_pid" || fail "the Linux dump failed"
[ -s "$work/windows.txt" ] || fail "the Windows dump wrote nothing"

if cmp -s "$work/linux.txt" "$work/windows.txt"; then
  echo "identical: $(wc -l <"$work/linux.txt") conversions"
  exit 0
fi
# Lines are "ENCODING UNITS RESULT"; a single basic-plane code point has four hex digits.
paste -d '\n' "$work/linux.txt" "$work/windows.txt" | awk '
  NR % 2 == 1 { linux = $0; next }
  $0 != linux {
    split(linux, l, " ")
    if (length(l[2]) == 4) single[l[1]]++; else other[l[1]]++
    if (shown++ < 10) printf "linux:   %s\nwindows: %s\n", substr(linux, 1, 120), substr($0, 1, 120)
  }
  END {
    for (e in single) { printf "%s: %d code points differ\n", e, single[e]; total += single[e] }
    for (e in other) printf "%s: %d other texts differ\n", e, other[e]
    printf "total: %d basic-plane code points differ\n", total
  }' >&2
[ "$(wc -l <"$work/linux.txt")" -eq "$(wc -l <"$work/windows.txt")" ] \
  || echo "the files have different line counts" >&2
fail "the Windows build converts text differently from the Linux build"
