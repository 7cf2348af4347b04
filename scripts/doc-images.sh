#!/usr/bin/env bash
# The front page's pictures, from a demo's output folder: Glimpser's window,
# the applet's dialog, the samples' 256-pixel thumbnails as Explorer got them
# from the installed Pixmoor.dll under Wine (one strip), and a sample as the
# imaging component's PNG encoder saved it. `scripts/demo.sh --images` runs
# it after the demo.
#
#   bash scripts/doc-images.sh DEMO_OUTPUT_FOLDER [IMAGES_FOLDER]   (default: docs/images)
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ]; then
  echo "usage: doc-images.sh DEMO_OUTPUT_FOLDER [IMAGES_FOLDER]" >&2
  exit 2
fi
# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
in=$1
images=${2:-$pixmoor_root/docs/images}
mkdir -p "$images"

# Each picture is committed: small, and with no time chunks, so that
# refreshing the same pictures changes no byte.
limit=$((100 * 1024))
save() {  # save SOURCE NAME
  local to=$images/$2 size
  convert "$1" -strip -depth 8 -define png:exclude-chunks=date,time "$to"
  size=$(stat -c %s "$to")
  echo "   $to ($(identify -format '%wx%h' "$to"), $size bytes)"
  if [ "$size" -gt "$limit" ]; then echo "doc-images: $to is over $limit bytes" >&2; return 1; fi
}

for f in glimpser-window.png pixmoorc-dialog.png landscape-wic-256.png; do
  [ -f "$in/$f" ] || { echo "doc-images: $in/$f is missing (the demo's Windows part writes it)" >&2; exit 1; }
done
save "$in/glimpser-window.png" glimpser-window.png
save "$in/pixmoorc-dialog.png" pixmoorc-dialog.png
save "$in/landscape-wic-256.png" wic-landscape.png

# The thumbnail strip, each tile named by its sample, in the samples' order.
tiles=()
for name in landscape portrait littleendian damaged jpeg; do
  [ -f "$in/$name-256.bmp" ] && tiles+=(-label "$name.nef" "$in/$name-256.bmp")
done
[ ${#tiles[@]} -gt 0 ] || { echo "doc-images: no NAME-256.bmp thumbnails in $in" >&2; exit 1; }
strip=$(mktemp --suffix=.png)
trap 'rm -f "$strip"' EXIT
montage "${tiles[@]}" -tile x1 -geometry '256x256+8+8' -background '#e4e4e4' \
  -font DejaVu-Sans -pointsize 14 "$strip"
save "$strip" thumbnails.png
