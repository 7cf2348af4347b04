#!/usr/bin/env bash
# The Windows part of the demo: the Pixmoor setup folder installed in a
# private Wine prefix where another program already handles .nef, with
# setup.exe, its dialogs answered as a user would;
# then each sample NEF that scripts/demo.sh wrote to the output folder run
# through the installed, registered COM classes as Explorer runs them: its 96
# and 256 pixel thumbnails as BMP files, and its info tip. Then the installed
# control panel applet's settings dialog, opened as the control panel opens
# it, and a screenshot of it (pixmoorc-dialog.png); the installed Glimpser.exe,
# the quick preview, opened on the landscape sample through the shell's
# "Preview" verb, and a screenshot of its window (glimpser-window.png); the
# landscape sample again as 写真.nef in a folder фото: its thumbnails
# (nonlatin-96.bmp, nonlatin-256.bmp), tip, DateTaken under New York's and
# Tokyo's time zones and Glimpser's window (glimpser-nonlatin.png); each
# sample opened through the imaging component alone, as picture programs
# open it, with a 256 pixel copy saved by its PNG encoder
# (NAME-wic-256.png). Last, Pixmoor removed through its entry in the list
# of installed programs, and the other program's .nef handlers shown back as
# they were. Then once more without any window: setup.exe /quiet, the
# entry's values, its QuietUninstallString, and setup.log. Without a display
# it runs on its own Xvfb.
#
#   bash scripts/demo-wine.sh OUTPUT_FOLDER
#
# PIXMOOR_JOBS overrides the build parallelism (default min(nproc, 8));
# PIXMOOR_WIN64_BUILD_DIR and PIXMOOR_WIN32_BUILD_DIR the build trees
# (default build/win64 and build/win32, the test command's). A 32-bit
# client also asks the installed 32-bit DLL (x86\Pixmoor.dll) for the
# thumbnails and tips, printed beside the 64-bit client's.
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

# The 32-bit DLL and its client first, from the test command's win32 tree:
# the setup folder carries that DLL in x86\ for 32-bit programs.
build32=${PIXMOOR_WIN32_BUILD_DIR:-$root/build/win32}
log "configure $build32 and build the 32-bit Pixmoor.dll and pixmoor_demo.exe (-j$jobs)"
configure_tree win32 "$build32" >/dev/null
cmake --build "$build32" -j "$jobs" --target Pixmoor pixmoor_demo
demo32=$build32/shellext/win32/demo/pixmoor_demo.exe

# The same tree and options as the test command's win64 tree.
log "configure $build"
configure_tree win64 "$build" >/dev/null
log "build the setup folder, pixmoor_demo.exe, wic_demo.exe, cpl_show.exe and installer_driver.exe (-j$jobs)"
cmake --build "$build" -j "$jobs" --target pixmoor_setup pixmoor_demo wic_demo cpl_show installer_driver
setup=$build/Pixmoor-setup
demo=$build/shellext/win32/demo/pixmoor_demo.exe
cpl_show=$build/cpl/win32/demo/cpl_show.exe
driver=$build/tests/installer/wine/installer_driver.exe
# The COM identifiers, as the build wrote them from identity.cmake.
# shellcheck source=/dev/null
. "$build/generated/identity.sh"
log "setup folder $setup (zipped beside it)"
find "$setup" -type f -printf '   %f (%s bytes)\n' | sort

