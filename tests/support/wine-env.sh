# shellcheck shell=bash disable=SC2154  # the identifiers come from identity.sh
# Sourced by the Wine test scripts: the Wine loader, and a private prefix
# made from the test run's one (or from scratch when there is none).
#
#   private_prefix            sets WINEPREFIX to a fresh copy, removed at exit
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

private_dir=""
cleanup_private_prefix() {
  if [ -n "$private_dir" ]; then
    WINEPREFIX=$private_dir/prefix "$wineserver_bin" -k >/dev/null 2>&1 || true
    rm -rf "$private_dir"
  fi
}

private_prefix() {
  private_dir=$(mktemp -d "${TMPDIR:-/tmp}/pixmoor-com.XXXXXX")
  trap cleanup_private_prefix EXIT
  local source=${WINEPREFIX:-}
  if [ -n "$source" ] && [ -f "$source/system.reg" ]; then
    cp -a "$source" "$private_dir/prefix"
  else
    bash "$wine_tests_root/scripts/wine-prefix.sh" "$private_dir/prefix" >/dev/null || return 1
  fi
  export WINEPREFIX=$private_dir/prefix
  # The copy may carry what other tests left: start from none of it.
  local reg=$private_dir/clean.reg key
  {
    printf 'Windows Registry Editor Version 5.00\r\n\r\n'
    for key in 'HKEY_CURRENT_USER\software\brambleco' 'HKEY_CLASSES_ROOT\.nef' 'HKEY_CLASSES_ROOT\NEF.Document' \
               'HKEY_CLASSES_ROOT\Pixmoor.NEFExtractor' 'HKEY_CLASSES_ROOT\Pixmoor.NEFExtractor.1' \
               "HKEY_CLASSES_ROOT\\CLSID\\$CLSID_NefExtractor" "HKEY_CLASSES_ROOT\\CLSID\\$CLSID_NefTip" \
               "HKEY_CLASSES_ROOT\\CLSID\\$CLSID_NefThumbnailProvider" "HKEY_CLASSES_ROOT\\CLSID\\$CLSID_NefPropertyStore" \
               "HKEY_CLASSES_ROOT\\CLSID\\$CLSID_NefBitmapDecoder" \
               "HKEY_CLASSES_ROOT\\CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance\\$CLSID_NefBitmapDecoder" \
               'HKEY_CLASSES_ROOT\SystemFileAssociations' "HKEY_CLASSES_ROOT\\$PIXMOOR_FILE_TYPE" \
               'HKEY_CLASSES_ROOT\OtherRaw.File' 'HKEY_LOCAL_MACHINE\SOFTWARE\Brambleco' \
               'HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\PropertySystem' \
               "HKEY_CLASSES_ROOT\\TypeLib\\$LIBID_PIXMOORLib" 'HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Brambleco' \
               "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Wow6432Node\\CLSID\\$CLSID_NefExtractor" \
               "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Wow6432Node\\CLSID\\$CLSID_NefTip" \
               "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Wow6432Node\\CLSID\\$CLSID_NefThumbnailProvider" \
               "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Wow6432Node\\CLSID\\$CLSID_NefPropertyStore" \
               "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Wow6432Node\\CLSID\\$CLSID_NefBitmapDecoder" \
               "HKEY_LOCAL_MACHINE\\SOFTWARE\\Classes\\Wow6432Node\\CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance\\$CLSID_NefBitmapDecoder" \
               'HKEY_LOCAL_MACHINE\SOFTWARE\Wow6432Node\Microsoft\Windows\CurrentVersion\PropertySystem\PropertyHandlers\.nef'; do
      printf '[-%s]\r\n\r\n' "$key"
    done
  } >"$reg"
  # One server for the many short programs that follow.
  "$wineserver_bin" -p
  if ! wine regedit /s "$(winpath "$reg")"; then
    # On a loaded machine a program start in a fresh copy can fail once
    # ("ShellExecuteEx failed"); a second start tells whether it is real.
    echo "wine-env: regedit did not start in the new prefix; once more" >&2
    wine regedit /s "$(winpath "$reg")"
  fi
}
