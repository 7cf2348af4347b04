#!/usr/bin/env bash
# regsvr32 on pixmoorc.cpl in a private Wine prefix: the "Pixmoor" value
# under the control panel's Cpls key, other values of the key kept, and
# failures that regsvr32 reports as failures.
#
#   registration_test.sh PIXMOORC.cpl
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: registration_test.sh PIXMOORC.cpl" >&2
  exit 2
fi
# shellcheck source=tests/support/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/wine-env.sh"
private_prefix || { echo "registration_test: no Wine prefix" >&2; exit 1; }

cpl=$(winpath "$1")
cpls='HKLM\Software\Microsoft\Windows\CurrentVersion\Control Panel\Cpls'
# shellcheck source=tests/support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"

# The values of the Cpls key as "name type data" lines, sorted; "missing"
# when the key does not exist.
values() {
  local out
  if out=$(wine reg query "$cpls" 2>/dev/null); then
    echo "$out" | tr -d '\r' | sed -n 's/^ \{4\}\([^ ].*\)$/\1/p' | sed 's/ \{4\}/ /g' | sort
  else
    echo missing
  fi
}

regsvr() {  # regsvr ARGS...: regsvr32's exit status
  wine regsvr32 /s "$@" "$cpl" >/dev/null 2>&1
  echo $?
}

echo "== without the Cpls key, as in a fresh prefix"
wine reg delete "$cpls" /f >/dev/null 2>&1
check "regsvr32 exits 0" "$(regsvr)" 0
check "the key is created with the value" "$(values)" "Pixmoor REG_SZ $cpl"
check "regsvr32 /u exits 0" "$(regsvr /u)" 0

echo "== registering"
wine reg add "$cpls" /v Other /d 'C:\windows\other.cpl' /f >/dev/null
check "regsvr32 exits 0" "$(regsvr)" 0
check "Pixmoor holds the path, Other stays" "$(values)" \
  "$(printf '%s\n' "Other REG_SZ C:\\windows\\other.cpl" "Pixmoor REG_SZ $cpl" | sort)"
check "registering again exits 0" "$(regsvr)" 0

echo "== unregistering"
check "regsvr32 /u exits 0" "$(regsvr /u)" 0
check "only Other is left" "$(values)" "Other REG_SZ C:\\windows\\other.cpl"
check "regsvr32 /u again fails" "$([ "$(regsvr /u)" -ne 0 ] && echo failed)" failed

echo "registration: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
