#!/bin/sh
# Runs a Windows program of the build under wine: the emulator of the Windows
# build's tests. usage: wine-run.sh STATE_FOLDER PROGRAM ARGUMENT...
# Wine gets a prefix and a home of its own in STATE_FOLDER, made once, and
# the locale in which it reads non-ASCII arguments right; its server is
# started first and stays until it is stopped (make test-windows does), so
# that runs one after the other (test discovery, then the tests) neither wait
# for one nor meet one that is ending.
set -eu
state=$1
shift
mkdir -p "$state/home"
state=$(cd "$state" && pwd)
export WINEPREFIX="$state/prefix" HOME="$state/home" LANG=C.UTF-8 LC_ALL=C.UTF-8 WINEDEBUG=-all
# The server holds no stream of the caller's open: a reader of the program's
# output would wait for it to end.
if ! test -f "$WINEPREFIX/system.reg"; then
  flock "$state/made" sh -c 'test -f "$WINEPREFIX/system.reg" || wineboot -i' </dev/null >/dev/null 2>&1
fi
# A server started here starts its services (winedevice) with the next
# program: wineboot is that program, so that they do not hold this caller's
# streams either.
if wineserver -p </dev/null >/dev/null 2>&1; then
  wineboot </dev/null >/dev/null 2>&1 || true
fi
exec wine "$@"