prefix=$(mktemp -d "${TMPDIR:-/tmp}/pixmoor-demo-wine.XXXXXX")
cleanup() {
  WINEPREFIX=$prefix "$wineserver_bin" -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
log "private Wine prefix $prefix"
bash "$root/scripts/wine-prefix.sh" "$prefix" >/dev/null
export WINEPREFIX=$prefix
wine=$wine_loader
# One read of Wine's registry now and then fails on a busy machine (reg
# prints nothing): a read that must find its key gets a second try.
reg_query() { "$wine" reg query "$@" 2>/dev/null || "$wine" reg query "$@"; }
# The desktop of Wine's user is the home folder: keep the shortcut in the prefix.
for desktop in "$prefix"/drive_c/users/*/Desktop; do
  if [ -L "$desktop" ]; then rm "$desktop" && mkdir "$desktop"; fi
done

# Runs a command while installer_driver answers its windows; prints them.
answer() {
  "$wine" "$driver" drive "$@" | tr -d '\r' | sed 's/^/   /'
  return "${PIPESTATUS[0]}"
}
company=$(head -1 "$setup/install.dat" | tr -d '\r')

# Another program owns .nef before Pixmoor comes, as on many photographers'
# machines: its handlers must come back byte for byte when Pixmoor goes.
nef_keys=('HKCR\.nef' 'HKCR\SystemFileAssociations\.nef'
          'HKLM\Software\Microsoft\Windows\CurrentVersion\PropertySystem\PropertyHandlers\.nef')
install_other_nef_handlers() {
  printf '%s\r\n' 'REGEDIT4' '' '[HKEY_CLASSES_ROOT\.nef]' '@="OtherRaw.nef"' '"Content Type"="image/x-nikon-nef"' \
    '"PerceivedType"="image"' '' '[HKEY_CLASSES_ROOT\SystemFileAssociations\.nef]' '"PreviewDetails"="prop:System.Size"' \
    '' '[HKEY_CLASSES_ROOT\.nef\shellex\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}]' '@="{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"' \
    '' '[HKEY_CLASSES_ROOT\.nef\shellex\{E357FCCD-A995-4576-B01F-234630154E96}]' '@="{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1}"' \
    '' '[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\PropertySystem\PropertyHandlers\.nef]' \
    '@="{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F3}"' >"$prefix/other-raw.reg"
  "$wine" regedit /s "$(winpath "$prefix/other-raw.reg")"
}
nef_handlers() {  # the .nef handler keys as reg query lists them
  local key
  for key in "${nef_keys[@]}"; do { "$wine" reg query "$key" /s 2>/dev/null || true; } | tr -d '\r' | sed '/^$/d'; done
}
log "another program's .nef handlers, installed first"
install_other_nef_handlers
nef_handlers >"$prefix/nef-before.txt"
sed 's/^/   /' "$prefix/nef-before.txt"

log "setup.exe: Agree, the offered folder, OK"
answer 'License Agreement=click:Agree' 'Installation Folder=click:OK' "$company=click:OK" -- \
  "$(winpath "$setup/setup.exe")" || { echo "demo-wine: the installation failed" >&2; exit 1; }
installed="$prefix/drive_c/Program Files/$company/Pixmoor"
log "installed in $(winpath "$installed"):"
find "$installed" -type f -printf '   %f\n' | sort
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pixmoor'
for key in "$uninstall_key" "HKCR\\CLSID\\$CLSID_NefExtractor\\InprocServer32" \
           'HKLM\Software\Microsoft\Windows\CurrentVersion\Control Panel\Cpls'; do
  reg_query "$key" | tr -d '\r' | sed '/^$/d; s/^/   /'
done
log ".nef handlers while Pixmoor is installed (Pixmoor's)"
nef_handlers | sed 's/^/   /'

# The samples as any picture program opens them: Wine's imaging factory
# picks the installed decoder. Sets rc to 1 when a file gave no PNG.
wic_step() {
  log "the samples through the imaging component (wic_demo.exe)"
  local wic_rc=0
  "$wine" "$build/shellext/win32/demo/wic_demo.exe" "$(winpath "$out")" "${args[@]}" | tr -d '\r' || wic_rc=$?
  case $wic_rc in
    0) ;;
    1) [ "$rc" -ne 0 ] || rc=1 ;;
    *) echo "demo-wine: wic_demo failed ($wic_rc)" >&2; exit 1 ;;
  esac
}

log "thumbnails and info tips through the installed classes"
args=()
for nef in "${samples[@]}"; do args+=("$(winpath "$nef")"); done
rc=0
"$wine" "$demo" "$(winpath "$out")" "${args[@]}" | tr -d '\r' | tee "$prefix/shell64.txt" || rc=$?
rc64=$rc
wic_step

# The same requests from a 32-bit program, which gets the installed 32-bit
# DLL; its BMP files go to x86/ of the output folder.
thirty_two_bit_step() {
  if [ ! -e "$installed/x86/Pixmoor.dll" ]; then
    log "no x86\\Pixmoor.dll installed: no 32-bit client"
    return
  fi
  log "thumbnails and info tips for a 32-bit client, through the installed x86\\Pixmoor.dll"
  reg_query "HKLM\\Software\\Classes\\Wow6432Node\\CLSID\\$CLSID_NefExtractor\\InprocServer32" |
    tr -d '\r' | sed '/^$/d; s/^/   /'
  mkdir -p "$out/x86"
  local rc32=0
  "$wine" "$demo32" "$(winpath "$out/x86")" "${args[@]}" | tr -d '\r' >"$prefix/shell32.txt" || rc32=$?
  # Each client's lines, without the folders of the samples and pictures.
  plain() {  # plain FILE WINDOWS_FOLDER...
    local file=$1 folder
    shift
    for folder in "$@"; do
      FOLDER="$folder\\" awk '{ while ((i = index($0, ENVIRON["FOLDER"])) > 0)
                               $0 = substr($0, 1, i - 1) substr($0, i + length(ENVIRON["FOLDER"])); print }' "$file" >"$file.plain"
      mv "$file.plain" "$file"
    done
  }
  cp "$prefix/shell64.txt" "$prefix/plain64.txt"
  cp "$prefix/shell32.txt" "$prefix/plain32.txt"
  plain "$prefix/plain64.txt" "$(winpath "$out")"
  plain "$prefix/plain32.txt" "$(winpath "$out/x86")" "$(winpath "$out")"
  log "64-bit client | 32-bit client"
  awk 'NR == FNR { left[FNR] = $0; n = FNR; next }
       { right[FNR] = $0; if (FNR > n) n = FNR }
       END { for (i = 1; i <= n; i++) printf "   %-88s | %s\n", left[i], right[i] }' \
    "$prefix/plain64.txt" "$prefix/plain32.txt"
  local bmp same=0 differ=0
  for bmp in "$out"/x86/*.bmp; do
    if cmp -s "$bmp" "$out/${bmp##*/}"; then same=$((same + 1)); else differ=$((differ + 1)); fi
  done
  # The samples include files that give nothing: both clients say so alike.
  if [ "$rc32" -eq "$rc64" ] && [ "$differ" -eq 0 ] && diff -q "$prefix/plain64.txt" "$prefix/plain32.txt" >/dev/null; then
    log "the 32-bit client got the same thumbnails ($same BMP files alike byte for byte), tips and properties"
  else
    echo "demo-wine: the 32-bit client got other answers ($differ BMP files differ, exit $rc32)" >&2
    exit 1
  fi
}
thirty_two_bit_step

