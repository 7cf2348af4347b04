#!/usr/bin/env bash
# The Pixmoor setup folder installed and removed under Wine, each scenario in
# a private prefix, the dialogs answered by installer_driver as a user would.
#
#   e2e_test.sh SCENARIO SETUP_FOLDER DRIVER.exe DEMO.exe
#
# Scenarios: install-remove, refusals, in-use, bad-input, entries,
# other-handlers, lists, user-file, any-script, wine-uninstaller, links,
# folder-entry, two-installations, newer-installer, users-files, killed, quiet.
set -uo pipefail

here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/support/wine-env.sh
. "$here/../../support/wine-env.sh"

scenario=$1 setup=$2 driver=$3 demo=$4
# Every scenario starts from a copy of the template, which no program has
# run in since it was made: a fresh system.
private_prefix || { echo "e2e: no Wine prefix"; exit 1; }
work=$private_dir/work
mkdir -p "$work"
drive_c=$WINEPREFIX/drive_c
# Wine links the user's desktop to the home folder: shortcuts stay in the prefix.
for desktop in "$drive_c"/users/*/Desktop; do
  if [ -L "$desktop" ]; then rm "$desktop" && mkdir "$desktop"; fi
done
# A fresh Wine prefix has no control panel Cpls key: the applet's registration makes it.
# The maker's name, as the installer's folders, captions and titles show it.
company=$(head -1 "$setup/install.dat" | tr -d '\r')
uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pixmoor'
installed_win="C:\\Apps\\Test\\$company\\Pixmoor"
installed=$drive_c/Apps/Test/$company/Pixmoor

failures=0
check() {  # check WHAT GOT WANT
  if [ "$2" == "$3" ]; then
    echo "ok: $1"
  else
    echo "FAIL: $1"
    echo "  got:  $2"
    echo "  want: $3"
    failures=$((failures + 1))
  fi
}
has() {  # has WHAT TEXT PATTERN: the text holds the fixed string
  if grep -qF -- "$3" <<<"$2"; then echo "ok: $1"; else
    echo "FAIL: $1: no \"$3\" in:"; indent '  ' <<<"$2"; failures=$((failures + 1)); fi
}
indent() { sed "s/^/$1/"; }
same_files() {  # same_files WHAT BEFORE AFTER: the two files alike, else their difference
  if diff -u "$2" "$3" >"$work/difference.txt"; then echo "ok: $1"; else
    echo "FAIL: $1:"; head -40 "$work/difference.txt"; failures=$((failures + 1)); fi
}
present() { if [ -e "$1" ]; then echo yes; else echo no; fi; }

# A copy of the setup folder to install from (the test may change it).
setup_copy() {
  rm -rf "${work:?}/$1"
  cp -r "$setup" "$work/$1"
  echo "$work/$1"
}

# drive RULES... -- COMMAND: sets $out (the windows seen) and $rc.
drive() {
  out=$(wine "$driver" drive "$@" 2>/dev/null | tr -d '\r')
  rc=${PIPESTATUS[0]}
  indent '   | ' <<<"$out"
}
run_setup() {  # run_setup FOLDER RULES...
  local folder=$1
  shift
  drive "$@" -- "$(winpath "$folder/setup.exe")"
}
agree_and_install='License Agreement=click:Agree'
folder_typed="Installation Folder=type:C:\\Apps\\Test;click:OK"

# Reads of the registry under load can fail once (a busy wineserver): each
# is tried again once before its answer counts.
reg_query() {  # reg_query ARGS...: reg query's output, or nothing
  local out
  out=$(wine reg query "$@" 2>/dev/null) || out=$(wine reg query "$@" 2>/dev/null) || return 1
  echo "$out"
}
reg_data() {  # reg_data KEY NAME: the value's data as reg query shows it
  reg_query "$1" /v "$2" | tr -d '\r' | sed -n "s/^ *$2 *REG_[A-Z_]* *//p"
}
reg_default() {  # reg_default KEY: the key's default value
  wine reg query "$1" /ve 2>/dev/null | tr -d '\r' | sed -n 's/^ *(Default) *REG_[A-Z_]* *//p'
}
key_exists() { if reg_query "$1" >/dev/null; then echo yes; else echo no; fi; }
# A key and its tree as regedit exports it, as UTF-8.
export_key() {
  { wine reg export "$1" "$(winpath "$2")" /y >/dev/null 2>&1 || wine reg export "$1" "$(winpath "$2")" /y >/dev/null 2>&1; } &&
    iconv -f UTF-16LE -t UTF-8 "$2" | sed '1s/^\xEF\xBB\xBF//' | tr -d '\r'
}
# One read of a key per check point: its export, then its values from that.
snapshot() { export_key "$1" "$work/snapshot.reg" >"$work/snapshot.txt"; }
snap_value() {  # snap_value NAME: the string data of the snapshot's value, unescaped
  sed -n "s/^\"$1\"=\"\(.*\)\"\$/\1/p" "$work/snapshot.txt" | head -1 | sed 's/\\\\/\\/g; s/\\"/"/g'
}

# The whole registry, less the keys that the product keeps by design (the
# authorisation key, per-user values, the file type keys that Pixmoor.dll's
# unregistration empties but leaves, the control panel's Cpls key that every
# Windows has and the applet makes when it is missing) and Wine's own bookkeeping.
registry_outside_product() {
  local hive
  for hive in HKLM HKCU; do
    export_key "$hive" "$work/$hive.reg"
  done | awk -v RS= -v ORS='\n\n' 'tolower($0) !~ /^\[hkey_local_machine\\software\\brambleco|^\[hkey_current_user\\software\\(brambleco|pixmoortest)|^\[hkey_local_machine\\software\\classes\\\.nef|^\[hkey_local_machine\\software\\microsoft\\windows\\currentversion\\control panel\\cpls\]|^\[hkey_current_user\\software\\wine|^\[hkey_local_machine\\software\\wine|^\[hkey_local_machine\\system\\currentcontrolset\\control\\session manager\\environment|^\[hkey_local_machine\\hardware|^\[hkey_local_machine\\software\\microsoft\\windows nt\\currentversion\\perflib|^\[hkey_local_machine\\system\\currentcontrolset\\services\\eventlog/'
}

# Values of several types where install.reg will write, a default value, a
# value and a subkey install.reg does not name, and a per-user value.
seed_registry() {
  cat >"$work/seed.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software\PixmoorTest\Seeded]
@="old default"
"Binary"=hex:aa,bb,cc,dd,ee,ff,00,11
"Expand"=hex(2):25,54,45,4d,50,25,5c,6f,6c,64,00
"Multi"=hex(7):6f,6e,65,00,74,77,6f,00,00
"Qword"=hex(b):01,02,03,04,05,06,07,08
"Untouched"=dword:00000007

[HKEY_LOCAL_MACHINE\Software\PixmoorTest\Seeded\UserSub]
"mine"="kept"

[HKEY_CURRENT_USER\Software\PixmoorTest]
"UserOwn"="the user's"
REG
  wine regedit /s "$(winpath "$work/seed.reg")"
}
test_lines() {
  cat <<'REG'

[HKEY_LOCAL_MACHINE\Software\PixmoorTest\Seeded]
@="new default"
"Binary"="new"
"Expand"="new"
"Multi"=dword:00000001
"Qword"="new"
"Added"="<INSTALL_DIR>"

[HKEY_LOCAL_MACHINE\Software\PixmoorTest\Seeded\Created\Deeper]
"v"="1"

[HKEY_CURRENT_USER\Software\PixmoorTest]
"UserOwn"="the installer's"
"Added"="the installer's"
REG
}

