#!/usr/bin/env bash
# The Windows benchmark: Explorer's thumbnails (Extract, GetThumbnail) and
# Glimpser's canvas through the registered Release Pixmoor.dll under Wine,
# against libjpeg-turbo on the same JPEGs, and opening each NEF to its first
# frame's size against the system's TIFF decoder; prints both tables.
#
#   bash scripts/bench-wine.sh [--chart FILE.svg] [REPETITIONS] [open|thumbnails]
#
# --chart also draws the thumbnails' ratio table as a bar chart
# (scripts/bar-chart.sh); open or thumbnails measures that part only.
# Needs the win64 tree built (the test command builds it) and the corpus's
# camera JPEGs (../shared/corpus, or PIXMOOR_CORPUS=FOLDER). It works in a
# private Wine prefix of its own, removed at the end. Not part of the tests.
set -euo pipefail

# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
# shellcheck source=cmake/wine-loader.sh
. "$pixmoor_root/cmake/wine-loader.sh"
on_display "$0" "$@"
chart=""
if [ "${1:-}" = --chart ]; then
  [ $# -ge 2 ] || { echo "bench-wine: --chart needs a file name" >&2; exit 2; }
  chart=$(realpath -m "$2")
  shift 2
fi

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
"$wine_loader" "$bench" "$(winpath "$corpus")" "$@" | tr -d '\r' | tee "$prefix/output.txt"
[ -n "$chart" ] || exit 0
bash "$pixmoor_root/scripts/bar-chart.sh" --after '^under Wine' --labels 'file,call,box' --values '/ (a),/ (b)' \
  --title "Explorer's thumbnails and Glimpser's canvas under Wine: Pixmoor's CPU time / libjpeg-turbo's" \
  --caption "(a) libjpeg-turbo's full decode from memory; (b) its decode at the scale that just covers the box." \
  --caption "Below 1: Pixmoor takes less time. Medians of per-repetition ratios, $("$wine_loader" --version 2>/dev/null || echo Wine)." \
  <"$prefix/output.txt" >"$chart"
echo "bench-wine: chart in $chart"
