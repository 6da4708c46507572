#!/usr/bin/env bash
# Makes docs/dynamic-symbols.png: ./run.sh on a real 32-bit library (libc by
# default) on a virtual display, its "Dynamic Symbols" page selected from the
# keyboard and sorted by address with a click on the header, as a user would.
#
#   scripts/screenshot-dynamic-symbols.sh [LIBRARY]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = --drive ]; then
  # Called by run.sh with the frame's X window id. The frame is 770 by 580
  # with Wine's own caption and menu; the document is maximised in it, the
  # tree on its left quarter, the list 10 pixels inside the page area.
  frame=$2
  xdotool windowfocus --sync "$frame" 2>/dev/null || true
  # The tree: a click on its first item, then End, the last top-level item.
  xdotool mousemove --window "$frame" 40 62 click 1
  sleep 0.5
  xdotool key End
  sleep 1
  # Column 1 of the list's header: "Address".
  xdotool mousemove --window "$frame" "${ZENTREL_SHOT_HEADER_X:-400}" "${ZENTREL_SHOT_HEADER_Y:-61}" click 1
  sleep 0.5
  xdotool mousemove --window "$frame" 700 560
  exit 0
fi

library=${1:-/usr/lib/i386-linux-gnu/libc.so.6}
[ -n "${DISPLAY:-}" ] && unset DISPLAY # the virtual display: run.sh saves the screenshot
ZENTREL_BEFORE_SCREENSHOT="$root/scripts/screenshot-dynamic-symbols.sh --drive" "$root/run.sh" "$library"
cp "$root/build/screenshot.png" "$root/docs/dynamic-symbols.png"
echo "screenshot-dynamic-symbols: saved docs/dynamic-symbols.png"
