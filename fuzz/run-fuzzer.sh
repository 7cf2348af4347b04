#!/usr/bin/env bash
# Runs one fuzz target for ctest without writing into any corpus folder:
#   run-fuzzer.sh replay|explore FUZZER [libFuzzer flags...] -- DIR...
# replay  runs every input of the folders once (-runs=0);
# explore fuzzes for a bounded time from a temporary copy of the folders.
# Folders that do not exist (the shared corpus on a bare clone) are skipped.
set -euo pipefail
mode=$1 fuzzer=$2
shift 2
flags=()
while [ $# -gt 0 ] && [ "$1" != "--" ]; do flags+=("$1"); shift; done
[ $# -gt 0 ] && shift
dirs=()
for d in "$@"; do
  if [ -d "$d" ]; then dirs+=("$d"); else echo "run-fuzzer: $d absent, skipped"; fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/pixmoor-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/corpus" "$work/artifacts"

case $mode in
  replay)
    # libFuzzer writes interesting inputs into its first folder: give it an
    # empty one of our own.
    # libFuzzer cuts inputs to 1 MiB unless told otherwise; replay them whole.
    exec_flags=(-runs=0 -max_len=67108864)
    ;;
  explore)
    for d in "${dirs[@]}"; do cp -r "$d/." "$work/corpus/" 2>/dev/null || true; done
    dirs=()
    exec_flags=()
    ;;
  *) echo "run-fuzzer: unknown mode $mode" >&2; exit 2 ;;
esac

cd "$work"
status=0
"$fuzzer" "${exec_flags[@]}" "${flags[@]}" -artifact_prefix="$work/artifacts/" "$work/corpus" "${dirs[@]}" || status=$?
if [ $status -ne 0 ]; then
  for f in "$work"/artifacts/*; do
    [ -f "$f" ] || continue
    echo "run-fuzzer: finding $(basename "$f") ($(stat -c %s "$f") bytes):"
    od -A x -t x1z -v "$f" | head -64
  done
fi
exit $status