uninstall_via_entry() {  # runs the installed-programs entry's command, answering RULES
  local command
  # From an export: reg query's output is in the code page, the export whole.
  snapshot "$uninstall_key"
  command=$(snap_value UninstallString)
  echo "-- uninstall: $command"
  # shellcheck disable=SC2086  # the command line as the shell would split it
  drive "$@" -- $command
}

scenario_install_remove() {
  local folder
  folder=$(setup_copy main)
  test_lines >>"$folder/install.reg"
  seed_registry
  export_key 'HKLM\Software\PixmoorTest\Seeded' "$work/seeded-before.reg" >"$work/seeded-before.txt"
  registry_outside_product >"$work/before.txt"

  echo "-- install: Agree, a folder whose parents do not exist"
  run_setup "$folder" "$agree_and_install" "$folder_typed" "$company=click:OK"
  check "setup exit status" "$rc" 0
  has "agreement shown" "$out" 'window "License Agreement"'
  has "success message" "$out" "window \"$company\" \"Pixmoor was succesfully installed.\""

  local names=(Pixmoor.dll install.dat install.reg restore.reg uninstall.dat) name
  [ -e "$folder/Glimpser.exe" ] && names+=(Glimpser.exe)
  [ -e "$folder/pixmoorc.cpl" ] && names+=(pixmoorc.cpl)
  for name in "${names[@]}"; do check "installed $name" "$(present "$installed/$name")" yes; done
  check "no installer in the folder" "$(present "$installed/Nestlow.dll")/$(present "$installed/NestlowUninstall.exe")" no/no
  check "the installer's copy in the Windows folder" "$(cmp -s "$folder/Nestlow.dll" "$drive_c/windows/Nestlow.dll" && echo same)" same

  check "extractor class served by the installed DLL" \
    "$(reg_default "HKCR\\CLSID\\$CLSID_NefExtractor\\InprocServer32")" "$installed_win\\Pixmoor.dll"
  if [ -e "$folder/pixmoorc.cpl" ]; then
    has "control panel lists the applet" \
      "$(wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Control Panel\Cpls' | tr -d '\r')" "$installed_win\\pixmoorc.cpl"
  fi

  snapshot "$uninstall_key"
  check "installed-programs entry: name" "$(snap_value DisplayName)" Pixmoor
  check "installed-programs entry: publisher" "$(snap_value Publisher)" "$company"
  check "installed-programs entry: version" "$(snap_value DisplayVersion)" "$(sed -n 's/^"DisplayVersion"="\(.*\)"/\1/p' "$folder/install.reg")"
  check "installed-programs entry: command" "$(snap_value UninstallString)" \
    "\"C:\\windows\\NestlowUninstall.exe\" \"$installed_win\""
  check "the removal program's copy in the Windows folder" \
    "$(cmp -s "$folder/NestlowUninstall.exe" "$drive_c/windows/NestlowUninstall.exe" && echo same)" same
  has "installed-programs entry: icon" "$(snap_value DisplayIcon)" "$installed_win\\"
  check "every <INSTALL_DIR> filled in" "$(reg_data 'HKLM\Software\PixmoorTest\Seeded' Added)" "$installed_win"
  has "installed copy has the folder" "$(cat "$installed/install.reg")" "NestlowUninstall.exe\\\" \\\"C:\\\\Apps\\\\Test\\\\$company\\\\Pixmoor\\\""
  check "per-user value of the user kept" "$(reg_data 'HKCU\Software\PixmoorTest' UserOwn)" "the user's"

  local backup
  backup=$(tr -d '\r' <"$installed/restore.reg")
  for line in '[HKEY_LOCAL_MACHINE\Software\PixmoorTest\Seeded]' '@="old default"' '"Binary"=hex:aa,bb,cc,dd,ee,ff,00,11' \
              '"Expand"=hex(2):25,54,45,4d,50,25,5c,6f,6c,64,00' '"Multi"=hex(7):6f,6e,65,00,74,77,6f,00,00' \
              '"Qword"=hex(b):01,02,03,04,05,06,07,08' '"Added"=-' '[-HKEY_LOCAL_MACHINE\Software\PixmoorTest\Seeded\Created]' \
              '[-HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pixmoor]'; do
    has "restore.reg holds $line" "$backup" "$line"
  done

  local expected="$installed_win\\uninstall.dat"$'\n'"$installed_win\\install.dat"$'\n' entry
  # The list: itself, the installation data, the installed entries in
  # setup.exe's order, the backup with the registry file, itself again.
  for name in Glimpser.exe Pixmoor.dll x86/Pixmoor.dll pixmoorc.cpl install.reg; do
    [ -e "$folder/$name" ] && expected+="$installed_win\\${name//\//\\}"$'\n'
  done
  expected+="$installed_win\\restore.reg"$'\n'"$installed_win\\uninstall.dat"
  check "uninstall.dat in order" "$(tr -d '\r' <"$installed/uninstall.dat" | grep -v -e '^link=' -e '^folder=')" "$expected"
  [ -e "$folder/Glimpser.exe" ] && check "uninstall.dat lists the two links it made" \
    "$(tr -d '\r' <"$installed/uninstall.dat" | grep -c '^link=.*\\Glimpser.lnk$')" 2

  if [ -e "$folder/Glimpser.exe" ]; then
    for entry in "$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Pixmoor/Glimpser.lnk" \
                 "$drive_c/users/Public/Desktop/Glimpser.lnk"; do
      [ -e "$entry" ] || entry=$(find "$drive_c/users" -path '*Desktop/Glimpser.lnk' | head -1)
      has "shortcut $(basename "$(dirname "$entry")")" "$(wine "$driver" link "$(winpath "$entry")" | tr -d '\r')" \
        "target $installed_win\\Glimpser.exe"
    done
  fi

  echo "-- thumbnails and tips in a fresh process, through the installed DLL"
  mkdir -p "$work/samples"
  local samples
  mapfile -t samples < <(wine "$driver" samples "$(winpath "$work/samples")" | tr -d '\r')
  local shown
  shown=$(wine "$demo" "$(winpath "$work/samples")" "${samples[@]}" | tr -d '\r')
  indent '   | ' <<<"$shown"
  check "both samples give two thumbnails" "$(grep -c 'thumbnail [0-9]*: .*\.bmp' <<<"$shown")" 4
  check "both samples give a tip" "$(grep -c '^   tip:$' <<<"$shown")" 2
  has "tip text" "$shown" "Pixmoor sample"

  [ -e "$folder/x86/Pixmoor.dll" ] && installed_for_32_bit_programs "${samples[@]}"

  uninstall_via_entry "$company=click:OK"
  check "uninstall exit status" "$rc" 0
  has "removal message" "$out" "window \"$company\" \"Pixmoor has been removed.\""
  check "installation folder gone" "$(present "$installed")" no
  if [ -e "$folder/x86/Pixmoor.dll" ]; then
    check "32-bit extractor class gone" "$(key_exists "HKLM\\Software\\Classes\\Wow6432Node\\CLSID\\$CLSID_NefExtractor")" no
  fi
  check "installer copy in the Windows folder stays" "$(present "$drive_c/windows/Nestlow.dll")" yes
  check "installed-programs entry gone" "$(key_exists "$uninstall_key")" no
  check "extractor class gone" "$(key_exists "HKCR\\CLSID\\$CLSID_NefExtractor")" no
  check "key the installation created gone" "$(key_exists 'HKLM\Software\PixmoorTest\Seeded\Created')" no
  check "overwritten values back byte for byte, the rest of the key kept" \
    "$(export_key 'HKLM\Software\PixmoorTest\Seeded' "$work/seeded-after.reg")" "$(cat "$work/seeded-before.txt")"
  check "per-user values survive" "$(reg_data 'HKCU\Software\PixmoorTest' UserOwn)/$(reg_data 'HKCU\Software\PixmoorTest' Added)" \
    "the user's/the installer's"
  check "authorisation key stays" "$(key_exists "HKLM\\Software\\$company")" yes
  registry_outside_product >"$work/after.txt"
  same_files "registry outside the product's keys as before" "$work/before.txt" "$work/after.txt"
}

