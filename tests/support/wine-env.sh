# shellcheck shell=bash disable=SC2154  # the identifiers come from identity.sh
# Sourced by the Wine test scripts: the Wine loader, an X display of the
# test's own, and a private prefix copied from the test run's template (or
# made from nothing without one).
#
#   private_prefix            sets WINEPREFIX to a prefix of this test alone,
#                             removed with its wineserver at exit;
#                             $private_dir is a folder beside it for the
#                             test's own files
#   wine PROGRAM ARGS...      runs a Windows program in it
#   winpath UNIXPATH          the path as Windows programs see it
#   pe_bits FILE              32 or 64: the bitness of a Windows binary
#   wine_regsvr32 ARGS... DLL regsvr32 of the DLL's bitness (SysWOW64's
#                             for a 32-bit one, as 64-bit Windows has it)
#   $CLSID_NefExtractor ...   the identifiers of identity.cmake, from the
#                             file the build made ($PIXMOOR_IDENTITY)

wine_tests_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=cmake/wine-loader.sh
. "$wine_tests_root/cmake/wine-loader.sh"
# Every test script runs again on an X display of its own (with the
# script's own arguments, which a sourced file sees): its Wine programs, and
# the windows some of them show, meet no other test's.
own_display "$0" "$@"
if [ ! -f "${PIXMOOR_IDENTITY:-}" ]; then
  echo "wine-env: PIXMOOR_IDENTITY names no file (ctest sets it to the build's identity.sh)" >&2
  exit 2
fi
# shellcheck source=/dev/null
. "$PIXMOOR_IDENTITY"

wine() { "$wine_loader" "$@"; }

# The machine field of the PE header, which the DOS header's e_lfanew finds.
pe_bits() {
  local at machine
  at=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
  machine=$(od -An -tx2 -j$((at + 4)) -N2 "$1" | tr -d ' ')
  case $machine in
    014c) echo 32 ;;
    8664) echo 64 ;;
    *) echo "pe_bits: $1 is no x86 Windows binary (machine $machine)" >&2; return 1 ;;
  esac
}

wine_regsvr32() {
  local dll=${!#} bits
  bits=$(pe_bits "$dll") || return 1
  if [ "$bits" = 32 ]; then
    wine 'C:\windows\syswow64\regsvr32.exe' "${@:1:$#-1}" "$(winpath "$dll")"
  else
    wine regsvr32 "${@:1:$#-1}" "$(winpath "$dll")"
  fi
}

# The prefix, its wineserver and the folder around it are this test's
# alone, so nothing another test registers or writes reaches it.
private_dir=""
private_prefix() {
  own_prefix || return 1
  private_dir=$own_prefix_dir
}
