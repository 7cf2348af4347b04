#!/usr/bin/env bash
# Runs the applet's test program in a private Wine prefix with Pixmoor.dll
# registered (the round trip reads tips through it), on an X display: the
# dialog is a real window.
#
#   run_cpl_tests.sh PIXMOOR.DLL CPL_TESTS.exe [GTEST ARGS...]
set -uo pipefail

if [ $# -lt 2 ]; then
  echo "usage: run_cpl_tests.sh PIXMOOR.DLL CPL_TESTS.exe [GTEST ARGS...]" >&2
  exit 2
fi
# shellcheck source=tests/support/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/wine-env.sh"
dll=$1 tests=$2
shift 2

private_prefix || { echo "run_cpl_tests: no Wine prefix" >&2; exit 1; }
if ! wine regsvr32 /s "$(winpath "$dll")"; then
  echo "run_cpl_tests: regsvr32 could not register $dll" >&2
  exit 1
fi
wine "$tests" "$@"
