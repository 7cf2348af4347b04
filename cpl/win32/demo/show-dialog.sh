#!/usr/bin/env bash
# Opens pixmoorc.cpl's settings dialog under Wine with cpl_show.exe and
# saves a screenshot of it (ImageMagick's import on the X display).
#
#   show-dialog.sh CPL_SHOW.exe PIXMOORC.cpl OUT.png
#
# Uses $WINEPREFIX (made by scripts/wine-prefix.sh, whose X11 driver setting
# Managed=N has Wine draw the window frames itself, since Xvfb has no window
# manager to draw them) and $DISPLAY; without a display it runs on its own
# Xvfb. Every Wine program under the prefix's wineserver must see the same
# display: start the display before the first of them.
set -uo pipefail

if [ $# -ne 3 ]; then
  echo "usage: show-dialog.sh CPL_SHOW.exe PIXMOORC.cpl OUT.png" >&2
  exit 2
fi
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
# shellcheck source=cmake/wine-loader.sh
. "$root/cmake/wine-loader.sh"
on_display "$0" "$@"
show=$1 cpl=$2 png=$3

signals=$(mktemp -d "${TMPDIR:-/tmp}/pixmoor-show.XXXXXX")
trap 'rm -rf "$signals"' EXIT
"$wine_loader" "$show" "$(winpath "$cpl")" "$(winpath "$signals")\\ready" "$(winpath "$signals")\\done" &
pid=$!

for _ in $(seq 600); do
  [ -f "$signals/ready" ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.1
done
rc=0
if read -r width height left top <"$signals/ready" 2>/dev/null; then
  if import -window root -crop "${width}x${height}+${left}+${top}" +repage "$png"; then
    echo "show-dialog: screenshot of the dialog ($width x $height) in $png"
  else
    echo "show-dialog: import could not take the screenshot" >&2
    rc=1
  fi
else
  echo "show-dialog: the dialog did not appear" >&2
  rc=1
fi
touch "$signals/done"
wait "$pid" || rc=1
exit "$rc"
