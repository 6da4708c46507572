#!/usr/bin/env bash
# Opens FILE (or a small sample ELF that the build makes) in Zentrel under Wine.
#
#   ./run.sh [FILE]
#
# With a display the viewer runs until you quit it. Without one it runs on a
# virtual display, waits until the document is shown, saves a screenshot to
# build/screenshot.png and closes the viewer again. There,
# ZENTREL_BEFORE_SCREENSHOT names a command that is run with the frame's X
# window id before the screenshot is taken (scripts/screenshot-page.sh
# uses it to pick a page); the viewer itself knows nothing of it.
set -euo pipefail

# FILE is relative to the caller's folder: resolve it before moving.
file=
if [ $# -gt 0 ]; then
  if [ ! -f "$1" ]; then
    echo "run.sh: no such file: $1" >&2
    exit 1
  fi
  file=$(realpath -- "$1")
fi

cd "$(dirname "$0")"
root=$(pwd)
# ZENTREL_BUILD picks another build folder of the windows preset.
build=$(realpath -m -- "${ZENTREL_BUILD:-build/windows}")
prefix=$build/wineprefix
exe=$build/app/Zentrel.exe

# What a first run waits for, one line per step.
say() { echo "run.sh: $*"; }
say "installing packages (only what is missing)..."
bash scripts/setup.sh
say "building Zentrel..."
cmake --preset windows -B "$build" >/dev/null
cmake --build "$build" -j "${ZENTREL_JOBS:-$(nproc)}" --target Zentrel fixtures
if [ ! -f "$prefix/.zentrel-ready" ]; then
  say "preparing the Wine prefix (first run only, about half a minute)..."
fi
say "starting the viewer..."

[ -n "$file" ] || file=$build/fixtures/hello.elf
# Under Wine the host file system is drive Z:.
winfile="Z:${file//\//\\}"

# The runner keeps the display given to it (the user's, or the virtual one
# below) instead of starting one of its own.
export ZENTREL_KEEP_DISPLAY=1
if [ -n "${DISPLAY:-}" ]; then
  exec cmake/wine-run.sh "$prefix" "$exe" "$winfile"
fi

# shellcheck source=scripts/xvfb.sh
source scripts/xvfb.sh
# No window manager there: Wine draws the frames and captions itself.
export ZENTREL_UNMANAGED=1

# Own process group, so that a viewer that does not close can be ended alone.
setsid cmake/wine-run.sh "$prefix" "$exe" "$winfile" &
viewer=$!
stop_viewer() { kill -- -"$viewer" 2>/dev/null || true; }
trap 'stop_viewer; zentrel_stop_display' EXIT

# A maximised document puts its caption into the frame's: "Zentrel - [path]".
# The first run also creates the Wine prefix, which takes a while.
frame=
for _ in $(seq 1 600); do
  frame=$(xdotool search --onlyvisible --name '^Zentrel - \[' 2>/dev/null | head -n1 || true)
  [ -n "$frame" ] && break
  # A file that cannot be shown gets an error box (titled "Error") first.
  box=$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | head -n1 || true)
  if [ -n "$box" ]; then
    sleep 1
    import -window root "$root/build/screenshot.png" || true
    echo "run.sh: the viewer could not open $file (see $root/build/screenshot.png)" >&2
    exit 1
  fi
  if ! kill -0 "$viewer" 2>/dev/null; then
    echo "run.sh: the viewer ended before showing the document" >&2
    exit 1
  fi
  sleep 0.5
done
if [ -z "$frame" ]; then
  echo "run.sh: the document did not appear (an error box may be up)" >&2
  import -window root "$root/build/screenshot.png" || true
  echo "run.sh: screen saved to $root/build/screenshot.png"
  exit 1
fi

if [ -n "${ZENTREL_BEFORE_SCREENSHOT:-}" ]; then
  $ZENTREL_BEFORE_SCREENSHOT "$frame"
fi
sleep 2 # let the pages paint
import -window "$frame" "$root/build/screenshot.png" 2>/dev/null ||
  import -window root "$root/build/screenshot.png"
echo "run.sh: screenshot saved to $root/build/screenshot.png"

# Close it as a user would: Alt+F4 on the frame.
xdotool windowfocus --sync "$frame" 2>/dev/null || true
xdotool key --clearmodifiers alt+F4 2>/dev/null || true
for _ in $(seq 1 40); do
  kill -0 "$viewer" 2>/dev/null || break
  sleep 0.25
done
if kill -0 "$viewer" 2>/dev/null; then
  stop_viewer
  wait "$viewer" 2>/dev/null || true
  echo "run.sh: the viewer did not close by itself and was stopped"
else
  wait "$viewer" 2>/dev/null || true
fi
