#!/usr/bin/env bash
# The 64-bit and the 32-bit Pixmoor.dll in one WoW64 prefix, each registered
# by the regsvr32 of its bitness:
#
#   both_views_test.sh orders DLL64 DLL32
#       every order of the two registrations and removals, with the
#       registry exported before and after each step: a removal leaves
#       exactly the other registration as it is alone, the last one the
#       registry as it was; each view's classes name the DLL of its bitness
#   both_views_test.sh clients DLL64 DLL32 DEMO64 DEMO32 WIC64 WIC32 SAMPLES.exe
#       a 64-bit and a 32-bit client get the same thumbnails (sizes and
#       pixels), tips and property values on the fixture writer's samples
#       and the corpus's camera files and damaged TIFFs, and the same
#       imaging frames (decoder, size, metadata, pixels) on the samples
#
# Exits 77 (skipped) when the prefix has no 32-bit side (wine32 missing).
set -uo pipefail

mode=${1:-}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/support/wine-env.sh
source "$here/../../support/wine-env.sh"
private_prefix || { echo "both_views: no Wine prefix" >&2; exit 1; }
if [ ! -d "$WINEPREFIX/drive_c/windows/syswow64" ]; then
  echo "both_views: SKIP: the Wine prefix has no 32-bit side (install wine32: scripts/setup.sh)"
  exit 77
fi
work=$private_dir/work
mkdir -p "$work"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ok: $*"; }

regsvr() {  # regsvr WHAT ARGS... DLL
  local what=$1
  shift
  wine_regsvr32 /s "$@" || fail "$what: regsvr32 failed"
}

# HKLM\Software holds both views (the 32-bit one under its Wow6432Node
# keys) and HKCR; Wine's own bookkeeping is left out. A read under load can
# fail once, so an export is tried twice.
export_registry() {  # export_registry FILE
  local raw=$work/raw.reg
  { wine reg export 'HKLM\Software' "$(winpath "$raw")" /y >/dev/null 2>&1 ||
      wine reg export 'HKLM\Software' "$(winpath "$raw")" /y >/dev/null 2>&1; } || { fail "reg export"; return 1; }
  iconv -f UTF-16LE -t UTF-8 "$raw" | sed '1s/^\xEF\xBB\xBF//' | tr -d '\r' |
    awk -v RS= -v ORS='\n\n' 'tolower($0) !~ /^\[hkey_local_machine\\software\\(wow6432node\\)?wine|^\[hkey_local_machine\\software\\microsoft\\windows nt\\currentversion\\perflib/' >"$1"
}
same() {  # same WHAT WANT GOT
  if diff -u "$2" "$3" >"$work/difference.txt"; then ok "$1"; else
    fail "$1:"; head -40 "$work/difference.txt"; fi
}

# The default value of a key in an export, unescaped.
default_in() {  # default_in EXPORT KEY
  # From the environment: awk would read backslashes of -v as escapes.
  KEY="[$2]" awk -v RS= 'index($0, ENVIRON["KEY"] "\n") == 1' "$1" | sed -n 's/^@="\(.*\)"$/\1/p' | sed 's/\\\\/\\/g'
}
# The build's files lie on drive Z:, Wine's Unix root.
unixpath() { sed 's/^[Zz]://; s|\\|/|g' <<<"$1"; }

check_views() {  # check_views: each view's classes served by the DLL of its bitness
  export_registry "$work/both.txt" || return
  local view clsid key named file bits
  for view in 64 32; do
    for clsid in "$CLSID_NefExtractor" "$CLSID_NefTip" "$CLSID_NefThumbnailProvider" "$CLSID_NefPropertyStore" \
                 "$CLSID_NefBitmapDecoder"; do
      key="HKEY_LOCAL_MACHINE\\Software\\Classes\\CLSID\\$clsid\\InprocServer32"
      [ "$view" = 32 ] && key="HKEY_LOCAL_MACHINE\\Software\\Classes\\Wow6432Node\\CLSID\\$clsid\\InprocServer32"
      named=$(default_in "$work/both.txt" "$key")
      file=$(unixpath "$named")
      bits=$( [ -f "$file" ] && pe_bits "$file")
      if [ "$bits" = "$view" ]; then ok "$view-bit view: $clsid names a $bits-bit DLL"; else
        fail "$view-bit view: $clsid names '$named' (${bits:-no DLL})"; fi
    done
  done
  # The imaging component finds a decoder by its category entry, which
  # lies under each view's own CLSID tree.
  local instance="CLSID\\{7ED96837-96F0-4812-B211-F13C24117ED3}\\Instance\\$CLSID_NefBitmapDecoder"
  for key in "HKEY_LOCAL_MACHINE\\Software\\Classes\\$instance" "HKEY_LOCAL_MACHINE\\Software\\Classes\\Wow6432Node\\$instance"; do
    if grep -qixF "[$key]" "$work/both.txt"; then ok "decoder entry $key"; else fail "no decoder entry $key"; fi
  done
  local handler
  handler=$(default_in "$work/both.txt" 'HKEY_LOCAL_MACHINE\Software\Classes\.nef\shellex\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}')
  [ "$handler" = "$CLSID_NefExtractor" ] && ok "one thumbnail handler for both views" || fail "thumbnail handler '$handler'"
}