# The 32-bit DLL in x86\: registered in the 32-bit view by SysWOW64's
# regsvr32, and a 32-bit client ($PIXMOOR_DEMO32) gets what the 64-bit one
# got from the 64-bit DLL.
installed_for_32_bit_programs() {  # installed_for_32_bit_programs SAMPLES...
  check "installed x86\\Pixmoor.dll" "$(present "$installed/x86/Pixmoor.dll")" yes
  check "32-bit extractor class served by the installed 32-bit DLL" \
    "$(reg_default "HKLM\\Software\\Classes\\Wow6432Node\\CLSID\\$CLSID_NefExtractor\\InprocServer32")" "$installed_win\\x86\\Pixmoor.dll"
  check "64-bit extractor class still the 64-bit DLL's" \
    "$(reg_default "HKCR\\CLSID\\$CLSID_NefExtractor\\InprocServer32")" "$installed_win\\Pixmoor.dll"
  if [ ! -f "${PIXMOOR_DEMO32:-}" ]; then
    echo "FAIL: PIXMOOR_DEMO32 names no 32-bit client"; failures=$((failures + 1)); return
  fi
  mkdir -p "$work/samples32"
  local shown32
  shown32=$(wine "$PIXMOOR_DEMO32" "$(winpath "$work/samples32")" "$@" | tr -d '\r')
  indent '   32| ' <<<"$shown32"
  check "a 32-bit client gets the same thumbnails, tips and properties" \
    "$(sed 's/^   thumbnail \([0-9]*\): [^ ]* /   thumbnail \1: /' <<<"$shown32")" \
    "$(sed 's/^   thumbnail \([0-9]*\): [^ ]* /   thumbnail \1: /' <<<"$shown")"
  local bmp
  for bmp in "$work"/samples/*.bmp; do
    cmp -s "$bmp" "$work/samples32/${bmp##*/}" || { echo "FAIL: ${bmp##*/} differs for the 32-bit client"; failures=$((failures + 1)); }
  done
}

scenario_refusals() {
  local folder
  folder=$(setup_copy main)
  local runs=(
    "Don't Agree|License Agreement=click:Don't Agree|1"
    "Escape at the agreement|License Agreement=escape|1"
    "close box of the agreement|License Agreement=close|1"
    "folder dialog cancelled after browsing|$agree_and_install|Installation Folder=open:browse:click:Cancel;click:Cancel|0"
  )
  local run what expected
  for run in "${runs[@]}"; do
    IFS='|' read -r -a parts <<<"$run"
    what=${parts[0]}
    expected=${parts[-1]}
    echo "-- $what"
    run_setup "$folder" "${parts[@]:1:${#parts[@]}-2}"
    check "$what: exit status" "$rc" "$expected"
    check "$what: one window per step, no message" "$(grep -c '^window "[LI]' <<<"$out")" "$((${#parts[@]} - 2))"
    check "$what: nothing installed" "$(present "$drive_c/Program Files/$company/Pixmoor")" no
    check "$what: no installed-programs entry" "$(key_exists "$uninstall_key")" no
  done

  has "the folder browser shows its title" "$out" 'Locate the Installation Directory'

  echo "-- greeting cancelled"
  printf 'Welcome to Pixmoor.\r\n' >"$folder/greet.txt"
  run_setup "$folder" "$company=click:Cancel"
  check "greeting cancelled: exit status" "$rc" 1
  has "greeting shown" "$out" "window \"$company\" \"Welcome to Pixmoor."
  check "greeting cancelled: nothing installed" "$(present "$drive_c/Program Files/$company/Pixmoor")" no
}

wait_held() {  # until the holder says it holds its file (a busy machine starts it slowly)
  for _ in $(seq 600); do grep -q held "$work/hold.out" 2>/dev/null && return 0; sleep 0.1; done
  echo "FAIL: the holder never held its file"; failures=$((failures + 1))
}

scenario_in_use() {
  local folder
  folder=$(setup_copy main)
  run_setup "$folder" "$agree_and_install" "$folder_typed" "$company=click:OK"
  check "first installation" "$rc" 0

  echo "-- install again while install.dat (no version block) is held open"
  wine "$driver" hold "$(winpath "$installed/install.dat")" "$(winpath "$work/release")" >"$work/hold.out" &
  local holder=$!
  wait_held
  run_setup "$folder" "$agree_and_install" "$folder_typed" 'Pixmoor=click:No'
  check "exit status" "$rc" 0
  has "restart question" "$out" 'window "Pixmoor" "A system restart is required to complete the installation.\nDo you want to restart the system now?"'
  local pending
  pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations | tr -d '\r')
  has "replacement scheduled" "$pending" "install.da_"
  has "replacement names the destination" "$pending" "install.dat"
  check "temporary twin written" "$(present "$installed/install.da_")" yes

  echo "-- install again while Pixmoor.dll of the same version is loaded, as a shell keeps it"
  touch "$work/release"
  wait "$holder"
  rm -f "$work/release" "$work/hold.out"
  wine "$driver" load "$(winpath "$installed/Pixmoor.dll")" "$(winpath "$work/release")" >"$work/hold.out" &
  holder=$!
  wait_held
  run_setup "$folder" "$agree_and_install" "$folder_typed" 'Pixmoor=click:No'
  check "same version in use: exit status" "$rc" 0
  has "same version in use: restart question" "$out" 'window "Pixmoor" "A system restart is required'
  pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations | tr -d '\r')
  has "same version in use: replacement scheduled" "$pending" "Pixmoor.dl_"
  check "uninstall list still complete" "$(tail -1 "$installed/uninstall.dat" | tr -d '\r')" "$installed_win\\uninstall.dat"

  echo "-- uninstall while Pixmoor.dll is held open"
  touch "$work/release"
  wait "$holder"
  rm -f "$work/release" "$work/hold.out"
  wine "$driver" hold "$(winpath "$installed/Pixmoor.dll")" "$(winpath "$work/release")" >"$work/hold.out" &
  holder=$!
  wait_held
  uninstall_via_entry "$company=click:OK"
  has "removal asks for a restart" "$out" '"A reboot of your compter is needed to complete the removal of Pixmoor."'
  pending=$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations | tr -d '\r')
  has "deletion scheduled" "$pending" "Pixmoor.dll"
  check "the rest is gone" "$(present "$installed/install.reg")" no
  touch "$work/release"
  wait "$holder"
}

