#!/usr/bin/env bash
# Runs a command on an X display of its own: an Xvfb server on a display
# number it picks itself (-displayfd, so that servers started at the same
# time never take the same number), stopped when the command ends.
#
#   on-display.sh COMMAND [ARGS...]
#
# 1280 by 1024, so that Glimpser's window at 150 % (840 by 887) fits.
# Exports DISPLAY, and PIXMOOR_OWN_DISPLAY with the same value, so that a
# script run again on it knows the display is its own.
set -uo pipefail

if [ $# -lt 1 ]; then
  echo "usage: on-display.sh COMMAND [ARGS...]" >&2
  exit 2
fi

signals=$(mktemp -d "${TMPDIR:-/tmp}/pixmoor-xvfb.XXXXXX") || exit 1
mkfifo "$signals/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$signals/display" </dev/null >/dev/null 2>&1 &
xvfb=$!
child=""
stop() {
  [ -n "$child" ] && kill "$child" 2>/dev/null && wait "$child" 2>/dev/null
  kill "$xvfb" 2>/dev/null
  wait "$xvfb" 2>/dev/null
  rm -rf "$signals"
}
trap stop EXIT
trap 'exit 143' TERM INT

# Xvfb writes the number once it listens; an early end of it closes the pipe.
number=""
read -r -t 120 number <"$signals/display"
if [ -z "$number" ]; then
  echo "on-display: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$number" PIXMOOR_OWN_DISPLAY=":$number"
"$@" &
child=$!
wait "$child"
rc=$?
child=""
exit "$rc"