orders() {
  local dll64=$1 dll32=$2
  export_registry "$work/before.txt" || return
  echo "-- 64 alone, then removed"
  regsvr "register 64" "$dll64"
  export_registry "$work/only64.txt"
  regsvr "unregister 64" /u "$dll64"
  export_registry "$work/base.txt"
  same "64 alone, removed: as before but for the empty .nef keys" <(without_empty_nef "$work/before.txt") \
    <(without_empty_nef "$work/base.txt")
  echo "-- 32 alone, then removed"
  regsvr "register 32" "$dll32"
  export_registry "$work/only32.txt"
  regsvr "unregister 32" /u "$dll32"
  export_registry "$work/now.txt" && same "32 alone, removed: as before" "$work/base.txt" "$work/now.txt"
  echo "-- 64 then 32, 64 removed first"
  regsvr "register 64" "$dll64"
  regsvr "register 32" "$dll32"
  check_views
  regsvr "unregister 64" /u "$dll64"
  export_registry "$work/now.txt" && same "64 then 32, 64 removed: the 32-bit registration whole" "$work/only32.txt" "$work/now.txt"
  echo "-- 32 then 64, 32 removed first"
  regsvr "register 64" "$dll64"
  check_views
  regsvr "unregister 32" /u "$dll32"
  export_registry "$work/now.txt" && same "32 then 64, 32 removed: the 64-bit registration whole" "$work/only64.txt" "$work/now.txt"
  echo "-- 64 then 32, 32 removed first"
  regsvr "register 32" "$dll32"
  regsvr "unregister 32" /u "$dll32"
  export_registry "$work/now.txt" && same "64 then 32, 32 removed: the 64-bit registration whole" "$work/only64.txt" "$work/now.txt"
  regsvr "unregister 64" /u "$dll64"
  export_registry "$work/now.txt" && same "both removed: as before" "$work/base.txt" "$work/now.txt"
  echo "-- 32 then 64, 64 removed first"
  regsvr "register 32" "$dll32"
  regsvr "register 64" "$dll64"
  regsvr "unregister 64" /u "$dll64"
  export_registry "$work/now.txt" && same "32 then 64, 64 removed: the 32-bit registration whole" "$work/only32.txt" "$work/now.txt"
  regsvr "unregister 32" /u "$dll32"
  export_registry "$work/now.txt" && same "both removed: as before" "$work/base.txt" "$work/now.txt"
}

# What a client printed, less the folder its pictures went to.
run_client() {  # run_client NAME PROGRAM FILES...
  local name=$1 program=$2
  shift 2
  mkdir -p "$work/$name"
  local out
  out=$(winpath "$work/$name")
  wine "$program" "$out" "$@" 2>&1 | tr -d '\r' | sed "s|$(sed 's/[\\.]/\\&/g' <<<"$out")|OUT|g" >"$work/$name.txt"
}

clients() {
  local dll64=$1 dll32=$2 demo64=$3 demo32=$4 wic64=$5 wic32=$6 samples=$7
  regsvr "register 64" "$dll64"
  regsvr "register 32" "$dll32"
  mkdir -p "$work/samples"
  local files=() fixtures=() file
  mapfile -t fixtures < <(wine "$samples" samples "$(winpath "$work/samples")" | tr -d '\r')
  files=("${fixtures[@]}")
  local corpus="$wine_tests_root/../shared/corpus"
  if [ -d "$corpus" ]; then
    for file in "$corpus"/camera-jpeg/*.jpg "$corpus"/bad-tiff/*; do files+=("$(winpath "$file")"); done
  else
    echo "both_views: the corpus ($corpus) is absent: fixture samples only"
  fi
  echo "-- ${#files[@]} files through a 64-bit and a 32-bit client"
  run_client shell64 "$demo64" "${files[@]}"
  run_client shell32 "$demo32" "${files[@]}"
  # Only NEFs reach our decoder; other TIFFs go to Wine's own, which can
  # fail on damaged ones by itself.
  run_client wic64 "$wic64" "${fixtures[@]}"
  run_client wic32 "$wic32" "${fixtures[@]}"
  grep -c '^   thumbnail 96: OUT' "$work/shell64.txt" | sed 's/^/thumbnails at 96: /'
  same "thumbnail sizes, tips, provider sizes and property values" "$work/shell64.txt" "$work/shell32.txt"
  same "imaging frames: decoder, size, metadata" "$work/wic64.txt" "$work/wic32.txt"
  local pictures=0 name
  for file in "$work"/shell64/* "$work"/wic64/*; do
    [ -f "$file" ] || continue
    name=${file#"$work"/}
    name=${name/64\//32/}
    pictures=$((pictures + 1))
    cmp -s "$file" "$work/$name" || fail "pixels of ${file##*/} differ between the clients"
  done
  [ "$pictures" -gt 0 ] && ok "$pictures pictures alike byte for byte" || fail "no pictures written"
}

case "$mode/$#" in
  orders/3) orders "$2" "$3" ;;
  clients/8) clients "$2" "$3" "$4" "$5" "$6" "$7" "$8" ;;
  *) echo "usage: see the head of both_views_test.sh" >&2; exit 2 ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "both_views $mode: $failures check(s) failed"
  exit 1
fi
echo "both_views $mode: all checks passed"
