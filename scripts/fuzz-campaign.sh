#!/usr/bin/env bash
# The long fuzzing campaign: every target (or the ones named) fuzzed in
# parallel, each with its own persistent corpus outside the source tree.
#
#   scripts/fuzz-campaign.sh [-b BUILD] [-o OUT] [-w WORKERS] [-t SECONDS] [TARGET...]
#
#   -b  fuzz build tree (default build/fuzz; configure it with clang and
#       -DPIXMOOR_FUZZ=ON, as scripts/test.sh does)
#   -o  campaign folder (default /tmp/fuzz-campaign): OUT/TARGET/corpus grows
#       from run to run, OUT/TARGET/findings collects crash, leak, timeout and
#       out-of-memory inputs with a minimized copy of each
#   -w  parallel workers per target (default 3)
#   -t  wall-clock seconds per target (default 1200: 3 workers x 20 minutes
#       is one CPU-hour per target)
#
# PIXMOOR_JOBS sets the build parallelism, as for the other scripts.
#
# Findings do not stop a run: libFuzzer's fork mode keeps fuzzing and files
# every distinct failure. Afterwards each target's corpus is replayed once to
# report its coverage. Keep fuzz/regression/<kind>/ for the minimized inputs
# of findings that were fixed.
set -euo pipefail

# shellcheck source=scripts/common.sh
. "$(dirname "${BASH_SOURCE[0]}")/common.sh"
root=$pixmoor_root
build=$root/build/fuzz
out=/tmp/fuzz-campaign
workers=3
seconds=1200
while getopts "b:o:w:t:h" opt; do
  case $opt in
    b) build=$(cd "$OPTARG" && pwd) ;;
    o) out=$OPTARG ;;
    w) workers=$OPTARG ;;
    t) seconds=$OPTARG ;;
    *) sed -n '2,21p' "$0"; exit 2 ;;
  esac
done
shift $((OPTIND - 1))

list=$build/fuzz/fuzzers.txt
[ -f "$list" ] || { echo "fuzz-campaign: $list missing: configure $build with -DPIXMOOR_FUZZ=ON" >&2; exit 1; }
case $out in "$root"|"$root"/*) echo "fuzz-campaign: keep the campaign folder outside the source tree" >&2; exit 1 ;; esac

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  mapfile -t targets < <(cut -d' ' -f1 "$list")
fi

cmake --build "$build" --target make_seeds "${targets[@]}" -j "$jobs" >/dev/null
seeds=$build/fuzz/seeds
"$build/fuzz/make_seeds" "$seeds" "$root/../shared/corpus/camera-jpeg" >/dev/null

# Limits of one input, as in the ctest runs: a hang or a runaway allocation is
# a finding like a crash.
limits=(-rss_limit_mb=2048 -malloc_limit_mb=1024 -timeout=10 -max_len=65536)

# The line of fuzzers.txt: "TARGET [dict:FILE] DIR..."; prints the
# dictionary flag and the seed and regression folders that exist.
target_inputs() {
  local line w
  line=$(grep "^$1 " "$list") || { echo "fuzz-campaign: unknown target $1" >&2; return 1; }
  for w in ${line#* }; do
    case $w in
      dict:*) echo "-dict=${w#dict:}" ;;
      *) [ -d "$w" ] && echo "$w" ;;
    esac
  done
  return 0
}

run_target() {
  local t=$1 dir=$out/$1
  mkdir -p "$dir/corpus" "$dir/findings"
  local dirs
  mapfile -t dirs < <(target_inputs "$t")
  ( cd "$dir" &&
    /usr/bin/time -f "%U %S" -o "$dir/cpu.txt" \
      "$build/fuzz/$t" -fork="$workers" -ignore_crashes=1 -ignore_ooms=1 -ignore_timeouts=1 \
        -max_total_time="$seconds" -close_fd_mask=3 "${limits[@]}" \
        -artifact_prefix="$dir/findings/" "$dir/corpus" "${dirs[@]}" >"$dir/fuzz.log" 2>&1 ) || true
}

echo "fuzz-campaign: ${#targets[@]} targets x $workers workers for ${seconds}s in $out"
for t in "${targets[@]}"; do run_target "$t" & done
wait

# Minimize each finding once; the minimized copy is what goes into
# fuzz/regression/<kind>/ with its fix.
for t in "${targets[@]}"; do
  for f in "$out/$t"/findings/*; do
    [ -f "$f" ] || continue
    case $f in *.min) continue ;; esac
    [ -f "$f.min" ] && continue
    "$build/fuzz/$t" -minimize_crash=1 -max_total_time=60 "${limits[@]}" \
      -exact_artifact_path="$f.min" "$f" >"$f.minimize.log" 2>&1 || true
    [ -f "$f.min" ] || cp "$f" "$f.min"
  done
done

printf '\n%-22s %12s %9s %7s %8s %7s  %s\n' target executions cpu-s cov ft corpus findings
for t in "${targets[@]}"; do
  dir=$out/$t
  # Fork mode's last status line: "#RUNS: cov: C ft: F corp: N exec/s ..."
  runs=$(grep -E '^#[0-9]+: cov:' "$dir/fuzz.log" | tail -1 | sed -E 's/^#([0-9]+):.*/\1/')
  # time(1) puts a note about the exit status first; the figures are last.
  cpu=$(tail -n 1 "$dir/cpu.txt" 2>/dev/null | awk '{printf "%.0f", $1 + $2}')
  # Coverage of the whole corpus, from one replay of it.
  replay=$("$build/fuzz/$t" -runs=0 -close_fd_mask=3 "${limits[@]}" "$dir/corpus" 2>&1 | grep -E 'INITED|DONE' | tail -1)
  cov=$(sed -nE 's/.*cov: ([0-9]+).*/\1/p' <<<"$replay")
  ft=$(sed -nE 's/.*ft: ([0-9]+).*/\1/p' <<<"$replay")
  files=$(find "$dir/corpus" -type f | wc -l)
  kinds=$(find "$dir/findings" -maxdepth 1 -type f ! -name '*.min' ! -name '*.log' -printf '%f\n' |
          sed -E 's/-.*//' | sort | uniq -c | awk '{printf "%s%s %s", sep, $1, $2; sep=", "}')
  printf '%-22s %12s %9s %7s %8s %7s  %s\n' "$t" "${runs:-?}" "${cpu:-?}" "${cov:-?}" "${ft:-?}" "$files" "${kinds:-none}"
done
echo "fuzz-campaign: findings and their minimized copies (*.min) are in $out/TARGET/findings"
