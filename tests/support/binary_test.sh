#!/usr/bin/env bash
# A DLL as Windows finds it on disk: PE32+ (PE32 with PE_FORMAT=PE32, the
# 32-bit DLL), the module name its export
# directory gives, its exports by their plain names, and only DLLs that
# Windows ships imported (the MinGW runtime is linked in).
#
#   binary_test.sh DLL MODULE_NAME EXPORT...
set -euo pipefail
if [ $# -lt 3 ]; then
  echo "usage: binary_test.sh DLL MODULE_NAME EXPORT..." >&2
  exit 2
fi
dll=$1 module=$2
shift 2
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
headers=$("$objdump" -p "$dll")

fail=0
format=${PE_FORMAT:-PE32+}
magic=020b
[ "$format" = PE32 ] && magic=010b
grep -q "Magic.*$magic" <<<"$headers" || { echo "not a $format image: $dll"; fail=1; }
name=$(sed -n 's/^Name[[:space:]]\+[0-9a-f]\+ \(.*\)$/\1/p' <<<"$headers")
[ "$name" == "$module" ] || { echo "the export directory names the module '$name', not $module"; fail=1; }

exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
expected=$(printf '%s\n' "$@")
if [ "$exports" != "$expected" ]; then
  echo "exports differ:"; diff <(echo "$expected") <(echo "$exports") || true; fail=1
fi

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '[:upper:]' '[:lower:]' | sort)
allowed='advapi32.dll comctl32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll version.dll'
for lib in $imports; do
  case " $allowed " in
    *" $lib "*) ;;
    *) echo "imports a DLL that Windows does not ship: $lib"; fail=1 ;;
  esac
done

[ "$fail" -eq 0 ] && echo "$(basename "$dll"): $format, $module, exports and imports as expected"
exit "$fail"
