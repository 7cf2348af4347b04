# shellcheck shell=bash
# Sourced by the Wine test scripts: the Wine loader, and a private prefix
# made from the test run's one (or from scratch when there is none).
#
#   private_prefix            sets WINEPREFIX to a fresh copy, removed at exit
#   wine PROGRAM ARGS...      runs a Windows program in it
#   winpath UNIXPATH          the path as Windows programs see it

wine_tests_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=cmake/wine-loader.sh
. "$wine_tests_root/cmake/wine-loader.sh"

wine() { "$wine_loader" "$@"; }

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
               'HKEY_CLASSES_ROOT\CLSID\{6E0D93B1-4C27-4A8E-B51D-0C7F2A98D61E}' \
               'HKEY_CLASSES_ROOT\CLSID\{6E0D93B1-4C27-4A8E-B51D-0C7F2A98D61F}' \
               'HKEY_CLASSES_ROOT\TypeLib\{A1F3C8D0-92B4-4E6F-8D17-5B0E3C6A4F29}'; do
      printf '[-%s]\r\n\r\n' "$key"
    done
  } >"$reg"
  # One server for the many short programs that follow.
  "$wineserver_bin" -p
  wine regedit /s "$(winpath "$reg")"
}
