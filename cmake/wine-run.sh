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
# The server, and the services (winedevice) that it starts with the first
# program, hold none of the caller's streams, where a reader of the
# program's output would wait for them to end: under a lock, the prefix is
# made once, and a server started here starts them with wineboot (the lock
# is none of theirs: -o).
flock -o "$state/made" sh -c '
  test -f "$WINEPREFIX/system.reg" || wineboot -i
  if wineserver -p; then wineboot; fi' </dev/null >/dev/null 2>&1 || true
exec wine "$@"