# The quiet switches: no window watcher answers anything here, each run is
# bounded, and only the exit code and setup.log tell what happened.
quiet_run() {  # quiet_run COMMAND LINE...: sets $out and $code
  out=$(wine "$driver" run 120 -- "$@" 2>/dev/null | tr -d '\r')
  code=$(sed -n 's/^exit //p' <<<"$out")
  indent '   | ' <<<"$out"
}
shared_trees() {  # the keys Pixmoor.dll's registration shares with other programs, exported
  local key
  for key in 'HKCR\.nef\OpenWithProgids' 'HKCR\Applications\Glimpser.exe' "HKCR\\$PIXMOOR_FILE_TYPE" 'HKCR\SystemFileAssociations\.nef' \
             'HKLM\Software\RegisteredApplications' 'HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\KindMap' \
             "$uninstall_key" "HKLM\\Software\\$company\\Pixmoor"; do
    echo "== $key"
    export_key "$key" "$work/tree.reg"
  done
}
entry_size() {  # the installed files' size in KB, rounded up, as a registry file DWORD
  local bytes=0 name
  for name in Glimpser.exe Pixmoor.dll x86/Pixmoor.dll pixmoorc.cpl install.dat install.reg NestlowUninstall.exe Nestlow.dll; do
    [ -e "$1/$name" ] && bytes=$((bytes + $(stat -c %s "$1/$name")))
  done
  printf 'dword:%08x' $(((bytes + 1023) / 1024))
}

scenario_quiet() {
  local folder log default_win="C:\\Program Files\\$company\\Pixmoor" default=$drive_c/Program\ Files/$company/Pixmoor
  folder=$(setup_copy main)
  log="$drive_c/users/$(id -un)/Temp/setup.log"
  shared_trees >"$work/shared-before.txt"
  registry_outside_product >"$work/before.txt"

  echo "-- the manifests of the programs and the applet, from their resources"
  local manifest
  manifest=$(wine "$driver" resources "$(winpath "$folder/Glimpser.exe")" 1 2>/dev/null | tr -d '\r')
  local id
  for id in 35138b9a-5d96-4fbd-8e2d-a2440225f93a 4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38 \
            1f676c76-80e1-4239-95bb-83d0f6d0da78 8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a; do
    has "Glimpser.exe: supportedOS $id" "$manifest" "<supportedOS Id=\"{$id}\"/>"
  done
  has "Glimpser.exe: per-monitor DPI" "$manifest" '>PerMonitorV2, PerMonitor</dpiAwareness>'
  has "Glimpser.exe: common controls 6" "$manifest" 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'
  manifest=$(wine "$driver" resources "$(winpath "$folder/pixmoorc.cpl")" 123 2>/dev/null | tr -d '\r')
  has "pixmoorc.cpl: resource 123 with common controls 6" "$manifest" 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"'

  echo "-- setup.exe /quiet"
  quiet_run "$(winpath "$folder/setup.exe")" /quiet
  check "quiet install: exit code" "$code" 0
  check "quiet install: installed" "$(present "$default/Pixmoor.dll")/$(present "$default/uninstall.dat")" yes/yes
  has "setup.log: the agreement" "$(tr -d '\r' <"$log")" "  The license agreement is accepted."
  has "setup.log: the exit code" "$(tr -d '\r' <"$log")" "  Exit code 0: done."

  snapshot "$uninstall_key"
  local line
  for line in '"DisplayName"="Pixmoor"' "\"Publisher\"=\"$company\"" '"NoModify"=dword:00000001' '"NoRepair"=dword:00000001' \
              "$(grep '^"DisplayVersion"=' "$folder/install.reg")" "$(grep '^"VersionMajor"=' "$folder/install.reg")" \
              "$(grep '^"VersionMinor"=' "$folder/install.reg")" "\"EstimatedSize\"=$(entry_size "$folder")"; do
    has "entry: $line" "$(cat "$work/snapshot.txt")" "$line"
  done
  check "entry: version numbers from the version" "$(grep -c '^"Version\(Major\|Minor\)"=dword:' "$work/snapshot.txt")" 2
  check "entry: DisplayIcon" "$(snap_value DisplayIcon)" "$default_win\\Glimpser.exe,0"
  check "entry: InstallLocation" "$(snap_value InstallLocation)" "$default_win"
  check "entry: UninstallString" "$(snap_value UninstallString)" "\"C:\\windows\\NestlowUninstall.exe\" \"$default_win\""
  local quiet_command
  quiet_command=$(snap_value QuietUninstallString)
  check "entry: QuietUninstallString" "$quiet_command" "\"C:\\windows\\NestlowUninstall.exe\" /quiet \"$default_win\""

  local command="\"$default_win\\Glimpser.exe\" \"%1\""
  check "Open with: the file type listed" "$(export_key 'HKCR\.nef\OpenWithProgids' "$work/k.reg" | grep -c "^\"$PIXMOOR_FILE_TYPE\"=hex(0):\$")" 1
  check "Open with: the program's name" "$(reg_data 'HKCR\Applications\Glimpser.exe' FriendlyAppName)" Glimpser
  check "Open with: the types it opens" "$(export_key 'HKCR\Applications\Glimpser.exe\SupportedTypes' "$work/k.reg" | grep -c '^".nef"=""$')" 1
  check "Open with: its command" "$(reg_default 'HKCR\Applications\Glimpser.exe\shell\open\command')" "$command"
  check "Open with: the file type's command" "$(reg_default "HKCR\\$PIXMOOR_FILE_TYPE\\shell\\open\\command")" "$command"
  check "Default apps: registered" "$(reg_data 'HKLM\Software\RegisteredApplications' Pixmoor)" "SOFTWARE\\$company\\Pixmoor\\Capabilities"
  check "Default apps: name" "$(reg_data "HKLM\\Software\\$company\\Pixmoor\\Capabilities" ApplicationName)" Glimpser
  has "Default apps: description" "$(reg_data "HKLM\\Software\\$company\\Pixmoor\\Capabilities" ApplicationDescription)" "Nikon NEF"
  check "Default apps: the association" "$(reg_data "HKLM\\Software\\$company\\Pixmoor\\Capabilities\\FileAssociations" .nef)" "$PIXMOOR_FILE_TYPE"
  check "KindMap: a picture" "$(reg_data 'HKLM\Software\Microsoft\Windows\CurrentVersion\Explorer\KindMap' .nef)" picture
  # (Wine's file names ignore case: these must not be the names registry_outside_product writes.)
  export_key HKCU "$work/user-hive.reg" >"$work/user-hive.txt"
  export_key HKLM "$work/machine-hive.reg" >"$work/machine-hive.txt"
  check "both hives read" "$(grep -c '^\[HKEY_' "$work/user-hive.txt" | sed 's/^0$/none/; s/^[0-9]*$/some/')/$(grep -c '^\[HKEY_' "$work/machine-hive.txt" | sed 's/^0$/none/; s/^[0-9]*$/some/')" some/some
  # (Wine keeps choices of its own for web addresses; none for .nef may exist.)
  check "nothing chooses the user's default" "$(cat "$work/user-hive.txt" "$work/machine-hive.txt" | grep -ci '\.nef\\userchoice\|fileexts\\\.nef')" 0

  echo "-- the entry's quiet command"
  # shellcheck disable=SC2086  # the command line as the shell would split it
  quiet_run $quiet_command
  check "quiet removal: exit code" "$code" 0
  check "quiet removal: folder gone" "$(present "$default")" no
  has "setup.log: the removal" "$(tr -d '\r' <"$log")" "  Pixmoor has been removed."
  shared_trees >"$work/shared-after.txt"
  same_files "shared keys as before" "$work/shared-before.txt" "$work/shared-after.txt"
  # .nef and its shellex key stay, empty, as the DLL's unregistration leaves them.
  check ".nef holds nothing" "$(export_key 'HKCR\.nef' "$work/nef.reg" | grep -v '^\[HKEY_CLASSES_ROOT\\.nef\(\\shellex\)\?\]$' | grep -c .)" 1
  registry_outside_product >"$work/after.txt"
  same_files "registry outside the product's keys as before" "$work/before.txt" "$work/after.txt"

  echo "-- setup.exe /quiet /dir, then again while Pixmoor.dll is loaded"
  quiet_run "$(winpath "$folder/setup.exe")" /quiet /dir '"C:\Apps\Test"'
  check "quiet install into a folder: exit code" "$code" 0
  check "quiet install into a folder: installed" "$(present "$installed/Pixmoor.dll")" yes
  rm -f "$work/release" "$work/hold.out"
  wine "$driver" load "$(winpath "$installed/Pixmoor.dll")" "$(winpath "$work/release")" >"$work/hold.out" &
  local holder=$!
  wait_held
  quiet_run "$(winpath "$folder/setup.exe")" /quiet /dir '"C:\Apps\Test"'
  check "quiet reinstall, DLL loaded: exit code" "$code" 3010
  has "setup.log: the restart" "$(tr -d '\r' <"$log")" "  Exit code 3010: done; a restart of the system finishes it."
  has "replacement scheduled" "$(wine reg query 'HKLM\System\CurrentControlSet\Control\Session Manager' /v PendingFileRenameOperations | tr -d '\r')" "Pixmoor.dl_"
  touch "$work/release"
  wait "$holder"

  echo "-- setup.exe /? shows the switches, and a window answers it"
  drive "Pixmoor Setup=click:OK" -- "$(winpath "$folder/setup.exe")" /?
  check "/?: exit status" "$rc" 0
  has "/?: the switches" "$out" 'installs with no window, accepting the agreement'

  echo "-- a switch setup does not know"
  quiet_run "$(winpath "$folder/setup.exe")" /quiet /silent
  check "unknown switch: exit code" "$code" 87
  has "setup.log: the switch" "$(tr -d '\r' <"$log")" "'/silent' is not a switch of the setup program."
}

