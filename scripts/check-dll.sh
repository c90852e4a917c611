#!/usr/bin/env bash
# Checks a built plug-in DLL as a host's loader sees it: exactly the two
# undecorated exports "VSTPluginMain" and "main" at one address, the expected
# machine type, and imports of system DLLs only (the runtime is linked in).
# Usage: check-dll.sh DLL OBJDUMP i386|x86-64
set -uo pipefail
dll="$1"; objdump="$2"; arch="$3"
fail() { echo "check-dll: $dll: $*" >&2; exit 1; }
[ -f "$dll" ] || fail "missing"
dump="$("$objdump" -p "$dll")" || fail "objdump failed"

exports="$(printf '%s\n' "$dump" | sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' | grep -E '^\s*\[ *[0-9]+\]' | awk '{print $NF}' | sort | tr '\n' ' ')"
[ "$exports" = "VSTPluginMain main " ] || fail "exports are '$exports', expected 'VSTPluginMain main'"

rvas="$(printf '%s\n' "$dump" | sed -n '/^Export Address Table/,/^$/p' | grep -E 'Export RVA' | awk '{print $(NF-2)}' | sort -u | wc -l)"
[ "$rvas" -eq 1 ] || fail "the two exports do not share one address"

case "$arch" in
  i386) grep -q 'file format pei-i386' <<<"$dump" || fail "not an i386 PE file" ;;
  x86-64) grep -q 'file format pei-x86-64' <<<"$dump" || fail "not an x86-64 PE file" ;;
esac

allowed='^(KERNEL32|USER32|GDI32|COMCTL32|COMDLG32|ADVAPI32|SHELL32|OLE32|OLEAUT32|msvcrt|MSIMG32|WINMM|api-ms-win-.*)\.dll$'
while read -r name; do
  printf '%s\n' "$name" | grep -qiE "$allowed" || fail "imports non-system DLL $name"
done < <(printf '%s\n' "$dump" | awk '/DLL Name:/ {print $3}')
echo "check-dll: $dll: exports VSTPluginMain and main, system imports only"
