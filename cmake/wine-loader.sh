# shellcheck shell=bash
# Sourced by every script that starts Wine: quiet Wine without its Mono and
# Gecko installers, and the 64-bit loader.
#
#   $wine_loader              the loader to run Windows programs with
#   $wineserver_bin           the wineserver that goes with it
#   winpath UNIXPATH          the path as Windows programs see it
#   on_display SCRIPT ARGS... runs SCRIPT again on its own Xvfb when no
#                             display is set (windows need one)

export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}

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
# will use, so a script that shows windows calls this before it starts Wine.
on_display() {
  [ -n "${DISPLAY:-}" ] && return 0
  exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$@"
}