scenario_bad_input() {
  local folder
  run_case() {  # run_case WHAT EXPECTED_STATUS MESSAGE RULES...
    local what=$1 status=$2 message=$3
    shift 3
    echo "-- $what"
    run_setup "$folder" "$@"
    check "$what: exit status" "$rc" "$status"
    has "$what: message" "$out" "$message"
  }
  folder=$(setup_copy no-data)
  rm "$folder/install.dat"
  run_case "install.dat missing" 1 '"Couldn'"'"'t read the installation data"' ' - Nestlow Install=click:OK'

  folder=$(setup_copy one-line)
  printf '%s\n' "$company" >"$folder/install.dat"
  run_case "install.dat of one line" 1 '"Couldn'"'"'t read the installation data"' ' - Nestlow Install=click:OK'

  folder=$(setup_copy no-license)
  rm "$folder/license.txt"
  run_case "license.txt missing" 1 '"The license file is missing, the software can not be installed."' \
    "$company - Pixmoor Install=click:OK"
  check "license.txt missing: nothing installed" "$(present "$drive_c/Program Files/$company/Pixmoor")" no

  folder=$(setup_copy too-long)
  local long
  long="C:\\$(printf 'a%.0s' $(seq 230))"
  run_case "folder too long" 1 "is too long" "$agree_and_install" "Installation Folder=type:$long;click:OK" \
    "$company - Pixmoor Install=click:OK"
  check "folder too long: nothing created" "$(present "$drive_c/$(printf 'a%.0s' $(seq 230))")" no

  folder=$(setup_copy bad-lines)
  printf '%s\n' '' '[HKEY_NOWHERE\Software\PixmoorTest]' '"lost"="1"' 'not a line at all' \
    '[HKEY_LOCAL_MACHINE\Software\PixmoorTest\Bad]' '"hex"=hex:zz' '"fine"=dword:0000000c' '"unterminated' >>"$folder/install.reg"
  run_case "registry file with bad lines" 0 '"Pixmoor was succesfully installed."' "$agree_and_install" "$folder_typed" \
    "$company=click:OK"
  check "bad lines: the good value after them" "$(reg_data 'HKLM\Software\PixmoorTest\Bad' fine)" 0xc
  check "bad lines: nothing from them" "$(reg_data 'HKLM\Software\PixmoorTest\Bad' hex)" ""
  uninstall_via_entry "$company=click:OK"
  check "bad lines: removed again" "$(key_exists 'HKLM\Software\PixmoorTest\Bad')/$(present "$installed")" no/no

  folder=$(setup_copy no-reg)
  rm "$folder/install.reg"
  run_case "install.reg missing" 1 "\"Can't open '$(winpath "$folder")\\install.reg'\"" "$agree_and_install" "$folder_typed" \
    "$company - Pixmoor Install=click:OK"
  check "install.reg missing: files installed all the same" "$(present "$installed/Pixmoor.dll")" yes
  check "install.reg missing: no success message" "$(grep -c 'succesfully' <<<"$out")" 0
  echo "-- removal of that installation from its folder"
  drive "$company=click:OK" -- rundll32.exe Nestlow.dll,Uninstall "$installed_win"
  check "removed" "$(present "$installed")" no

  folder=$(setup_copy no-nestlow)
  rm "$folder/Nestlow.dll"
  run_case "Nestlow.dll missing" 2 '"Nestlow.dll is missing from the setup folder or damaged."' 'Pixmoor Setup=click:OK'
}

