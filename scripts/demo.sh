#!/usr/bin/env bash
# The main job on built-in samples: builds the native tree, writes the sample
# NEF files, makes their 96 and 256 pixel thumbnails and their info tips with
# the batch tool, saying where every file went. Then the Windows part, when
# present.
#
#   bash scripts/demo.sh [--images] [OUTPUT_FOLDER]      (default: ./demo-output)
#
# --images also refreshes the front page's pictures in docs/images from what
# the demo made (scripts/doc-images.sh).
#
# PIXMOOR_JOBS overrides the build parallelism (default min(nproc, 8));
# PIXMOOR_BUILD_DIR the build tree (default build/native, the test command's).
set -euo pipefail

# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$pixmoor_root
images=""
if [ "${1:-}" = --images ]; then images=$root/docs/images; shift; fi
out=${1:-demo-output}
mkdir -p "$out"
out=$(cd "$out" && pwd)
build=${PIXMOOR_BUILD_DIR:-$root/build/native}

log() { echo "== demo: $*"; }

log "setup"
bash "$root/scripts/setup.sh"

# The same tree and options as the test command's native tree.
log "configure $build"
configure_tree native "$build" >/dev/null
log "build pixmoor and make_samples (-j$jobs)"
cmake --build "$build" -j "$jobs" --target pixmoor make_samples

pixmoor=$build/tools/pixmoor
make_samples=$build/tests/fixtures/make_samples

# Width x height from a PNG's header (big-endian numbers at bytes 16 and 20).
png_size() {
  local b
  read -r -a b < <(od -An -tu1 -j16 -N8 "$1")
  echo "$(( (b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3] ))x$(( (b[4] << 24) | (b[5] << 16) | (b[6] << 8) | b[7] ))"
}

log "samples into $out"
mapfile -t samples < <("$make_samples" "$out")
[ ${#samples[@]} -gt 0 ] || { echo "demo: make_samples wrote nothing" >&2; exit 1; }

# Exit status 1 is pixmoor's clean refusal of a file (one error line per
# file, no output for it); anything else that is not 0 is a fault.
faults=0
run() {  # run DESCRIPTION COMMAND...
  local what=$1 rc=0 err
  shift
  err=$("$@" 2>&1 >/dev/null) || rc=$?
  case $rc in
    0) return 0 ;;
    1) while IFS= read -r line; do echo "   refused ($what): $line"; done <<<"$err" ;;
    *) echo "   FAULT ($what): exit $rc: $err"; faults=$((faults + 1)) ;;
  esac
  return 1
}

# The batch tool, as for a folder of thousands: all samples at once per size,
# on all cores, one line for each file that gives nothing.
for size in 96 256; do
  folder=$out/thumbs-$size
  run "thumb $size" "$pixmoor" thumb --size "$size" -o "$folder" "${samples[@]}" || true
  for nef in "${samples[@]}"; do
    png=$folder/$(basename "$nef" .nef).png
    if [ -f "$png" ]; then echo "   thumbnail $size: $png ($(png_size "$png"))"; fi
  done
done
tips=$out/tips.txt
run tips bash -c '"$1" tip "${@:3}" >"$2.part"; rc=$?; mv "$2.part" "$2"; exit $rc' bash "$pixmoor" "$tips" "${samples[@]}" || true
echo "   tips, one line per file: $tips"
sed 's/^/      /' "$tips"
json=$out/tips.json
run "tips as JSON" bash -c '"$1" tip --json "${@:3}" >"$2.part"; rc=$?; mv "$2.part" "$2"; exit $rc' bash "$pixmoor" "$json" "${samples[@]}" || true
echo "   tips as JSON: $json"

if [ -f "$root/scripts/demo-wine.sh" ]; then
  log "Windows part (scripts/demo-wine.sh)"
  bash "$root/scripts/demo-wine.sh" "$out"
fi

if [ -n "$images" ]; then
  log "the front page's pictures into $images"
  bash "$root/scripts/doc-images.sh" "$out" "$images"
fi

if [ "$faults" -ne 0 ]; then
  echo "demo: $faults fault(s)" >&2
  exit 1
fi
log "done; everything is in $out"
