#!/usr/bin/env bash
# Pixmoor.dll as the shell finds it on disk: the four exports by their plain
# names, and only system DLLs imported (the MinGW runtime is linked in).
set -euo pipefail
dll=$1
objdump=${OBJDUMP:-x86_64-w64-mingw32-objdump}
headers=$("$objdump" -p "$dll")

fail=0
grep -q 'Magic.*020b' <<<"$headers" || { echo "not a PE32+ image: $dll"; fail=1; }

exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$headers" | sed -n 's/^[[:space:]]*\[ *[0-9]*\] //p')
expected=$'DllCanUnloadNow\nDllGetClassObject\nDllRegisterServer\nDllUnregisterServer'
if [ "$exports" != "$expected" ]; then
  echo "exports differ:"; diff <(echo "$expected") <(echo "$exports") || true; fail=1
fi

imports=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z' | sort)
allowed='advapi32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll oleaut32.dll shell32.dll shlwapi.dll user32.dll'
for name in $imports; do
  case " $allowed " in
    *" $name "*) ;;
    *) echo "imports a DLL that Windows does not ship: $name"; fail=1 ;;
  esac
done

[ "$fail" -eq 0 ] && echo "Pixmoor.dll: PE32+, exports and imports as expected"
exit "$fail"