scenario_entries() {
  local folder
  folder=$(setup_copy main)
  echo "-- the library as it ships"
  local shipped
  shipped=$(wine "$driver" resources "$(winpath "$folder/Nestlow.dll")" | tr -d '\r')
  indent '   | ' <<<"$shipped"
  for line in 'version 1.0.1.6' "CompanyName $company" 'FileDescription Small install/uninstall' 'InternalName Nestlow' \
              'OriginalFilename Nestlow.dll' 'ProductName Nestlow' '<description>Software Installer</description>' \
              'name="Nestlow"' 'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' 'processorArchitecture="amd64"'; do
    has "Nestlow.dll: $line" "$shipped" "$line"
  done

  local program manifest
  for program in setup.exe NestlowUninstall.exe; do
    manifest=$(wine "$driver" resources "$(winpath "$folder/$program")" 1 | tr -d '\r')
    for line in 'level="requireAdministrator"' '<supportedOS Id="{35138b9a-5d96-4fbd-8e2d-a2440225f93a}"/>' \
                '<supportedOS Id="{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}"/>' \
                'name="Microsoft.Windows.Common-Controls" version="6.0.0.0"' '>true</dpiAware>'; do
      has "$program's manifest: $line" "$manifest" "$line"
    done
  done

  echo "-- EntryPoint through rundll32, from the setup folder"
  cd "$folder" || exit 1
  drive "$company - Pixmoor Install=click:OK" -- rundll32.exe Nestlow.dll,EntryPoint abc
  cd "$work" || exit 1
  has "EntryPoint box" "$out" "window \"$company - Pixmoor Install\" \"EntryPoint called\\nabc\""

  echo "-- a setup program whose first file is a program: shortcuts; the offered folder, with a blank"
  cp "$driver" "$folder/Glimpser.exe"
  cd "$folder" || exit 1
  drive "$agree_and_install" 'Installation Folder=click:OK' "$company=click:OK" -- \
    "$(winpath "$driver")" setup Glimpser.exe Pixmoor.dll install.dat install.reg NestlowUninstall.exe Nestlow.dll
  cd "$work" || exit 1
  check "installed into the offered folder" "$(present "$drive_c/Program Files/$company/Pixmoor/Glimpser.exe")" yes
  local menu desktop target="target C:\\Program Files\\$company\\Pixmoor\\Glimpser.exe"
  menu=$(find "$drive_c" -path '*Programs/Pixmoor/Glimpser.lnk' | head -1)
  desktop=$(find "$drive_c/users" -path '*Desktop/Glimpser.lnk' | head -1)
  check "menu and desktop shortcuts made" "$([ -n "$menu" ] && [ -n "$desktop" ] && echo yes)" yes
  if [ -n "$menu" ] && [ -n "$desktop" ]; then
    has "menu shortcut resolves" "$(wine "$driver" link "$(winpath "$menu")" | tr -d '\r')" "$target"
    has "desktop shortcut resolves" "$(wine "$driver" link "$(winpath "$desktop")" | tr -d '\r')" "$target"
    has "shortcut's folder and description" "$(wine "$driver" link "$(winpath "$menu")" | tr -d '\r')" \
      "folder C:\\Program Files\\$company\\Pixmoor\\"$'\n'"description Pixmoor"
    touch "$(dirname "$menu")/mine.lnk"
  fi

  echo "-- Modify through rundll32 with the quoted folder"
  drive "$company=click:OK" -- rundll32.exe Nestlow.dll,Modify "\"C:\\Program Files\\$company\\Pixmoor\""
  has "Modify box" "$out" "window \"$company\" \"There are not changes available for Pixmoor.\""

  uninstall_via_entry "$company=click:OK"
  has "removed from a folder with a blank" "$out" '"Pixmoor has been removed."'
  check "folder gone" "$(present "$drive_c/Program Files/$company/Pixmoor")" no
  if [ -n "$menu" ]; then
    check "its shortcuts gone" "$(present "$menu")/$(present "$desktop")" no/no
    check "the user's own link in the menu folder stays" "$(present "$(dirname "$menu")/mine.lnk")" yes
  fi
}

# Another program that handles .nef before Pixmoor comes: its handler keys
# and values, as a raw codec or a photo program leaves them.
other_handlers() {
  cat <<'REG'
REGEDIT4

[HKEY_CLASSES_ROOT\.nef]
@="OtherRaw.nef"
"Content Type"="image/x-nikon-nef"
"PerceivedType"="image"

[HKEY_CLASSES_ROOT\.nef\shellex\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}]
@="{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}"

[HKEY_CLASSES_ROOT\.nef\shellex\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}\Settings]
"Quality"=dword:00000003

[HKEY_CLASSES_ROOT\.nef\shellex\{E357FCCD-A995-4576-B01F-234630154E96}]
@="{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F1}"

[HKEY_CLASSES_ROOT\.nef\shellex\{00021500-0000-0000-C000-000000000046}]
@="{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F2}"

[HKEY_CLASSES_ROOT\SystemFileAssociations\.nef]
"FullDetails"="prop:System.Size;System.Photo.CameraModel"
"PreviewDetails"="prop:System.Size"
"Other"=hex(2):25,00

[HKEY_LOCAL_MACHINE\Software\Microsoft\Windows\CurrentVersion\PropertySystem\PropertyHandlers\.nef]
@="{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F3}"
REG
}
other_keys=('HKCR\.nef' 'HKCR\SystemFileAssociations\.nef'
            'HKLM\Software\Microsoft\Windows\CurrentVersion\PropertySystem\PropertyHandlers\.nef')
export_other_keys() {
  local key i=0
  for key in "${other_keys[@]}"; do export_key "$key" "$work/other-$((i++)).reg"; done
}

scenario_other_handlers() {
  local folder
  folder=$(setup_copy main)
  other_handlers >"$work/other.reg"
  wine regedit /s "$(winpath "$work/other.reg")"
  export_other_keys >"$work/other-before.txt"
  has "the other program's keys are in place" "$(cat "$work/other-before.txt")" '{0F1E2D3C-4B5A-6978-8796-A5B4C3D2E1F0}'

  run_setup "$folder" "$agree_and_install" "$folder_typed" "$company=click:OK"
  check "setup exit status" "$rc" 0
  check "Pixmoor is the thumbnail handler" \
    "$(reg_default 'HKCR\.nef\shellex\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}')" "$CLSID_NefExtractor"
  check "Pixmoor is the property handler" \
    "$(reg_default 'HKLM\Software\Microsoft\Windows\CurrentVersion\PropertySystem\PropertyHandlers\.nef')" "$CLSID_NefPropertyStore"

  uninstall_via_entry "$company=click:OK"
  check "uninstall exit status" "$rc" 0
  has "removal message" "$out" '"Pixmoor has been removed."'
  check "installation folder gone" "$(present "$installed")" no
  export_other_keys >"$work/other-after.txt"
  same_files "the other program's .nef keys and values byte for byte as before" \
    "$work/other-before.txt" "$work/other-after.txt"
}

# Lines that lead out of the folder, as an old or damaged list may hold them.
scenario_lists() {
  local folder
  folder=$(setup_copy main)
  run_setup "$folder" "$agree_and_install" "$folder_typed" "$company=click:OK"
  check "setup exit status" "$rc" 0
  local sibling="$drive_c/Apps/Test/$company/Sibling"
  mkdir -p "$drive_c/Mine" "$sibling"
  echo "the user's" >"$drive_c/Mine/letter.txt"
  echo "the user's" >"$sibling/data.txt"
  printf '%s\r\n' "$installed_win\\..\\..\\..\\..\\Mine\\letter.txt" "$installed_win\\..\\Sibling" "$installed_win\\." \
    "C:/Mine/letter.txt" >>"$installed/uninstall.dat"
  uninstall_via_entry "$company=click:OK"
  check "uninstall exit status" "$rc" 0
  has "removal message" "$out" '"Pixmoor has been removed.'
  has "the message names the lines left alone" "$out" "$installed_win\\..\\Sibling"
  check "the file outside is still there" "$(cat "$drive_c/Mine/letter.txt")" "the user's"
  check "the sibling folder is still there" "$(cat "$sibling/data.txt")" "the user's"
  check "installation folder gone" "$(present "$installed")" no
}

