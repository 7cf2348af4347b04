#!/usr/bin/env bash
# The shell's ways of opening a .nef under Wine, with Pixmoor.dll registered
# in a private prefix: ShellExecuteEx with "Preview" and with the default
# verb, and `wine start` on the file, where nothing else owns .nef; and the
# "Preview" verb where another program's file type owns it.
#
#   shell_verbs_test.sh DLL TESTS.exe
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: shell_verbs_test.sh DLL TESTS.exe" >&2
  exit 2
fi
dll=$1 tests=$2
# shellcheck source=tests/support/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/wine-env.sh"
private_prefix || { echo "shell_verbs_test: no Wine prefix" >&2; exit 1; }
# shellcheck source=tests/support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"

wine regsvr32 /s "$(winpath "$dll")"
check "regsvr32 exits 0" "$?" 0

echo "== ShellExecuteEx, where the product's own file type owns .nef"
wine "$tests" --gtest_brief=1 --gtest_filter='Verbs/*'
check "ShellExecuteEx opens Glimpser" "$?" 0

echo "== wine start on a .nef"
file=$(wine "$tests" --write-start-file | tr -d '\r')
wine start "$file"
check "wine start exits 0" "$?" 0
PIXMOOR_STARTED=1 wine "$tests" --gtest_brief=1 --gtest_filter='Started.*'
check "wine start opens Glimpser on the file" "$?" 0

echo "== the Preview verb where another program's file type owns .nef"
wine regsvr32 /s /u "$(winpath "$dll")"
wine reg add 'HKCR\.nef' /ve /d OtherRaw.File /f >/dev/null
wine reg add 'HKCR\OtherRaw.File\shell\open\command' /ve /d 'notepad.exe "%1"' /f >/dev/null
wine regsvr32 /s "$(winpath "$dll")"
wine "$tests" --gtest_brief=1 --gtest_filter='Verbs/*Preview'
check "ShellExecuteEx Preview opens Glimpser under another program's file type" "$?" 0

echo "shell verbs: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
