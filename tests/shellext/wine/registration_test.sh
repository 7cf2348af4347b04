#!/usr/bin/env bash
# shellcheck disable=SC2154  # the identifiers come from identity.sh (wine-env.sh)
# regsvr32 on Pixmoor.dll in a private Wine prefix: the exact keys and
# values it writes under HKEY_CLASSES_ROOT, the "Preview" verb (also under
# a file type that another program owns), and what unregistering leaves.
#
#   registration_test.sh DLL
set -uo pipefail

if [ $# -ne 1 ]; then
  echo "usage: registration_test.sh DLL" >&2
  exit 2
fi
# shellcheck source=tests/support/wine-env.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/wine-env.sh"
private_prefix || { echo "registration_test: no Wine prefix" >&2; exit 1; }

dll=$(winpath "$1")
dir=${dll%\\*}
# shellcheck source=tests/support/check.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../support/check.sh"

# A key (named from HKEY_CLASSES_ROOT, or in full) and everything below it as reg query
# prints it, without blank lines or indentation; "missing" when the key does
# not exist. reg names the key itself only when it has values, so its name
# is always put first here.
tree() {
  local key="HKEY_CLASSES_ROOT\\$1" out
  case $1 in HKEY_*) key=$1 ;; esac
  if out=$(wine reg query "$key" /s 2>/dev/null); then
    echo "$key"
    echo "$out" | tr -d '\r' | sed '/^$/d; s/^ *//' | { grep -vxF "$key" || true; }
  else
    echo missing
  fi
}

exists() { wine reg query "$1" >/dev/null 2>&1 && echo yes || echo no; }