# A file of the user's where Pixmoor puts one of its own.
scenario_user_file() {
  local folder
  folder=$(setup_copy main)
  mkdir -p "$installed"
  echo "the user's" >"$installed/Pixmoor.dll"
  echo "-- No: nothing installed"
  run_setup "$folder" "$agree_and_install" "$folder_typed" 'Pixmoor=click:No'
  check "No: exit status" "$rc" 1
  has "No: the question" "$out" "a file 'Pixmoor.dll' that is not part of an earlier installation"
  check "No: the user's file as it was" "$(cat "$installed/Pixmoor.dll")" "the user's"
  check "No: no installed-programs entry" "$(key_exists "$uninstall_key")" no
  echo "-- Yes: kept beside"
  run_setup "$folder" "$agree_and_install" "$folder_typed" 'Pixmoor=click:Yes' "$company=click:OK"
  check "Yes: exit status" "$rc" 0
  check "Yes: the user's file kept beside" "$(cat "$installed/Pixmoor.dll.bak")" "the user's"
  check "Yes: Pixmoor's file installed" "$(cmp -s "$folder/Pixmoor.dll" "$installed/Pixmoor.dll" && echo same)" same
  uninstall_via_entry "$company=click:OK"
  check "uninstall exit status" "$rc" 0
  check "the user's file back in its place" "$(cat "$installed/Pixmoor.dll")" "the user's"
  check "no copy left beside" "$(present "$installed/Pixmoor.dll.bak")" no
  check "nothing else of Pixmoor left" "$(ls "$installed")" Pixmoor.dll
}

# A folder whose name no ANSI code page holds.
scenario_any_script() {
  local folder name='写真 Ελληνικά'
  folder=$(setup_copy main)
  mkdir -p "$drive_c/$name"
  run_setup "$folder" "$agree_and_install" "Installation Folder=type:C:\\$name;click:OK" "$company=click:OK"
  check "setup exit status" "$rc" 0
  local where="$drive_c/$name/$company/Pixmoor" where_win="C:\\$name\\$company\\Pixmoor"
  check "installed there" "$(present "$where/Pixmoor.dll")/$(present "$where/uninstall.dat")" yes/yes
  snapshot "$uninstall_key"
  check "installed-programs entry: the folder whole" "$(snap_value InstallLocation)" "$where_win"
  has "uninstall.dat names the folder whole" "$(tr -d '\r' <"$where/uninstall.dat")" "$where_win\\Pixmoor.dll"
  uninstall_via_entry "$company=click:OK"
  check "uninstall exit status" "$rc" 0
  has "removal message" "$out" '"Pixmoor has been removed."'
  check "folder gone" "$(present "$where")" no
  check "entry gone" "$(key_exists "$uninstall_key")" no
}

# Wine's own list of installed programs removes it as a user would.
scenario_wine_uninstaller() {
  local folder
  folder=$(setup_copy main)
  run_setup "$folder" "$agree_and_install" "$folder_typed" "$company=click:OK"
  check "setup exit status" "$rc" 0
  has "uninstaller --list shows it" "$(wine uninstaller --list 2>/dev/null | tr -d '\r')" "Pixmoor"
  echo "-- uninstaller --remove Pixmoor"
  drive "$company=click:OK" -- uninstaller.exe --remove Pixmoor
  has "removal message" "$out" '"Pixmoor has been removed."'
  check "installation folder gone" "$(present "$installed")" no
  check "entry gone" "$(key_exists "$uninstall_key")" no
}

# The product's files as the setup folder lists them, with EXTRA names
# before the two that go to the Windows folder.
product_files() {  # product_files FOLDER EXTRA...
  local folder=$1 name
  shift
  for name in Glimpser.exe Pixmoor.dll x86/Pixmoor.dll pixmoorc.cpl install.dat install.reg; do
    [ -e "$folder/$name" ] && echo "${name//\//\\}"
  done
  printf '%s\n' "$@" NestlowUninstall.exe Nestlow.dll
}
# setup_with FOLDER RULES... -- NAMES...: a setup program with its own file list.
setup_with() {
  local folder=$1 rules=()
  shift
  while [ "$1" != "--" ]; do rules+=("$1"); shift; done
  shift
  cd "$folder" || exit 1
  drive "${rules[@]}" -- "$(winpath "$driver")" setup "$@"
  cd "$work" || exit 1
}
with_presets() {  # a setup copy whose list holds the folder entry presets
  local folder
  folder=$(setup_copy "$1")
  mkdir -p "$folder/presets/sub"
  echo "ours a" >"$folder/presets/a.preset"
  echo "ours b" >"$folder/presets/sub/b.preset"
  echo "$folder"
}

# Links a user made inside the installed folder: removal never follows one,
# and never deletes what one leads to.
scenario_links() {
  local folder
  folder=$(with_presets links)
  # shellcheck disable=SC2046  # one name a word
  setup_with "$folder" "$agree_and_install" "$folder_typed" "$company=click:OK" -- $(product_files "$folder" presets)
  check "setup exit status" "$rc" 0
  check "folder entry installed" "$(present "$installed/presets/sub/b.preset")" yes
  has "the list names the folder it made" "$(tr -d '\r' <"$installed/uninstall.dat")" "folder=$installed_win\\presets"
  has "the list names each file of the entry" "$(tr -d '\r' <"$installed/uninstall.dat")" "$installed_win\\presets\\sub\\b.preset"

  mkdir -p "$drive_c/Mine" "$drive_c/Empty"
  echo "the user's" >"$drive_c/Mine/letter.txt"
  echo "the user's" >"$drive_c/Mine/a.preset"
  ln -s "$drive_c/Mine" "$installed/presets/photos"
  ln -s "$drive_c/Empty" "$installed/presets/empty"
  # A listed file the user turned into a link to a letter of theirs.
  rm "$installed/presets/sub/b.preset"
  ln -s "$drive_c/Mine/letter.txt" "$installed/presets/sub/b.preset"
  has "Wine shows the folder link as a reparse point" \
    "$(wine "$driver" attributes "$installed_win\\presets\\photos" | tr -d '\r')" "folder link"

  uninstall_via_entry "$company - Pixmoor Install=click:OK" "$company=click:OK"
  # Wine cannot delete a file link itself (it would delete the letter): it stays, and the removal says so.
  check "uninstall exit status" "$rc" 1
  has "the link that stays is named" "$out" "$installed_win\\presets\\sub\\b.preset"
  check "the linked folder's files intact" "$(cat "$drive_c/Mine/letter.txt")/$(cat "$drive_c/Mine/a.preset")" \
    "the user's/the user's"
  check "the empty linked folder still there" "$(present "$drive_c/Empty")" yes
  check "the user's links left alone" "$([ -L "$installed/presets/photos" ] && [ -L "$installed/presets/empty" ] && echo yes)" yes
  check "the product's files gone" "$(present "$installed/Pixmoor.dll")/$(present "$installed/presets/a.preset")" no/no
  check "installed-programs entry gone" "$(key_exists "$uninstall_key")" no
}

