#!/usr/bin/env bash
# Registers Pixmoor.dll in a private Wine prefix and runs the COM test
# program in it:
#
#   run_com_tests.sh shared DLL TESTS.exe   every test in one process
#   run_com_tests.sh fresh DLL TESTS.exe    each "InFreshProcess" test in a
#                                           process of its own
#   run_com_tests.sh zones DLL TESTS.exe    the "ZoneDates" tests once per
#                                           time zone, the wineserver
#                                           restarted between zones
#
# Settings are read when a process loads the DLL, so the tests that write
# settings first need a process that has not loaded it yet.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: run_com_tests.sh shared|fresh|zones DLL TESTS.exe" >&2
  exit 2
fi
mode=$1 dll=$2 tests=$3
# shellcheck source=tests/support/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/wine-env.sh"

private_prefix || { echo "run_com_tests: no Wine prefix" >&2; exit 1; }
if ! wine_regsvr32 /s "$dll"; then
  echo "run_com_tests: regsvr32 could not register $dll" >&2
  exit 1
fi

case $mode in
  shared)
    wine "$tests" --gtest_filter='-*InFreshProcess*:ZoneDates.*'
    exit $?
    ;;
  zones)
    # Wine takes the zone from TZ when its server starts: a new server for
    # each zone, and the test checks the zone it got before anything else.
    failed=0
    for zone in America/New_York Asia/Tokyo UTC; do
      "$wineserver_bin" -k >/dev/null 2>&1
      "$wineserver_bin" -w
      if ! TZ=$zone PIXMOOR_TEST_ZONE=$zone wine "$tests" --gtest_filter='ZoneDates.*'; then
        echo "run_com_tests: FAILED in $zone"
        failed=$((failed + 1))
      fi
    done
    [ "$failed" -eq 0 ]
    ;;
  fresh)
    # --gtest_list_tests prints "Suite." lines and indented test names.
    mapfile -t names < <(wine "$tests" --gtest_list_tests --gtest_filter='*InFreshProcess*' | tr -d '\r' |
      awk '/^[^ ]/ { suite = $1 } /^  / { print suite $1 }')
    if [ ${#names[@]} -eq 0 ]; then
      echo "run_com_tests: no fresh-process tests found" >&2
      exit 1
    fi
    passed=0 failed=0
    for name in "${names[@]}"; do
      if wine "$tests" --gtest_filter="$name" --gtest_brief=1; then
        passed=$((passed + 1))
      else
        echo "run_com_tests: FAILED $name"
        failed=$((failed + 1))
      fi
    done
    echo "fresh processes: $passed passed, $failed failed"
    [ "$failed" -eq 0 ]
    ;;
  *)
    echo "run_com_tests: unknown mode '$mode'" >&2
    exit 2
    ;;
esac
