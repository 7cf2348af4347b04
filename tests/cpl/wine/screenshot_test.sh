#!/usr/bin/env bash
# The settings dialog on the X display, kept as a picture in the build tree:
# opened with cpl_show.exe in a private Wine prefix and taken with import.
#
#   screenshot_test.sh CPL_SHOW.exe PIXMOORC.cpl OUT.png
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: screenshot_test.sh CPL_SHOW.exe PIXMOORC.cpl OUT.png" >&2
  exit 2
fi
here=$(dirname "${BASH_SOURCE[0]}")
# shellcheck source=tests/support/wine-env.sh
source "$here/../../support/wine-env.sh"
private_prefix || { echo "screenshot_test: no Wine prefix" >&2; exit 1; }

rm -f "$3"
bash "$here/../../../cpl/win32/demo/show-dialog.sh" "$1" "$2" "$3" || exit 1
# A dialog, not an empty screen: its size and more than a handful of colours.
read -r width height colours < <(identify -format '%w %h %k\n' "$3")
echo "screenshot_test: $3 is $width x $height with $colours colours"
[ "$width" -ge 200 ] && [ "$height" -ge 200 ] && [ "$colours" -ge 4 ]
