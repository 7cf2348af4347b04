#!/usr/bin/env bash
# The NEF decoder through Wine's imaging component in a private prefix: the
# WicUnregistered tests before regsvr32 and after regsvr32 /u, every other
# test of the program while the DLL is registered.
#
#   wic_test.sh DLL TESTS.exe
set -uo pipefail

if [ $# -ne 2 ]; then
  echo "usage: wic_test.sh DLL TESTS.exe" >&2
  exit 2
fi
dll=$1 tests=$2
# shellcheck source=tests/support/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/wine-env.sh"
private_prefix || { echo "wic_test: no Wine prefix" >&2; exit 1; }

failed=0
run() {  # run WHAT GTEST_FILTER
  if ! wine "$tests" --gtest_filter="$2" --gtest_brief=1; then
    echo "wic_test: FAILED $1"
    failed=1
  fi
}
regsvr() {  # regsvr WHAT ARGS...
  local what=$1
  shift
  if ! wine_regsvr32 /s "$@" "$dll"; then
    echo "wic_test: $what failed"
    failed=1
  fi
}

run "before registration" 'WicUnregistered.*'
regsvr regsvr32
run "registered" '-WicUnregistered.*'
regsvr "regsvr32 /u" /u
run "after unregistration" 'WicUnregistered.*'
[ "$failed" -eq 0 ]
