#!/usr/bin/env bash
# The Windows part of the demo: Pixmoor.dll registered with regsvr32 in a
# private Wine prefix, and each sample NEF that scripts/demo.sh wrote to the
# output folder run through the registered COM classes as Explorer runs
# them: its 96 and 256 pixel thumbnails as BMP files, and its info tip.
# Then the control panel applet: registered under the Cpls key, its settings
# dialog opened as the control panel opens it, and a screenshot of it
# (pixmoorc-dialog.png). Last Glimpser.exe, the quick preview, opens its
# window on the landscape sample, and a screenshot of that window is saved
# (glimpser-window.png). Without a display it runs on its own Xvfb.
#
#   bash scripts/demo-wine.sh OUTPUT_FOLDER
#
# PIXMOOR_JOBS overrides the build parallelism (default min(nproc, 8));
# PIXMOOR_WIN64_BUILD_DIR the build tree (default build/win64, the test
# command's).
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: demo-wine.sh OUTPUT_FOLDER" >&2
  exit 2
fi
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=cmake/wine-loader.sh
. "$pixmoor_root/cmake/wine-loader.sh"
on_display "$0" "$@"
root=$pixmoor_root
out=$(cd "$1" && pwd)
build=${PIXMOOR_WIN64_BUILD_DIR:-$root/build/win64}

log() { echo "== demo-wine: $*"; }

shopt -s nullglob
samples=("$out"/*.nef)
shopt -u nullglob
if [ ${#samples[@]} -eq 0 ]; then
  echo "demo-wine: no .nef files in $out (scripts/demo.sh writes them)" >&2
  exit 1
fi

# The same tree and options as the test command's win64 tree.
log "configure $build"
configure_tree win64 "$build" >/dev/null
log "build Pixmoor.dll, pixmoor_demo.exe, pixmoorc.cpl, cpl_show.exe and Glimpser.exe (-j$jobs)"
cmake --build "$build" -j "$jobs" --target Pixmoor pixmoor_demo pixmoorc cpl_show Glimpser
dll=$build/shellext/win32/Pixmoor.dll
glimpser=$build/shellext/win32/Glimpser.exe
demo=$build/shellext/win32/demo/pixmoor_demo.exe
cpl=$build/cpl/win32/pixmoorc.cpl
cpl_show=$build/cpl/win32/demo/cpl_show.exe

prefix=$(mktemp -d "${TMPDIR:-/tmp}/pixmoor-demo-wine.XXXXXX")
glimpser_pid=""
cleanup() {
  [ -n "$glimpser_pid" ] && kill "$glimpser_pid" 2>/dev/null
  WINEPREFIX=$prefix "$wineserver_bin" -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
log "private Wine prefix $prefix"
bash "$root/scripts/wine-prefix.sh" "$prefix" >/dev/null
export WINEPREFIX=$prefix
wine=$wine_loader

log "regsvr32 $(winpath "$dll")"
"$wine" regsvr32 /s "$(winpath "$dll")"
"$wine" reg query 'HKCR\.nef\shellex' /s | tr -d '\r' | sed '/^$/d; s/^/   /'

log "thumbnails and info tips through the registered classes"
args=()
for nef in "${samples[@]}"; do args+=("$(winpath "$nef")"); done
rc=0
"$wine" "$demo" "$(winpath "$out")" "${args[@]}" | tr -d '\r' || rc=$?

# Windows has the Cpls key; a fresh Wine prefix does not.
cpls='HKLM\Software\Microsoft\Windows\CurrentVersion\Control Panel\Cpls'
log "regsvr32 $(winpath "$cpl")"
"$wine" reg add "$cpls" /f >/dev/null
"$wine" regsvr32 /s "$(winpath "$cpl")"
"$wine" reg query "$cpls" | tr -d '\r' | sed '/^$/d; s/^/   /'
log "the applet's settings dialog, as the control panel opens it"
bash "$root/cpl/win32/demo/show-dialog.sh" "$cpl_show" "$cpl" "$out/pixmoorc-dialog.png" | sed 's/^/   /'
"$wine" regsvr32 /u /s "$(winpath "$cpl")"

# Glimpser as the "Preview" verb starts it, the pointer where Xvfb put it.
# Wine draws the window's frame and caption (Xvfb has no window manager).
sample=$out/landscape.nef
[ -f "$sample" ] || sample=${samples[0]}
log "Glimpser.exe \"$(winpath "$sample")\""
"$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
"$wine" "$glimpser" "$(winpath "$sample")" </dev/null >/dev/null 2>&1 &
glimpser_pid=$!
window=""
for _ in $(seq 150); do
  window=$(xwininfo -root -tree 2>/dev/null | awk '/"NEF Preview"/ { print $1; exit }')
  [ -n "$window" ] && break
  sleep 0.2
done
if [ -z "$window" ]; then
  echo "demo-wine: Glimpser's window did not appear" >&2
  exit 1
fi
sleep 1  # its first paint
import -window "$window" "$out/glimpser-window.png"
log "Glimpser's window: $out/glimpser-window.png ($(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'))"
kill "$glimpser_pid" 2>/dev/null || true
wait "$glimpser_pid" 2>/dev/null || true
glimpser_pid=""

"$wine" regsvr32 /u /s "$(winpath "$dll")"
case $rc in
  0) log "done; the BMP files, pixmoorc-dialog.png and glimpser-window.png are in $out" ;;
  1) log "done, but some files gave no thumbnail or tip (see above)" ;;
  *) echo "demo-wine: pixmoor_demo failed ($rc)" >&2; exit 1 ;;
esac
