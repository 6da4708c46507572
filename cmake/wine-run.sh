#!/usr/bin/env bash
# Runs a Windows program under Wine for the build and its tests.
# usage: wine-run.sh PREFIX PROGRAM [ARGS...]
#
# PREFIX is a build-local Wine prefix, made once on first use. Each run gets
# its own copy of it (hard links, so it costs no space and under a second),
# with its own wineserver and its own virtual display, so test programs
# running in parallel cannot steal each other's focus, foreground window or
# dialogs. The copy is removed afterwards.
#   ZENTREL_SHARED_PREFIX=1  run in PREFIX itself
#   ZENTREL_KEEP_DISPLAY=1   use the current DISPLAY when there is one
#   ZENTREL_UNMANAGED=1      that display has no window manager either
# The program's exit code is passed back.
set -u
base=$1; shift
case $base in /*) ;; *) base=$PWD/$base ;; esac

export WINEARCH=win32
export WINEDEBUG=${WINEDEBUG:--all}
# A crash must fail the test at once instead of waiting in the debugger;
# no Mono or Gecko installer dialogs either.
export WINEDLLOVERRIDES="winedbg.exe=d;mscoree=d;mshtml=d"

xvfb_pid=
private_prefix=0
cleanup() {
  # A private prefix's server (and the desktop process holding the display)
  # goes with the program; then the display can go quietly.
  if [ "$private_prefix" = 1 ]; then
    wineserver -k >/dev/null 2>&1
    rm -rf "$WINEPREFIX"
  fi
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
}
trap cleanup EXIT

if [ -z "${DISPLAY:-}" ] || [ "${ZENTREL_KEEP_DISPLAY:-0}" != 1 ]; then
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

mkdir -p "$(dirname "$base")"
(
  flock 9
  if [ ! -f "$base/.zentrel-ready" ]; then
    WINEPREFIX=$base wineboot -i >/dev/null 2>&1
    WINEPREFIX=$base wineserver -w
    touch "$base/.zentrel-ready"
  fi
) 9>"$base.lock"

if [ "${ZENTREL_SHARED_PREFIX:-0}" = 1 ]; then
  export WINEPREFIX=$base
else
  name=$(basename "$1")
  export WINEPREFIX="$base.d/${name%.*}.$$"
  private_prefix=1
  mkdir -p "$base.d"
  rm -rf "$WINEPREFIX"
  cp -al "$base" "$WINEPREFIX"
  # The registry is rewritten at exit: give each copy its own.
  for reg in "$base"/*.reg; do
    cp --remove-destination "$reg" "$WINEPREFIX/$(basename "$reg")"
  done
  # A virtual display has no window manager: Wine then waits for one on every
  # show and hide of a managed window. Let Wine manage the windows itself.
  if [ -n "$xvfb_pid" ] || [ "${ZENTREL_UNMANAGED:-0}" = 1 ]; then
    printf '\n[Software\\\\Wine\\\\X11 Driver]\n"Managed"="N"\n' >> "$WINEPREFIX/user.reg"
  fi
fi

wine "$@"
rc=$?
exit $rc
