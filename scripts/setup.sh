#!/usr/bin/env bash
# Installs every Debian package the build, the viewer and the tests need.
# Quick no-op when everything is present; uses sudo only when not root.
set -euo pipefail

packages=(
  cmake ninja-build make g++ clang libclang-rt-14-dev clang-format
  g++-mingw-w64-i686-posix mingw-w64-i686-dev binutils-mingw-w64-i686
  libboost-dev googletest libgtest-dev
  binutils gcc-multilib python3
  gcc-arm-none-eabi libnewlib-arm-none-eabi gcc-avr avr-libc gcc-riscv64-unknown-elf
  wine wine32:i386 fonts-wine xvfb x11-utils xdotool imagemagick
  libc6-dev-i386 libc6:i386 libstdc++6:i386 zlib1g:i386 libgcc-s1:i386 libssl3:i386
  libc6-armhf-cross libc6-dev-armhf-cross libc6-mipsel-cross libc6-dev-mipsel-cross
  gcc-arm-none-eabi libnewlib-arm-none-eabi binutils-arm-none-eabi gcc-avr avr-libc gcc-riscv64-unknown-elf libstdc++6:i386
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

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
[ ${#missing[@]} -eq 0 ] && exit 0

echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq
as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
