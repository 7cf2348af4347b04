#!/usr/bin/env bash
# Makes a fresh 64-bit Wine prefix in the given (new or empty) folder:
#   scripts/wine-prefix.sh DIR
# No Mono or Gecko installers run; Wine's debug output is off. Every prefix
# of the project (tests, demo, benchmarks) is made here, with the Wine
# settings below.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: wine-prefix.sh DIR" >&2
  exit 2
fi
prefix=$1
if [ -e "$prefix" ] && [ -n "$(ls -A "$prefix" 2>/dev/null)" ]; then
  echo "wine-prefix: $prefix is not empty" >&2
  exit 1
fi
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)

export WINEPREFIX=$prefix WINEDEBUG=-all
# shellcheck source=cmake/wine-loader.sh
. "$(dirname "${BASH_SOURCE[0]}")/../cmake/wine-loader.sh"
"$wine_loader" wineboot --init </dev/null >/dev/null 2>&1
# Xvfb has no window manager: Wine draws the windows' frames and captions
# itself and does not wait for one to take each window away.
"$wine_loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 ||
  "$wine_loader" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f </dev/null >/dev/null 2>&1 ||
  { echo "wine-prefix: could not write the X11 driver's settings in $prefix" >&2; exit 1; }
"$wineserver_bin" -w
# Wine links the user's Desktop, Documents and the like to the home folder;
# here they are the prefix's own, so that what a program writes there stays
# in it (and prefixes used at the same time never meet there).
for link in "$prefix"/drive_c/users/*/* "$prefix"/drive_c/users/*/AppData/Roaming/Microsoft/Windows/Templates; do
  if [ -L "$link" ] && [[ $(readlink "$link") == /* ]]; then rm "$link" && mkdir "$link"; fi
done
if [ ! -f "$prefix/system.reg" ] || ! grep -q '"Managed"="N"' "$prefix/user.reg"; then
  echo "wine-prefix: wineboot did not create $prefix" >&2
  exit 1
fi
echo "wine-prefix: $prefix ready ($("$wine_loader" --version))"
