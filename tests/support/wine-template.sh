#!/usr/bin/env bash
# The template Wine prefix of a build tree, which every Wine test copies:
#
#   wine-template.sh DIR
#
# Made by scripts/wine-prefix.sh and kept while the Wine and the script that
# made it stay the same (a stamp in it says which); otherwise made anew.
# It is made beside DIR and renamed into place, so no test ever copies half
# of one. Tests copy it and never run in it.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: wine-template.sh DIR" >&2
  exit 2
fi
template=$1
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
# shellcheck source=cmake/wine-loader.sh
. "$root/cmake/wine-loader.sh"

stamp="$("$wine_loader" --version) $(sha256sum <"$root/scripts/wine-prefix.sh" | cut -d' ' -f1)"
if [ -f "$template/system.reg" ] && [ "$(cat "$template/.pixmoor-template" 2>/dev/null)" = "$stamp" ]; then
  echo "wine-template: $template is current ($stamp)"
  exit 0
fi

mkdir -p "$(dirname "$template")"
new=$(mktemp -d "$template.new.XXXXXX")
trap 'rm -rf "$new"' EXIT
bash "$root/scripts/wine-prefix.sh" "$new/prefix"
echo "$stamp" >"$new/prefix/.pixmoor-template"
rm -rf "$template"
mv "$new/prefix" "$template"
echo "wine-template: $template made"
