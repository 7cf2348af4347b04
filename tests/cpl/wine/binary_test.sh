#!/usr/bin/env bash
# pixmoorc.cpl as the control panel finds it on disk: PE32+, an export
# directory naming the module PIXMOOR.CPL, its three exports by plain name,
# and only system DLLs imported.
set -euo pipefail
cpl=$1
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
headers=$("$objdump" -p "$cpl")

fail=0
grep -q 'Magic.*020b' <<<"$headers" || { echo "not a PE32+ image: $cpl"; fail=1; }
name=$(sed -n 's/^Name[[:space:]]\+[0-9a-f]\+ \(.*\)$/\1/p' <<<"$headers")
[ "$name" == "PIXMOOR.CPL" ] || { echo "export directory names the module '$name', not PIXMOOR.CPL"; fail=1; }

exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
expected=$'CPlApplet\nDllRegisterServer\nDllUnregisterServer'
if [ "$exports" != "$expected" ]; then
  echo "exports differ:"; diff <(echo "$expected") <(echo "$exports") || true; fail=1
fi

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort)
allowed='advapi32.dll comctl32.dll kernel32.dll msvcrt.dll user32.dll'
for dll in $imports; do
  case " $allowed " in
    *" $dll "*) ;;
    *) echo "imports a DLL that is not needed or not shipped with Windows: $dll"; fail=1 ;;
  esac
done

[ "$fail" -eq 0 ] && echo "pixmoorc.cpl: PE32+, PIXMOOR.CPL, exports and imports as expected"
exit "$fail"