# A folder entry over a folder of the user's.
scenario_folder_entry() {
  local folder
  folder=$(with_presets entry)
  mkdir -p "$installed/presets"
  echo "the user's a" >"$installed/presets/a.preset"
  echo "the user's b" >"$installed/presets/b.preset"
  # shellcheck disable=SC2046
  setup_with "$folder" "$agree_and_install" "$folder_typed" 'Pixmoor=click:Yes' "$company=click:OK" -- \
    $(product_files "$folder" presets)
  check "setup exit status" "$rc" 0
  has "the user's file asked about" "$out" "a file 'presets\\a.preset' that is not part of an earlier installation"
  check "the user's file kept beside" "$(cat "$installed/presets/a.preset.bak")" "the user's a"
  check "ours in its place" "$(cat "$installed/presets/a.preset")" "ours a"
  uninstall_via_entry "$company=click:OK"
  check "uninstall exit status" "$rc" 0
  check "the user's files as they were" "$(cat "$installed/presets/a.preset")/$(cat "$installed/presets/b.preset")" \
    "the user's a/the user's b"
  check "nothing of ours left in the folder" "$(ls "$installed/presets" | tr '\n' ' ')" "a.preset b.preset "
  has "the folders that stay are named" "$out" "These folders stay"
}

# A second installation into another folder is refused; the first stays whole.
scenario_two_installations() {
  local folder
  folder=$(setup_copy main)
  run_setup "$folder" "$agree_and_install" "$folder_typed" "$company=click:OK"
  check "first installation" "$rc" 0
  echo "-- a second one into C:\\Apps\\Other"
  run_setup "$folder" "$agree_and_install" 'Installation Folder=type:C:\Apps\Other;click:OK' \
    "$company - Pixmoor Install=click:OK"
  check "second installation refused" "$rc" 1
  has "the message names the first" "$out" "Pixmoor is already installed in '$installed_win'"
  check "nothing in the other folder" "$(present "$drive_c/Apps/Other/$company")" no
  check "the first keeps its class registration" \
    "$(reg_default "HKCR\\CLSID\\$CLSID_NefExtractor\\InprocServer32")" "$installed_win\\Pixmoor.dll"
  uninstall_via_entry "$company=click:OK"
  check "the first removed" "$rc/$(present "$installed")" 0/no
  echo "-- once removed, anywhere"
  run_setup "$folder" "$agree_and_install" 'Installation Folder=type:C:\Apps\Other;click:OK' "$company=click:OK"
  check "installed into the other folder" "$rc" 0
  check "its class registration" "$(reg_default "HKCR\\CLSID\\$CLSID_NefExtractor\\InprocServer32")" \
    "C:\\Apps\\Other\\$company\\Pixmoor\\Pixmoor.dll"
  uninstall_via_entry "$company=click:OK"
  check "removed" "$rc/$(present "$drive_c/Apps/Other/$company/Pixmoor")/$(key_exists "$uninstall_key")" 0/no/no
}

# A newer installer in the Windows folder serves other products: it stays.
scenario_newer_installer() {
  local folder
  folder=$(setup_copy main)
  cp "$folder/Nestlow.dll" "$work/newer.dll"
  # The same library with file version 99 in its fixed version block.
  perl -0777 -pi -e 's/(\xBD\x04\xEF\xFE.{4}).{4}/$1\x00\x00\x63\x00/s' "$work/newer.dll"
  has "the newer copy says version 99" "$(wine "$driver" resources "$(winpath "$work/newer.dll")" | tr -d '\r')" \
    "version 99.0."
  cp "$work/newer.dll" "$drive_c/windows/Nestlow.dll"
  run_setup "$folder" "$agree_and_install" "$folder_typed" "$company=click:OK"
  check "setup exit status" "$rc" 0
  check "the newer Nestlow.dll kept" "$(cmp -s "$work/newer.dll" "$drive_c/windows/Nestlow.dll" && echo kept)" kept
  uninstall_via_entry "$company=click:OK"
  check "removed through the kept one" "$rc/$(present "$installed")" 0/no
}

# The installer's own names, as files of the user's in the chosen folder.
scenario_users_files() {
  local folder name
  folder=$(setup_copy main)
  mkdir -p "$installed"
  for name in install.reg restore.reg uninstall.dat; do echo "the user's $name" >"$installed/$name"; done
  run_setup "$folder" "$agree_and_install" "$folder_typed" 'Pixmoor=click:Yes' 'Pixmoor=click:Yes' \
    'Pixmoor=click:Yes' "$company=click:OK"
  check "setup exit status" "$rc" 0
  check "three questions" "$(grep -c 'that is not part of an earlier installation' <<<"$out")" 3
  for name in install.reg restore.reg uninstall.dat; do
    check "$name kept beside" "$(cat "$installed/$name.bak")" "the user's $name"
  done
  uninstall_via_entry "$company=click:OK"
  check "uninstall exit status" "$rc" 0
  for name in install.reg restore.reg uninstall.dat; do
    check "$name back" "$(cat "$installed/$name")" "the user's $name"
  done
  check "nothing else left" "$(ls "$installed" | tr '\n' ' ')" "install.reg restore.reg uninstall.dat "
  check "installed-programs entry gone" "$(key_exists "$uninstall_key")" no
}

# An installation killed at an error box, after it copied and registered.
scenario_killed() {
  local folder
  folder=$(setup_copy killed)
  # shellcheck disable=SC2046
  setup_with "$folder" "$agree_and_install" "$folder_typed" "$company - Pixmoor Install=kill" -- \
    $(product_files "$folder" missing.txt)
  has "killed at the error box" "$out" '"Error moving missing.txt"'
  check "the entry was made" "$(key_exists "$uninstall_key")" yes
  echo "-- removal with the setup folder's removal program"
  drive "$company=click:OK" -- "$(winpath "$folder/NestlowUninstall.exe")" "\"$installed_win\""
  check "uninstall exit status" "$rc" 0
  has "removal message" "$out" '"Pixmoor has been removed."'
  check "installation folder gone" "$(present "$installed")" no
  check "installed-programs entry gone" "$(key_exists "$uninstall_key")" no
  check "extractor class gone" "$(key_exists "HKCR\\CLSID\\$CLSID_NefExtractor")" no

  echo "-- killed again, then installed again"
  # shellcheck disable=SC2046
  setup_with "$folder" "$agree_and_install" "$folder_typed" "$company - Pixmoor Install=kill" -- \
    $(product_files "$folder" missing.txt)
  run_setup "$folder" "$agree_and_install" "$folder_typed" "$company=click:OK"
  check "setup exit status" "$rc" 0
  check "no question about its own leftovers" "$(grep -c 'not part of an earlier installation' <<<"$out")" 0
  uninstall_via_entry "$company=click:OK"
  check "removed" "$rc/$(present "$installed")/$(key_exists "$uninstall_key")" 0/no/no
}

case $scenario in
  install-remove) scenario_install_remove ;;
  other-handlers) scenario_other_handlers ;;
  lists) scenario_lists ;;
  user-file) scenario_user_file ;;
  any-script) scenario_any_script ;;
  wine-uninstaller) scenario_wine_uninstaller ;;
  refusals) scenario_refusals ;;
  in-use) scenario_in_use ;;
  bad-input) scenario_bad_input ;;
  entries) scenario_entries ;;
  links) scenario_links ;;
  folder-entry) scenario_folder_entry ;;
  two-installations) scenario_two_installations ;;
  newer-installer) scenario_newer_installer ;;
  users-files) scenario_users_files ;;
  killed) scenario_killed ;;
  quiet) scenario_quiet ;;
  *) echo "e2e: unknown scenario $scenario"; exit 2 ;;
esac

if [ "$failures" -ne 0 ]; then
  echo "e2e $scenario: $failures check(s) failed"
  exit 1
fi
echo "e2e $scenario: all checks passed"
