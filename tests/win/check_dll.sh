#!/usr/bin/env bash
# Checks a built libzorvane.dll: it exports exactly the RB_* functions the public header
# declares, it needs no DLL beyond Windows' own (the C++ runtime, libgcc and winpthread are
# linked in), and, when FORMAT is given, it is an image of that format (pei-x86-64, pei-i386).
#   check_dll.sh OBJDUMP DLL HEADER [FORMAT]
set -euo pipefail
objdump=$1
dll=$2
header=$3
format=${4:-}

fail() { echo "check_dll: $*" >&2; exit 1; }
[ -f "$dll" ] || fail "no DLL at $dll"

dump=$("$objdump" -p "$dll") || fail "$objdump cannot read $dll"
if [ -n "$format" ]; then
  "$objdump" -f "$dll" | grep -q "file format $format\$" || fail "$dll is not a $format image"
fi
exports=$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' |
  sed -n 's/^[[:space:]]*\[[[:space:]]*[0-9]*\][[:space:]]*\([^[:space:]]*\).*/\1/p' | sort)
[ -n "$exports" ] || fail "$dll exports nothing"
others=$(printf '%s\n' "$exports" | grep -v '^RB_' || true)
[ -z "$others" ] || fail "$dll exports names outside RB_*: $(echo $others | head -c 400)"

declared=$(sed -n 's/^RB_API .* RB_CALL \(RB_[A-Za-z0-9_]*\)(.*/\1/p' "$header" | sort -u)
missing=$(comm -23 <(printf '%s\n' "$declared") <(printf '%s\n' "$exports"))
[ -z "$missing" ] || fail "$dll lacks exports the header declares: $(echo $missing)"
extra=$(comm -13 <(printf '%s\n' "$declared") <(printf '%s\n' "$exports"))
[ -z "$extra" ] || fail "$dll exports functions the header does not declare: $(echo $extra)"

system_dlls='^(KERNEL32|msvcrt|WS2_32|IPHLPAPI|SETUPAPI|CFGMGR32|ADVAPI32|USER32|ntdll)\.dll$'
imports=$(printf '%s\n' "$dump" | sed -n 's/^[[:space:]]*DLL Name: //p' | sort -u)
foreign=$(printf '%s\n' "$imports" | grep -v -i -E "$system_dlls" || true)
[ -z "$foreign" ] || fail "$dll needs DLLs that Windows does not have: $(echo $foreign)"

echo "$dll: $(printf '%s\n' "$exports" | wc -l) exports, all RB_*; imports $(echo $imports)"
