#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine and exits with the program's code.
# Uses $WINEPREFIX (made on first use if it is empty or missing); without one,
# a throwaway prefix is made for this run and removed afterwards.
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: wine-run.sh PROGRAM.exe [ARGS...]" >&2
  exit 2
fi

export WINEDEBUG=-all
# shellcheck source=cmake/wine-loader.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-loader.sh"

init_prefix() {
  mkdir -p "$WINEPREFIX"
  # Parallel tests may share one prefix: only the first one initialises it.
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      "$wine_loader" wineboot --init >/dev/null 2>&1
      "$wineserver_bin" -w
    fi
  ) 9>"$WINEPREFIX/.pixmoor-init.lock"
}

throwaway=""
if [ -z "${WINEPREFIX:-}" ]; then
  throwaway=$(mktemp -d "${TMPDIR:-/tmp}/pixmoor-wine.XXXXXX")
  export WINEPREFIX=$throwaway
fi
[ -f "$WINEPREFIX/system.reg" ] || init_prefix

echo "wine-run: $(basename "$1") under $("$wine_loader" --version 2>/dev/null) ($(basename "$wine_loader")), prefix $WINEPREFIX" >&2

# Wine's service processes (services.exe, rpcss, ...) outlive the program and
# inherit its output; were that ctest's pipe, ctest would wait for them. So the
# program writes to files, shown once it has ended.
outdir=$(mktemp -d "${TMPDIR:-/tmp}/pixmoor-wine-out.XXXXXX")
cleanup() {
  rm -rf "$outdir"
  if [ -n "$throwaway" ]; then
    "$wineserver_bin" -k >/dev/null 2>&1 || true
    rm -rf "$throwaway"
  fi
}
trap cleanup EXIT
trap 'exit 143' TERM INT

"$wine_loader" "$@" >"$outdir/out" 2>"$outdir/err"
rc=$?
cat "$outdir/out"
cat "$outdir/err" >&2
exit $rc
