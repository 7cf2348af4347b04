#!/usr/bin/env bash
# The Windows benchmark: Explorer's thumbnails (Extract, GetThumbnail) and
# Glimpser's canvas through the registered Release Pixmoor.dll under Wine,
# against libjpeg-turbo on the same JPEGs; prints the ratio table.
#
#   bash scripts/bench-wine.sh [REPETITIONS]
#
# Needs the win64 tree built (the test command builds it) and the corpus's
# camera JPEGs (../shared/corpus, or PIXMOOR_CORPUS=FOLDER). It works in a
# private Wine prefix of its own, removed at the end. Not part of the tests.
set -euo pipefail

# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=cmake/wine-loader.sh
. "$pixmoor_root/cmake/wine-loader.sh"
on_display "$0" "$@"

build=$pixmoor_root/build/win64
bench=$build/bench/pixmoor_wine_bench.exe
dll=$build/shellext/win32/Pixmoor.dll
corpus=${PIXMOOR_CORPUS:-$pixmoor_root/../shared/corpus}
for f in "$bench" "$dll"; do
  if [ ! -f "$f" ]; then
    echo "bench-wine: $f is missing: build the win64 tree first (bash scripts/test.sh win64)" >&2
    exit 1
  fi
done
if [ ! -d "$corpus/camera-jpeg" ]; then
  echo "bench-wine: no camera JPEGs under $corpus/camera-jpeg: nothing to measure" >&2
  exit 1
fi

prefix=$(mktemp -d "${TMPDIR:-/tmp}/pixmoor-bench.XXXXXX")
cleanup() {
  WINEPREFIX=$prefix "$wineserver_bin" -k >/dev/null 2>&1 || true
  rm -rf "$prefix"
}
trap cleanup EXIT
bash "$pixmoor_root/scripts/wine-prefix.sh" "$prefix" >/dev/null
export WINEPREFIX=$prefix
"$wine_loader" regsvr32 /s "$(winpath "$dll")"
"$wine_loader" "$bench" "$(winpath "$corpus")" "$@"
