#!/usr/bin/env bash
# Runs a 64-bit Windows program under Wine and exits with the program's code.
#
# Under ctest ($PIXMOOR_WINE_TEMPLATE set) the program gets a prefix of its
# own, a copy of the template, its own wineserver and its own X display.
# Otherwise it uses
# $WINEPREFIX (made by scripts/wine-prefix.sh when it is missing or empty),
# or a throwaway prefix for this run when none is set.
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: wine-run.sh PROGRAM.exe [ARGS...]" >&2
  exit 2
fi

export WINEDEBUG=-all
# shellcheck source=cmake/wine-loader.sh
. "$(dirname "${BASH_SOURCE[0]}")/wine-loader.sh"
[ -n "${PIXMOOR_WINE_TEMPLATE:-}" ] && own_display "$0" "$@"

if [ -n "${PIXMOOR_WINE_TEMPLATE:-}" ] || [ -z "${WINEPREFIX:-}" ]; then
  own_prefix || exit 1
elif [ ! -f "$WINEPREFIX/system.reg" ]; then
  # Programs started at once with the same new prefix: the first makes it.
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      rmdir "$WINEPREFIX" 2>/dev/null
      bash "$wine_scripts_dir/../scripts/wine-prefix.sh" "$WINEPREFIX" >/dev/null
    fi
  ) 9>"${WINEPREFIX%/}.pixmoor-init.lock" || exit 1
fi

echo "wine-run: $(basename "$1") under $("$wine_loader" --version 2>/dev/null) ($(basename "$wine_loader")), prefix $WINEPREFIX" >&2

# Wine's service processes (services.exe, rpcss, ...) outlive the program and
# inherit its output; were that ctest's pipe, ctest would wait for them. So the
# program writes to files, shown once it has ended.
outdir=$(mktemp -d "${TMPDIR:-/tmp}/pixmoor-wine-out.XXXXXX")
at_exit 'rm -rf "$outdir"'

"$wine_loader" "$@" >"$outdir/out" 2>"$outdir/err"
rc=$?
cat "$outdir/out"
cat "$outdir/err" >&2
exit $rc
