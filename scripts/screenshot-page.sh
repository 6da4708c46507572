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
#   scripts/screenshot-page.sh compare [FILE]
#       "Compare" of the new build of the comparison's test firmware with
#       its old build chosen through "Choose File..." (docs/compare.png)
#   scripts/screenshot-page.sh disassembly [FILE]
#       "Disassembly" of the Cortex-M4 test firmware, the page reached from
#       main's row of "Symbols" with Ctrl+D (docs/disassembly.png)
#   scripts/screenshot-page.sh go-to-address [FILE]
#       Go to Address on "Symbols" of the C++ test program with inlined
#       calls, an address in inlined code typed (docs/go-to-address.png)
#   scripts/screenshot-page.sh resolve-addresses [FILE]
#       Resolve Addresses on "Symbols" of the same program, a backtrace
#       typed into its box (docs/resolve-addresses.png)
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
    # The tree's own search finds an item by its first letters.
    dynamic-symbols) xdotool type --delay 100 "Dynamic Sy" ;;
    # After "Dynamic Symbols" come "ELF Header", "Section Table", "Segment
    # Table" (a library has no section groups), then "Dynamic Section".
    dynamic-section) xdotool type --delay 100 "Dynamic Sy"; sleep 1; xdotool key --repeat 4 --delay 200 Down ;;
    # The item found by its first letters; Tab into the picture, Right to a block.
    memory-map) xdotool type --delay 100 "Mem"; sleep 1; xdotool key Tab; sleep 0.3; xdotool key --repeat 3 --delay 200 Right ;;
    # The last top-level item; Tab to "Choose File...", Space, the old
    # build's path typed in the Open dialog.
    compare)
      xdotool key End; sleep 1; xdotool key Tab; sleep 0.3; xdotool key space; sleep 2
      xdotool type --delay 20 "Z:${ZENTREL_SHOT_OTHER//\//\\}"; sleep 0.5; xdotool key Return; sleep 2 ;;
    # "Symbols" found by typing its name, main found with Ctrl+F, Ctrl+D.
    disassembly)
      xdotool type --delay 100 Sym; sleep 1
      xdotool mousemove --window "$frame" 400 90 click 1; sleep 0.5
      xdotool key ctrl+f; sleep 1
      xdotool type --delay 100 main; xdotool key Return; sleep 1
      xdotool key Escape; sleep 0.5
      xdotool key ctrl+d; sleep 2 ;;
    # "Symbols" found by typing its name; a row clicked, Ctrl+G, an address.
    go-to-address)
      xdotool type --delay 100 Sym; sleep 1
      xdotool mousemove --window "$frame" 400 90 click 1; sleep 0.5
      xdotool key ctrl+g; sleep 1
      xdotool type --delay 150 804903b; sleep 1
      # The dialog is a window of its own: the screen is taken where the
      # frame lies, before run.sh takes the frame alone.
      eval "$(xdotool getwindowgeometry --shell "$frame")"
      import -window root -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$root/build/go-to-address.png" ;;
    resolve-addresses)
      xdotool type --delay 100 Sym; sleep 1
      xdotool mousemove --window "$frame" 400 90 click 1; sleep 0.5
      xdotool key ctrl+shift+g; sleep 1
      xdotool type --delay 20 'Backtrace: 0x0804903b:0x3ffb1230 0x08049069:0x3ffb1250'; xdotool key Return
      xdotool type --delay 20 '#2  main+0x25 in libfoo.so+0x1234'; sleep 1.5
      # The screen round the frame and the dialog, which reaches past it.
      import -window root png:- | convert - -trim +repage "$root/build/resolve-addresses.png" ;;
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

page=${1:?usage: scripts/screenshot-page.sh dynamic-symbols|dynamic-section|memory-map|compare|disassembly|go-to-address|resolve-addresses [FILE]}
case $page in
  dynamic-symbols | dynamic-section) library=${2:-/usr/lib/i386-linux-gnu/libc.so.6} ;;
  memory-map | disassembly) library=${2:-$root/build/windows/fixtures/cortex-m4.elf} ;;
  go-to-address | resolve-addresses) library=${2:-$root/build/windows/fixtures/inline-i386.elf} ;;
  compare)
    library=${2:-$root/build/windows/fixtures/compare-new.elf}
    export ZENTREL_SHOT_OTHER=${3:-$root/build/windows/fixtures/compare-old.elf} ;;
  *) echo "screenshot-page: no such page: $page" >&2; exit 2 ;;
esac
[ -n "${DISPLAY:-}" ] && unset DISPLAY # the virtual display: run.sh saves the screenshot
ZENTREL_BEFORE_SCREENSHOT="$root/scripts/screenshot-page.sh --drive $page" "$root/run.sh" "$library"
if [ "$page" = go-to-address ] || [ "$page" = resolve-addresses ]; then
  cp "$root/build/$page.png" "$root/docs/$page.png"
else
  cp "$root/build/screenshot.png" "$root/docs/$page.png"
fi
echo "screenshot-page: saved docs/$page.png"