# The expected text with the DLL's path and folder and the identifiers
# filled in.
expected() {
  local text
  text=$(cat)
  text=${text//@DLL@/$dll}
  text=${text//@CLSID_NefExtractor@/$CLSID_NefExtractor}
  text=${text//@CLSID_NefTip@/$CLSID_NefTip}
  text=${text//@CLSID_NefThumbnailProvider@/$CLSID_NefThumbnailProvider}
  text=${text//@CLSID_NefPropertyStore@/$CLSID_NefPropertyStore}
  text=${text//@CLSID_NefBitmapDecoder@/$CLSID_NefBitmapDecoder}
  text=${text//@GUID_ContainerFormatNef@/$GUID_ContainerFormatNef}
  text=${text//@GUID_VendorBrambleco@/$GUID_VendorBrambleco}
  text=${text//@LIBID_PIXMOORLib@/$LIBID_PIXMOORLib}
  text=${text//@FILE_TYPE@/$PIXMOOR_FILE_TYPE}
  text=${text//@FILE_TYPE_NAME@/$PIXMOOR_FILE_TYPE_NAME}
  echo "${text//@DIR@/$dir}"
}

regsvr() {  # regsvr DESCRIPTION ARGS...
  local what=$1
  shift
  wine regsvr32 /s "$@" "$dll"
  check "$what exits 0" "$?" 0
}

extractor_keys=$(expected <<'EOF2'
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefExtractor@
(Default)    REG_SZ    NEFExtractor Class
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefExtractor@\InprocServer32
(Default)    REG_SZ    @DLL@
ThreadingModel    REG_SZ    Apartment
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefExtractor@\ProgID
(Default)    REG_SZ    Pixmoor.NEFExtractor.1
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefExtractor@\Programmable
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefExtractor@\TypeLib
(Default)    REG_SZ    @LIBID_PIXMOORLib@
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefExtractor@\VersionIndependentProgID
(Default)    REG_SZ    Pixmoor.NEFExtractor
EOF2
)
tip_keys=$(expected <<'EOF2'
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefTip@
(Default)    REG_SZ    NEFTip Class
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefTip@\InprocServer32
(Default)    REG_SZ    @DLL@
ThreadingModel    REG_SZ    Apartment
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefTip@\Programmable
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefTip@\TypeLib
(Default)    REG_SZ    @LIBID_PIXMOORLib@
EOF2
)
progid_keys=$(expected <<'EOF2'
HKEY_CLASSES_ROOT\Pixmoor.NEFExtractor.1
(Default)    REG_SZ    NEFExtractor Class
HKEY_CLASSES_ROOT\Pixmoor.NEFExtractor.1\CLSID
(Default)    REG_SZ    @CLSID_NefExtractor@
HKEY_CLASSES_ROOT\Pixmoor.NEFExtractor
(Default)    REG_SZ    NEFExtractor Class
HKEY_CLASSES_ROOT\Pixmoor.NEFExtractor\CLSID
(Default)    REG_SZ    @CLSID_NefExtractor@
HKEY_CLASSES_ROOT\Pixmoor.NEFExtractor\CurVer
(Default)    REG_SZ    Pixmoor.NEFExtractor.1
EOF2
)
nef_keys=$(expected <<'EOF2'
HKEY_CLASSES_ROOT\.nef
(Default)    REG_SZ    @FILE_TYPE@
Content Type    REG_SZ    image/tiff
PerceivedType    REG_SZ    image
HKEY_CLASSES_ROOT\.nef\shellex
HKEY_CLASSES_ROOT\.nef\shellex\{00021500-0000-0000-C000-000000000046}
(Default)    REG_SZ    @CLSID_NefTip@
HKEY_CLASSES_ROOT\.nef\shellex\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}
(Default)    REG_SZ    @CLSID_NefExtractor@
HKEY_CLASSES_ROOT\.nef\shellex\{E357FCCD-A995-4576-B01F-234630154E96}
(Default)    REG_SZ    @CLSID_NefThumbnailProvider@
EOF2
)
provider_keys=$(expected <<'EOF2'
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefThumbnailProvider@
(Default)    REG_SZ    NEFThumbnailProvider Class
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefThumbnailProvider@\InprocServer32
(Default)    REG_SZ    @DLL@
ThreadingModel    REG_SZ    Apartment
EOF2
)
store_keys=$(expected <<'EOF2'
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefPropertyStore@
(Default)    REG_SZ    NEFPropertyStore Class
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefPropertyStore@\InprocServer32
(Default)    REG_SZ    @DLL@
ThreadingModel    REG_SZ    Both
EOF2
)
decoder_keys=$(expected <<'EOF2'
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefBitmapDecoder@
(Default)    REG_SZ    Pixmoor NEF Decoder
Author    REG_SZ    Brambleco
ContainerFormat    REG_SZ    @GUID_ContainerFormatNef@
FileExtensions    REG_SZ    .nef
FriendlyName    REG_SZ    Pixmoor NEF Decoder
MimeTypes    REG_SZ    image/x-nikon-nef
SupportAnimation    REG_DWORD    0x0
SupportChromakey    REG_DWORD    0x0
SupportLossless    REG_DWORD    0x0
SupportMultiframe    REG_DWORD    0x0
Vendor    REG_SZ    @GUID_VendorBrambleco@
Version    REG_SZ    2.0.0.6
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefBitmapDecoder@\Formats
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefBitmapDecoder@\Formats\{6FDDC324-4E03-4BFE-B185-3D77768DC90C}
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefBitmapDecoder@\InprocServer32
(Default)    REG_SZ    @DLL@
ThreadingModel    REG_SZ    Both
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefBitmapDecoder@\Patterns
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefBitmapDecoder@\Patterns\0
Length    REG_DWORD    0x4
Mask    REG_BINARY    FFFFFFFF
Pattern    REG_BINARY    49492A00
Position    REG_DWORD    0x0
HKEY_CLASSES_ROOT\CLSID\@CLSID_NefBitmapDecoder@\Patterns\1
Length    REG_DWORD    0x4
Mask    REG_BINARY    FFFFFFFF
Pattern    REG_BINARY    4D4D002A
Position    REG_DWORD    0x0
EOF2
)
decoders='CLSID\{7ED96837-96F0-4812-B211-F13C24117ED3}\Instance'
decoder_entry=$(expected <<'EOF2'
HKEY_CLASSES_ROOT\CLSID\{7ED96837-96F0-4812-B211-F13C24117ED3}\Instance\@CLSID_NefBitmapDecoder@
CLSID    REG_SZ    @CLSID_NefBitmapDecoder@
FriendlyName    REG_SZ    Pixmoor NEF Decoder
EOF2
)
handlers='HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\PropertySystem'
handler_keys=$(expected <<'EOF2'
HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\PropertySystem
HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\PropertySystem\PropertyHandlers
HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\PropertySystem\PropertyHandlers\.nef
(Default)    REG_SZ    @CLSID_NefPropertyStore@
EOF2
)
details_keys=$(expected <<'EOF2'
HKEY_CLASSES_ROOT\SystemFileAssociations
HKEY_CLASSES_ROOT\SystemFileAssociations\.nef
FullDetails    REG_SZ    prop:System.PropGroup.Image;System.Image.Dimensions;System.Image.HorizontalSize;System.Image.VerticalSize;System.PropGroup.Camera;System.Photo.CameraManufacturer;System.Photo.CameraModel;System.Photo.FNumber;System.Photo.ExposureTime;System.Photo.ISOSpeed;System.Photo.FocalLength;System.Photo.Flash;System.Photo.Orientation;System.PropGroup.Origin;System.Photo.DateTaken;System.Copyright;System.PropGroup.Description;System.Comment;System.PropGroup.FileSystem;System.ItemNameDisplay;System.ItemTypeText;System.ItemFolderPathDisplay;System.Size;System.DateCreated;System.DateModified;System.FileAttributes
PreviewDetails    REG_SZ    prop:System.Photo.DateTaken;System.Photo.CameraModel;System.Image.Dimensions;System.Photo.ExposureTime;System.Photo.FNumber;System.Photo.ISOSpeed;System.Photo.FocalLength;System.Photo.Flash;System.Size
HKEY_CLASSES_ROOT\SystemFileAssociations\.nef\shell
HKEY_CLASSES_ROOT\SystemFileAssociations\.nef\shell\Preview
(Default)    REG_SZ    Preview
HKEY_CLASSES_ROOT\SystemFileAssociations\.nef\shell\Preview\command
(Default)    REG_SZ    "@DIR@\Glimpser.exe" "%1"
EOF2
)
# The product's own file type, where nothing else owns .nef.
file_type_keys=$(expected <<'EOF2'
HKEY_CLASSES_ROOT\@FILE_TYPE@
(Default)    REG_SZ    @FILE_TYPE_NAME@
HKEY_CLASSES_ROOT\@FILE_TYPE@\DefaultIcon
(Default)    REG_SZ    @DIR@\Glimpser.exe,0
HKEY_CLASSES_ROOT\@FILE_TYPE@\shell
HKEY_CLASSES_ROOT\@FILE_TYPE@\shell\open
(Default)    REG_SZ    Open
HKEY_CLASSES_ROOT\@FILE_TYPE@\shell\open\command
(Default)    REG_SZ    "@DIR@\Glimpser.exe" "%1"
HKEY_CLASSES_ROOT\@FILE_TYPE@\shell\Preview
(Default)    REG_SZ    Preview
HKEY_CLASSES_ROOT\@FILE_TYPE@\shell\Preview\command
(Default)    REG_SZ    "@DIR@\Glimpser.exe" "%1"
EOF2
)
typelib="HKCR\\TypeLib\\$LIBID_PIXMOORLib"
thumbnail_handler='.nef\shellex\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}'
interface="HKCR\\Interface\\$IID_INefExtractor"

echo "== registering where .nef does not exist yet"
regsvr "regsvr32"
check "extractor class keys" "$(tree "CLSID\\$CLSID_NefExtractor")" "$extractor_keys"
check "info tip class keys" "$(tree "CLSID\\$CLSID_NefTip")" "$tip_keys"
check "program identifiers" "$(tree 'Pixmoor.NEFExtractor.1'; tree 'Pixmoor.NEFExtractor')" "$progid_keys"
check ".nef with handlers, naming the product's file type" "$(tree '.nef')" "$nef_keys"
check "the product's file type with its verbs" "$(tree "$PIXMOOR_FILE_TYPE")" "$file_type_keys"
check "thumbnail provider class keys" "$(tree "CLSID\\$CLSID_NefThumbnailProvider")" "$provider_keys"
check "property store class keys" "$(tree "CLSID\\$CLSID_NefPropertyStore")" "$store_keys"
check "property handler of .nef" "$(tree "$handlers")" "$handler_keys"
check "decoder class keys" "$(tree "CLSID\\$CLSID_NefBitmapDecoder")" "$decoder_keys"
check "decoder in the decoders' category" "$(tree "$decoders\\$CLSID_NefBitmapDecoder")" "$decoder_entry"
check "details lists and verb of .nef" "$(tree 'SystemFileAssociations')" "$details_keys"
check "type library" "$(wine reg query "$typelib\\1.0" /ve | tr -d '\r' | grep -o 'Pixmoor 1.0 Type Library')" \
  "Pixmoor 1.0 Type Library"
check "type library interface" "$(exists "$interface")" yes

echo "== registering again rebuilds the ForceRemove class keys"
wine reg add "HKCR\\CLSID\\$CLSID_NefExtractor\\Stale" /f >/dev/null
regsvr "second regsvr32"
check "extractor class keys after registering again" \
  "$(tree "CLSID\\$CLSID_NefExtractor")" "$extractor_keys"

echo "== unregistering"
regsvr "regsvr32 /u" /u
for key in "HKCR\\CLSID\\$CLSID_NefExtractor" "HKCR\\CLSID\\$CLSID_NefTip" \
           "HKCR\\CLSID\\$CLSID_NefThumbnailProvider" "HKCR\\CLSID\\$CLSID_NefPropertyStore" "$handlers" 'HKCR\SystemFileAssociations' \
           "HKCR\\CLSID\\$CLSID_NefBitmapDecoder" "HKCR\\$decoders\\$CLSID_NefBitmapDecoder" \
           'HKCR\Pixmoor.NEFExtractor.1' 'HKCR\Pixmoor.NEFExtractor' "$typelib" "$interface" \
           "HKCR\\$PIXMOOR_FILE_TYPE" 'HKLM\SOFTWARE\Brambleco'; do
  check "$key removed" "$(exists "$key")" no
done
check ".nef and its shellex key stay, emptied, without a default" "$(tree '.nef')" \
  "$(printf '%s\n' 'HKEY_CLASSES_ROOT\.nef' 'HKEY_CLASSES_ROOT\.nef\shellex')"
check "CLSID stays" "$(exists 'HKCR\CLSID')" yes
check "the system's decoders stay" "$(exists "HKCR\\$decoders\\{B54E85D9-FE23-499F-8B88-6ACEA713752B}")" yes

echo "== a shared key keeps what another program put there"
regsvr "regsvr32 before the other program's values"
wine reg add 'HKCR\SystemFileAssociations\.nef' /v ExtendedTileInfo /d 'prop:System.Size' /f >/dev/null
wine reg add "$handlers\\PropertyHandlers\\.jpg" /ve /d '{00000000-0000-0000-0000-000000000001}' /f >/dev/null
regsvr "regsvr32 /u with the other program's values" /u
check "the other program's value under SystemFileAssociations" "$(tree 'SystemFileAssociations')" \
  "$(printf '%s\n' 'HKEY_CLASSES_ROOT\SystemFileAssociations' 'HKEY_CLASSES_ROOT\SystemFileAssociations\.nef' \
      'ExtendedTileInfo    REG_SZ    prop:System.Size')"
check "the other property handler" "$(tree "$handlers")" \
  "$(printf '%s\n' "$handlers" "$handlers\\PropertyHandlers" "$handlers\\PropertyHandlers\\.jpg" \
      '(Default)    REG_SZ    {00000000-0000-0000-0000-000000000001}')"
wine reg delete 'HKCR\SystemFileAssociations' /f >/dev/null
wine reg delete "$handlers" /f >/dev/null

echo "== a key that gained a subkey of its own survives unregistering"
regsvr "regsvr32 before the foreign key"
wine reg add 'HKCR\Pixmoor.NEFExtractor\Foreign' /v owner /d other /f >/dev/null
regsvr "regsvr32 /u with the foreign key" /u
check "program identifier with the foreign subkey" "$(tree 'Pixmoor.NEFExtractor')" \
  "$(printf '%s\n' 'HKEY_CLASSES_ROOT\Pixmoor.NEFExtractor' '(Default)    REG_SZ    NEFExtractor Class' \
      'HKEY_CLASSES_ROOT\Pixmoor.NEFExtractor\Foreign' 'owner    REG_SZ    other')"
wine reg delete 'HKCR\Pixmoor.NEFExtractor' /f >/dev/null

echo "== .nef owned by another program's file type"
wine reg delete 'HKCR\.nef' /f >/dev/null
wine reg add 'HKCR\.nef' /ve /d NEF.Document /f >/dev/null
regsvr "regsvr32 with NEF.Document"
check "verb under NEF.Document" "$(tree 'NEF.Document')" "$(expected <<'EOF2'
HKEY_CLASSES_ROOT\NEF.Document
HKEY_CLASSES_ROOT\NEF.Document\shell
HKEY_CLASSES_ROOT\NEF.Document\shell\Preview
(Default)    REG_SZ    Preview
HKEY_CLASSES_ROOT\NEF.Document\shell\Preview\command
(Default)    REG_SZ    "@DIR@\Glimpser.exe" "%1"
EOF2
)"
check "no verb under .nef, no file type of the product's" "$(exists 'HKCR\.nef\shell')/$(exists "HKCR\\$PIXMOOR_FILE_TYPE")" no/no
regsvr "regsvr32 /u with NEF.Document" /u
check "NEF.Document, made by registration, is gone again" "$(tree 'NEF.Document')" missing
check ".nef keeps its default" "$(tree '.nef')" \
  "$(printf '%s\n' 'HKEY_CLASSES_ROOT\.nef' '(Default)    REG_SZ    NEF.Document' 'HKEY_CLASSES_ROOT\.nef\shellex')"

echo "== a default of .nef that is not a string names no file type"
wine reg delete 'HKCR\.nef' /f >/dev/null
wine reg add 'HKCR\.nef' /ve /t REG_EXPAND_SZ /d NEF.Document /f >/dev/null
regsvr "regsvr32 with an expandable default"
check "the product's file type is .nef's default" "$(wine reg query 'HKCR\.nef' /ve | tr -d '\r' | sed -n 's/^ *(Default) *//p')" \
  "REG_SZ    $PIXMOOR_FILE_TYPE"
regsvr "regsvr32 /u with an expandable default" /u
check "the expandable default is back" "$(wine reg query 'HKCR\.nef' /ve | tr -d '\r' | sed -n 's/^ *(Default) *//p')" \
  'REG_EXPAND_SZ    NEF.Document'

echo "== another program's handlers before Pixmoor: removal gives them back byte for byte"
other='{0C0FFEE0-0000-4000-8000-000000000001}'
records='HKEY_LOCAL_MACHINE\SOFTWARE\Brambleco'
for key in 'HKCR\.nef' 'HKCR\SystemFileAssociations' "$handlers" "$records" 'HKCR\OtherRaw.File'; do
  wine reg delete "$key" /f >/dev/null 2>&1
done
# Strings, an expandable string, a DWORD, binary data, a subkey, and a
# string with a Greek letter (outside any Western code page).
other_reg="$private_dir/other.reg"
printf '%s\r\n' 'Windows Registry Editor Version 5.00' '' \
  '[HKEY_CLASSES_ROOT\.nef]' '@="OtherRaw.File"' '"Content Type"="image/x-nikon-nef"' '"PerceivedType"=hex(2):25,00,78,00,25,00,00,00' \
  '"OtherValue"=dword:00000007' '' \
  '[HKEY_CLASSES_ROOT\.nef\shellex\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}]' "@=\"$other\"" '' \
  '[HKEY_CLASSES_ROOT\.nef\shellex\{BB2E617C-0920-11d1-9A0B-00C04FC2D6C1}\Deeper]' '"Flags"=hex:01,02,03' '' \
  '[HKEY_CLASSES_ROOT\.nef\shellex\{E357FCCD-A995-4576-B01F-234630154E96}]' '@=hex(1):7b,00,c6,03,7d,00,00,00' '' \
  '[HKEY_CLASSES_ROOT\SystemFileAssociations\.nef]' '"FullDetails"="prop:System.Size"' \
  '"ExtendedTileInfo"="prop:System.Size"' '' \
  "[$handlers\\PropertyHandlers\\.nef]" "@=\"$other\"" '' \
  '[HKEY_CLASSES_ROOT\OtherRaw.File]' '@="Raw picture"' '' \
  '[HKEY_CLASSES_ROOT\OtherRaw.File\shell\open\command]' '@="C:\\Other\\raw.exe \"%1\""' '' >"$other_reg"
wine regedit /s "$(winpath "$other_reg")"
snapshot() {  # snapshot FILE: the shared keys as regedit exports them
  local key n=0
  : >"$1"
  for key in 'HKEY_CLASSES_ROOT\.nef' 'HKEY_CLASSES_ROOT\SystemFileAssociations' "$handlers" \
             'HKEY_CLASSES_ROOT\OtherRaw.File'; do
    n=$((n + 1))
    wine reg export "$key" "$(winpath "$1.$n")" /y >/dev/null 2>&1 || echo "no $key" >"$1.$n"
    cat "$1.$n" >>"$1"
  done
}
snapshot "$private_dir/before"
check "the snapshot holds the other program's keys" \
  "$(tr -d '\0\r' <"$private_dir/before" | grep -c -e '0C0FFEE0' -e 'Deeper\]' -e 'hex(2):25,00' -e 'raw.exe')" 5
check "the other program's thumbnail handler is there" "$(tree "$thumbnail_handler")" \
  "$(printf '%s\n' "HKEY_CLASSES_ROOT\\$thumbnail_handler" "(Default)    REG_SZ    $other" \
      "HKEY_CLASSES_ROOT\\$thumbnail_handler\\Deeper" 'Flags    REG_BINARY    010203')"
regsvr "regsvr32 over the other program"
check "Pixmoor is the thumbnail handler" "$(tree "$thumbnail_handler")" \
  "$(printf '%s\n' "HKEY_CLASSES_ROOT\\$thumbnail_handler" "(Default)    REG_SZ    $CLSID_NefExtractor")"
check "Pixmoor is the property handler" "$(tree "$handlers\\PropertyHandlers\\.nef")" \
  "$(printf '%s\n' "$handlers\\PropertyHandlers\\.nef" "(Default)    REG_SZ    $CLSID_NefPropertyStore")"
check ".nef's values are Pixmoor's, the other one stays" \
  "$(wine reg query 'HKCR\.nef' | tr -d '\r' | sed '/^$/d; s/^ *//; /^HKEY_CLASSES_ROOT\\\.nef\\/d')" \
  "$(printf '%s\n' 'HKEY_CLASSES_ROOT\.nef' '(Default)    REG_SZ    OtherRaw.File' 'Content Type    REG_SZ    image/tiff' 'OtherValue    REG_DWORD    0x7' \
      'PerceivedType    REG_SZ    image')"
record=""
for key in $(wine reg query "$records\\Pixmoor\\Registration" | tr -d '\r' | grep '^HKEY.*Registration\\'); do
  wine reg query "$key" /v Key | tr -d '\r' | grep -qF "$thumbnail_handler" && record=$key
done
check "the record of the thumbnail handler keeps its tree" "$(tree "$record")" \
  "$(printf '%s\n' "$record" 'Found    REG_DWORD    0x1' "Key    REG_SZ    $thumbnail_handler" 'Root    REG_SZ    HKCR' \
      "$record\\Saved" "(Default)    REG_SZ    $other" "$record\\Saved\\Deeper" 'Flags    REG_BINARY    010203')"
check "the verb under the other program's file type" \
  "$(wine reg query 'HKCR\OtherRaw.File\shell\Preview\command' /ve | tr -d '\r' | sed -n 's/^ *(Default) *REG_SZ *//p')" \
  "\"$dir\\Glimpser.exe\" \"%1\""
regsvr "regsvr32 again over its own registration"
regsvr "regsvr32 /u over the other program" /u
snapshot "$private_dir/after"
check "the shared keys are byte-identical to before" \
  "$(cmp "$private_dir/before" "$private_dir/after" >/dev/null && echo same || diff -a "$private_dir/before" "$private_dir/after" | tr -d '\0\r')" same
check "no records left" "$(exists "$records")" no

echo "registration: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
