#!/usr/bin/env bash
# Pixmoor against the libraries people would use instead (pixmoor_compare),
# natively, in the test command's native tree; prints the ratio table.
#
#   bash scripts/bench-native.sh [--chart FILE.svg] [BENCHMARK_OPTIONS...]
#
# --chart also draws the table of ours / theirs as a bar chart
# (scripts/bar-chart.sh). Options after it go to the benchmark program
# (Google Benchmark's, such as --benchmark_filter=REGEX). Needs the corpus's
# camera JPEGs (../shared/corpus, or PIXMOOR_CORPUS=FOLDER) and the -dev
# packages of the libraries compared, which scripts/setup.sh installs.
# PIXMOOR_BUILD_DIR overrides the tree (default build/native). Not part of
# the tests.
set -euo pipefail

# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
chart=""
if [ "${1:-}" = --chart ]; then
  [ $# -ge 2 ] || { echo "bench-native: --chart needs a file name" >&2; exit 2; }
  chart=$(realpath -m "$2")
  shift 2
fi
build=${PIXMOOR_BUILD_DIR:-$pixmoor_root/build/native}

configure_tree native "$build" >/dev/null
if ! cmake --build "$build" -j "$jobs" --target pixmoor_compare; then
  echo "bench-native: pixmoor_compare did not build (without exiv2 or libvips it is not configured)" >&2
  exit 1
fi
output=$(mktemp "${TMPDIR:-/tmp}/pixmoor-bench-native.XXXXXX")
trap 'rm -f "$output"' EXIT
"$build/bench/pixmoor_compare" "$@" | tee "$output"
[ -n "$chart" ] || exit 0
bash "$pixmoor_root/scripts/bar-chart.sh" --after '^ours / theirs' \
  --title "Pixmoor's CPU time / the libraries people would use instead, natively" \
  --caption "Below 1: Pixmoor takes less time. Each pair runs back to back, alternating which goes first." \
  <"$output" >"$chart"
echo "bench-native: chart in $chart"
