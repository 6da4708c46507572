#!/usr/bin/env bash
# Makes the README's screenshots of a real 32-bit library's pages: ./run.sh
# on a virtual display, the page selected from the keyboard as a user would.
#
#   scripts/screenshot-page.sh dynamic-symbols [LIBRARY]
#       "Dynamic Symbols" sorted by address with a click on the header
#       (docs/dynamic-symbols.png)
#   scripts/screenshot-page.sh dynamic-section [LIBRARY]
#       "Dynamic Section" (docs/dynamic-section.png)
#   scripts/screenshot-page.sh memory-map [FILE]
#       "Memory Map" of the Cortex-M4 test firmware, its second block
#       selected with Tab and Right (docs/memory-map.png)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

if [ "${1:-}" = --drive ]; then
  # Called by run.sh with the page and the frame's X window id. The frame is
  # 770 by 580 with Wine's own caption and menu; the document is maximised
  # in it, the tree on its left quarter (with the keyboard focus), the list
  # 10 pixels inside the page area.
  page=$2 frame=$3
  xdotool windowfocus --sync "$frame" 2>/dev/null || true
  # A click on the tree's first item, then the item from the keyboard.
  xdotool mousemove --window "$frame" 40 62 click 1
  sleep 0.5
  case $page in
    # The last top-level item before the tables.
    dynamic-symbols) xdotool key End; sleep 0.5; xdotool key --repeat 5 --delay 200 Up ;;
    # After it come "Relocations" and "Notes".
    dynamic-section) xdotool key End; sleep 0.5; xdotool key --repeat 2 --delay 200 Up ;;
    # The last top-level item; Tab into the picture, Right to a block.
    memory-map) xdotool key End; sleep 1; xdotool key Tab; sleep 0.3; xdotool key --repeat 3 --delay 200 Right ;;
  esac
  sleep 1
  if [ "$page" = dynamic-symbols ]; then
    # Column 1 of the list's header: "Address".
    xdotool mousemove --window "$frame" "${ZENTREL_SHOT_HEADER_X:-400}" "${ZENTREL_SHOT_HEADER_Y:-61}" click 1
    sleep 0.5
  fi
  xdotool mousemove --window "$frame" 700 560
  exit 0
fi

page=${1:?usage: scripts/screenshot-page.sh dynamic-symbols|dynamic-section|memory-map [FILE]}
case $page in
  dynamic-symbols | dynamic-section) library=${2:-/usr/lib/i386-linux-gnu/libc.so.6} ;;
  memory-map) library=${2:-$root/build/windows/fixtures/cortex-m4.elf} ;;
  *) echo "screenshot-page: no such page: $page" >&2; exit 2 ;;
esac
[ -n "${DISPLAY:-}" ] && unset DISPLAY # the virtual display: run.sh saves the screenshot
ZENTREL_BEFORE_SCREENSHOT="$root/scripts/screenshot-page.sh --drive $page" "$root/run.sh" "$library"
cp "$root/build/screenshot.png" "$root/docs/$page.png"
echo "screenshot-page: saved docs/$page.png"