if [ -e "$installed/pixmoorc.cpl" ]; then
  log "the installed applet's settings dialog, as the control panel opens it"
  bash "$root/cpl/win32/demo/show-dialog.sh" "$cpl_show" "$installed/pixmoorc.cpl" "$out/pixmoorc-dialog.png" | sed 's/^/   /'
fi

# The shell opens a file with a verb (ShellExecuteEx, as the context menu
# does); the window that comes is found by its title and shot into PNG.
open_with_verb() {  # open_with_verb VERB FILE PNG
  "$wine" "$demo" --verb "$1" "$(winpath "$2")" </dev/null | tr -d '\r' || return 1
  shoot_glimpser "$3"
}
shoot_glimpser() {  # shoot_glimpser PNG: Glimpser's window, once it comes
  local window="" pid
  for _ in $(seq 150); do
    window=$(xwininfo -root -tree 2>/dev/null | awk '/"NEF Preview"/ { print $1; exit }')
    [ -n "$window" ] && break
    sleep 0.2
  done
  [ -n "$window" ] || { echo "demo-wine: Glimpser's window did not appear" >&2; return 1; }
  sleep 1  # its first paint
  import -window "$window" "$1"
  log "Glimpser's window: $1 ($(xwininfo -id "$window" | awk '/Width:/ { w = $2 } /Height:/ { h = $2 } END { print w "x" h }'))"
  # The shell started it: its process is the one Wine names on the window.
  pid=$(xprop -id "$window" _NET_WM_PID | awk '{ print $3 }')
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  for _ in $(seq 50); do
    xwininfo -id "$window" >/dev/null 2>&1 || break
    sleep 0.2
  done
}

if [ -e "$installed/Glimpser.exe" ]; then
  # Wine draws the window's frame and caption (Xvfb has no window manager:
  # the prefix's X11 driver setting, made with it).
  sample=$out/landscape.nef
  [ -f "$sample" ] || sample=${samples[0]}
  log "the installed Glimpser through the shell's \"Preview\" verb on \"$(winpath "$sample")\""
  open_with_verb Preview "$sample" "$out/glimpser-window.png" || exit 1
fi

# A sample named outside any ANSI code page, in a folder named so too,
# handed over as the shell hands names (UTF-16): its thumbnails, tip and
# DateTaken, the DateTaken again under two other time zones (Wine takes the
# zone when its server starts), and Glimpser's window through the verb.
sample=$out/landscape.nef
[ -f "$sample" ] || sample=${samples[0]}
log "$(basename "$sample") as 写真.nef in a folder фото, through the installed classes"
"$wine" "$demo" --non-latin "$(winpath "$out")" "$(winpath "$sample")" | tr -d '\r' ||
  { echo "demo-wine: the sample under a non-Latin name gave no thumbnail, tip or date" >&2; exit 1; }
