# shellcheck shell=bash
# Sourced by every script that starts Wine: quiet Wine without its Mono and
# Gecko installers, and the 64-bit loader.
#
#   $wine_loader              the loader to run Windows programs with
#   $wineserver_bin           the wineserver that goes with it
#   winpath UNIXPATH          the path as Windows programs see it
#   on_display SCRIPT ARGS... runs SCRIPT again on an X display of its own
#                             when none is set (windows need one)
#   own_display SCRIPT ARGS.. the same, on a display of its own always
#   copy_prefix FROM TO       a prefix copy that works on its own
#   own_prefix                sets WINEPREFIX to a prefix of this process
#                             alone, removed with its wineserver at exit
#   at_exit COMMAND           runs COMMAND when the script exits (the last
#                             one given first)

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

wine_scripts_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# Debian's wine script picks wine64 when no 32-bit loader is installed; call the
# 64-bit loader directly where it is, so nothing depends on that choice.
if [ -x /usr/lib/wine/wine64 ]; then
  wine_loader=/usr/lib/wine/wine64
  export WINELOADER=$wine_loader
else
  wine_loader=$(command -v wine64 || command -v wine) || { echo "wine is not installed" >&2; exit 127; }
fi
wineserver_bin=$(command -v wineserver || echo /usr/lib/wine/wineserver)

# shellcheck disable=SC1003  # tr turns each slash into one backslash
winpath() { echo "Z:$(realpath "$1" | tr / '\\')"; }

# Every Wine program under one wineserver must see the display its windows
# will use, so a script that shows windows calls one of these before it
# starts Wine. on_display keeps a display the caller set; own_display always
# starts one for this script alone: tests that drive windows with real input
# and read them back from the screen cannot share one.
on_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  exec bash "$wine_scripts_dir/on-display.sh" bash "$@"
}
own_display() {
  [ -n "${DISPLAY:-}" ] && [ "$DISPLAY" = "${PIXMOOR_OWN_DISPLAY:-}" ] && return 0
  exec bash "$wine_scripts_dir/on-display.sh" bash "$@"
}

pixmoor_exit_hooks=()
run_exit_hooks() {
  local hook
  for hook in "${pixmoor_exit_hooks[@]}"; do eval "$hook"; done
  pixmoor_exit_hooks=()
}
at_exit() {
  pixmoor_exit_hooks=("$1" "${pixmoor_exit_hooks[@]}")
  trap run_exit_hooks EXIT
  trap 'exit 143' TERM INT
}

# Wine's own programs and libraries in system32, syswow64 and winsxs are
# only ever read: they are hard links, not copies (over a gigabyte per
# prefix).
# Everything else (the registry, the users' folders, win.ini) is a real copy,
# so that what one prefix writes never reaches another.
copy_prefix() {
  local from=$1 to=$2
  # Links need one file system; elsewhere the copy is whole.
  if ! cp -al "$from" "$to" 2>/dev/null; then
    rm -rf "$to"
    cp -a "$from" "$to"
    return
  fi
  (cd "$from" && find . -type f ! \( -path './drive_c/windows/system32/*' -o -path './drive_c/windows/syswow64/*' \
      -o -path './drive_c/windows/winsxs/*' \) -print0 |
    xargs -0 -r cp --parents --preserve=all --remove-destination -t "$to")
  # In those folders too, whatever is not a program or a library.
  (cd "$from" && find ./drive_c/windows/system32 ./drive_c/windows/syswow64 ./drive_c/windows/winsxs -type f \
      ! \( -iname '*.dll' -o -iname '*.exe' -o -iname '*.drv' -o -iname '*.sys' -o -iname '*.ocx' -o -iname '*.cpl' \
      -o -iname '*.acm' -o -iname '*.ax' -o -iname '*.tlb' -o -iname '*.ds' -o -iname '*.dll16' -o -iname '*.exe16' \
      -o -iname '*.drv16' -o -iname '*.mod16' -o -iname '*.vxd' \) -print0 2>/dev/null |
    xargs -0 -r cp --parents --preserve=all --remove-destination -t "$to")
}

# A prefix for this process alone: a copy of the test run's template
# ($PIXMOOR_WINE_TEMPLATE) or, without one, a fresh prefix. Its wineserver
# is its own (a server per prefix), started here and killed at exit.
own_prefix() {
  own_prefix_dir=$(mktemp -d "${TMPDIR:-/tmp}/pixmoor-wine.XXXXXX") || return 1
  at_exit 'own_prefix_cleanup'
  local template=${PIXMOOR_WINE_TEMPLATE:-}
  if [ -n "$template" ]; then
    if [ ! -f "$template/system.reg" ]; then
      echo "wine-loader: the template prefix $template is not made (the wine_prefix_template test makes it)" >&2
      return 1
    fi
    copy_prefix "$template" "$own_prefix_dir/prefix" || return 1
  else
    bash "$wine_scripts_dir/../scripts/wine-prefix.sh" "$own_prefix_dir/prefix" >/dev/null || return 1
  fi
  export WINEPREFIX=$own_prefix_dir/prefix
  # One server for the many short programs that follow, kept a minute after
  # the last one ends (so that one killed with its test goes by itself). The
  # first program in a new copy starts Wine's services; on a loaded machine
  # that start can fail once, so a second try tells whether it is real.
  "$wineserver_bin" -p60 </dev/null >/dev/null 2>&1
  "$wine_loader" cmd /c exit </dev/null >/dev/null 2>&1 ||
    "$wine_loader" cmd /c exit </dev/null >/dev/null 2>&1 ||
    { echo "wine-loader: no Windows program starts in $WINEPREFIX" >&2; return 1; }
}
own_prefix_cleanup() {
  [ -n "${own_prefix_dir:-}" ] || return 0
  WINEPREFIX=$own_prefix_dir/prefix "$wineserver_bin" -k >/dev/null 2>&1
  WINEPREFIX=$own_prefix_dir/prefix "$wineserver_bin" -w >/dev/null 2>&1
  rm -rf "$own_prefix_dir"
  own_prefix_dir=""
}
