#!/usr/bin/env bash
# Installs every Debian package the build, the viewer and the tests need, and
# fetches libdwarf's source (Debian's own source package) into third_party/.
# Quick no-op when everything is present; uses sudo only when not root.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)

packages=(
  # The native build, its sanitizers' and libFuzzer's runtime, the code style.
  cmake ninja-build make g++ clang libclang-rt-14-dev clang-format
  # The Windows build: the mingw-w64 cross compiler and its binutils.
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  # Headers and the test framework of every build.
  libboost-dev googletest libgtest-dev
  # libdwarf: its Debian source unpacked, zlib for both builds.
  dpkg-dev zlib1g-dev libz-mingw-w64-dev
  # The fixtures and the oracles: as, ld, readelf, size, gcc -m32,
  # llvm-dwarfdump, and python3 for scripts/readelf-names.
  binutils gcc-multilib python3 llvm
  # The firmware fixtures (Cortex-M, AVR, RISC-V) and arm-none-eabi-size,
  # -nm and -addr2line as their oracles.
  gcc-arm-none-eabi libnewlib-arm-none-eabi binutils-arm-none-eabi gcc-avr avr-libc gcc-riscv64-unknown-elf
  # Debian's own files the tests read: i386 libraries (libubsan with its
  # debug sections for the DWARF tests), the ARM, MIPS and x32 C libraries.
  libc6-dev-i386 libc6:i386 libstdc++6:i386 zlib1g:i386 libgcc-s1:i386 libssl3:i386 lib32ubsan1
  libc6-armhf-cross libc6-dev-armhf-cross libc6-mipsel-cross libc6-dev-mipsel-cross libc6-x32
  # Running the viewer: Wine on a virtual display; xdotool and imagemagick
  # find and capture its window (run.sh, scripts/screenshot-page.sh).
  wine wine32:i386 fonts-wine xvfb x11-utils xdotool imagemagick
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

# libdwarf is built from the newest Debian release's source package: apt
# fetches it through a source list of its own (in third_party/apt, leaving the
# system's lists alone), checks the release's signature and the files'
# checksums, and dpkg-source unpacks it with Debian's patches.
libdwarf_suite=trixie
libdwarf_version=0.11.1
fetch_libdwarf() {
  local dir=$root/third_party
  [ -f "$dir/libdwarf/src/lib/libdwarf/libdwarf.h" ] && return 0
  echo "setup: fetching libdwarf $libdwarf_version (Debian $libdwarf_suite source package dwarfutils)"
  rm -rf "$dir/apt" "$dir/libdwarf" "$dir"/dwarfutils*
  mkdir -p "$dir/apt/lists/partial" "$dir/apt/cache/archives/partial"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
       "http://deb.debian.org/debian $libdwarf_suite main" >"$dir/apt/sources.list"
  local options=(-o Dir::Etc::SourceList="$dir/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
                 -o Dir::State::Lists="$dir/apt/lists" -o Dir::Cache="$dir/apt/cache"
                 -o APT::Sandbox::User=root -qq)
  apt-get "${options[@]}" update
  (cd "$dir" && apt-get "${options[@]}" source dwarfutils >/dev/null)
  local unpacked
  unpacked=$(find "$dir" -maxdepth 1 -type d -name "dwarfutils-$libdwarf_version*" | head -n 1)
  if [ -z "$unpacked" ]; then
    echo "setup: Debian $libdwarf_suite no longer has libdwarf $libdwarf_version" >&2
    exit 1
  fi
  mv "$unpacked" "$dir/libdwarf"
  rm -rf "$dir/apt" "$dir"/dwarfutils_*
}

missing=()
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  missing=("${packages[@]}")
else
  for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      missing+=("$p")
    fi
  done
fi
if [ ${#missing[@]} -eq 0 ]; then
  fetch_libdwarf
  exit 0
fi

echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq
as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fetch_libdwarf