for zone in America/New_York Asia/Tokyo; do
  log "its DateTaken with the system in $zone"
  "$wineserver_bin" -k >/dev/null 2>&1 || true
  "$wineserver_bin" -w
  TZ=$zone "$wine" "$demo" --non-latin-date "$(winpath "$out")" | tr -d '\r' ||
    { echo "demo-wine: no DateTaken in $zone" >&2; exit 1; }
done
"$wineserver_bin" -k >/dev/null 2>&1 || true
"$wineserver_bin" -w
if [ -e "$installed/Glimpser.exe" ]; then
  log "Glimpser on 写真.nef through the \"Preview\" verb"
  "$wine" "$demo" --non-latin-preview "$(winpath "$out")" </dev/null | tr -d '\r' || exit 1
  shoot_glimpser "$out/glimpser-nonlatin.png" || exit 1
fi

command=$(reg_query "$uninstall_key" /v UninstallString | tr -d '\r' | sed -n 's/^ *UninstallString *REG_SZ *//p')
log "removal through the installed-programs entry: $command"
# shellcheck disable=SC2086  # the entry's command line, split as a shell would
answer "$company=click:OK" -- $command || { echo "demo-wine: the removal failed" >&2; exit 1; }
if [ -e "$installed" ] || "$wine" reg query "$uninstall_key" >/dev/null 2>&1 ||
   "$wine" reg query "HKCR\\CLSID\\$CLSID_NefExtractor" >/dev/null 2>&1 ||
   "$wine" reg query "HKLM\\Software\\Classes\\Wow6432Node\\CLSID\\$CLSID_NefExtractor" >/dev/null 2>&1; then
  echo "demo-wine: the removal left the folder or the registration behind" >&2
  exit 1
fi
log "installation folder, COM registration and installed-programs entry gone"
log "the other program's .nef handlers after the removal"
nef_handlers >"$prefix/nef-after.txt"
sed 's/^/   /' "$prefix/nef-after.txt"
if ! diff -q "$prefix/nef-before.txt" "$prefix/nef-after.txt" >/dev/null; then
  echo "demo-wine: the other program's .nef handlers did not come back as they were" >&2
  exit 1
fi
log "they are back as they were"
# The same setup folder once more, with no window at all: setup.exe /quiet,
# then the entry's QuietUninstallString; each says how it went by its exit
# code and in setup.log in the user's temporary folder.
quiet() {  # quiet COMMAND LINE...: runs it with nothing answering, prints its exit code
  local said
  said=$("$wine" "$driver" run 120 -- "$@" | tr -d '\r')
  sed 's/^/   /' <<<"$said"
  quiet_code=$(sed -n 's/^exit //p' <<<"$said")
}
setup_log="$prefix/drive_c/users/$(id -un)/Temp/setup.log"
log "setup.exe /quiet: no window, the default answers"
quiet "$(winpath "$setup/setup.exe")" /quiet
[ "$quiet_code" == 0 ] || { echo "demo-wine: the quiet installation ended with $quiet_code" >&2; exit 1; }
log "the installed-programs entry's values"
reg_query "$uninstall_key" | tr -d '\r' | sed '/^$/d; s/^/   /'
quiet_command=$(reg_query "$uninstall_key" /v QuietUninstallString | tr -d '\r' |
                sed -n 's/^ *QuietUninstallString *REG_SZ *//p')
log "quiet removal through the entry: $quiet_command"
# shellcheck disable=SC2086  # the entry's command line, split as a shell would
quiet $quiet_command
if [ "$quiet_code" != 0 ] || [ -e "$installed" ] || "$wine" reg query "$uninstall_key" >/dev/null 2>&1; then
  echo "demo-wine: the quiet removal ended with $quiet_code or left the product behind" >&2
  exit 1
fi
log "gone again; setup.log in the user's temporary folder says:"
tr -d '\r' <"$setup_log" | sed 's/^/   /'

case $rc in
  0) log "done; the BMP files (the 32-bit client's in x86/), the -wic-256.png files, pixmoorc-dialog.png, glimpser-window.png and glimpser-nonlatin.png are in $out" ;;
  1) log "done, but some files gave no thumbnail, tip or picture through the imaging component (see above)" ;;
  *) echo "demo-wine: pixmoor_demo failed ($rc)" >&2; exit 1 ;;
esac
