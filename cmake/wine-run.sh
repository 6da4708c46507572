#!/usr/bin/env bash
# Runs a Windows program under Wine for the build and its tests.
# usage: wine-run.sh PREFIX PROGRAM [ARGS...]
# PREFIX is a build-local Wine prefix, made on first use. When there is no
# X display, a virtual one (Xvfb) is started for this run only. The program's
# exit code is passed back.
set -u
prefix=$1; shift

export WINEPREFIX=$prefix
export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# A crash must fail the test at once instead of waiting in the debugger;
# no Mono or Gecko installer dialogs either.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"

xvfb_pid=
cleanup() { [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; }
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ]; then
  fdfile=$(mktemp)
  Xvfb -displayfd 4 -screen 0 1280x1024x24 -nolisten tcp 4>"$fdfile" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.1
  done
  export DISPLAY=":$(head -n1 "$fdfile")"
  rm -f "$fdfile"
fi

mkdir -p "$(dirname "$prefix")"
(
  flock 9
  if [ ! -f "$prefix/.zentrel-ready" ]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
    touch "$prefix/.zentrel-ready"
  fi
) 9>"$prefix.lock"

wine "$@"
rc=$?
exit $rc
