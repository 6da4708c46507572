#!/usr/bin/env bash
# Installs every Debian package the build, the viewer and the tests need, and
# fetches the third-party sources (Debian's own source packages) into
# third_party/.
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

# Third-party sources are built from the newest Debian release's source
# packages: apt fetches them through a source list of its own (in a folder
# of third_party/, leaving the system's lists alone), made from the machine's
# own Debian entries so that a machine with a mirror uses its mirror; apt
# checks the release's signature and the files' checksums, and dpkg-source
# unpacks each with Debian's patches.
source_suite=trixie
keyring=/usr/share/keyrings/debian-archive-keyring.gpg

# Prints the URI of every entry of Debian's own archive among the apt sources
# under ETC (sources.list, sources.list.d/*.list, and deb822
# sources.list.d/*.sources): a release's suite itself (not -updates,
# -security, -backports), component main, signed by the archive keyring when
# the entry names a keyring at all. Each URI once, in the order found.
debian_archive_uris() { # ETC
  local etc=$1 file
  local -a found=()
  # One entry: TYPES URIS SUITES COMPONENTS SIGNED_BY (lists blank-separated).
  consider() {
    local types=" $1 " uris=$2 suites=" $3 " components=" $4 " signed=$5 suite release=0 uri seen
    case $types in *" deb "* | *" deb-src "*) ;; *) return ;; esac
    case $components in *" main "*) ;; *) return ;; esac
    case $signed in "" | */debian-archive-keyring.gpg | */debian-archive-*-stable.gpg | */debian-archive-*-automatic.gpg) ;;
      *) return ;;
    esac
    for suite in $suites; do
      case $suite in
        buster | bullseye | bookworm | trixie | forky | duke | sid | oldoldstable | oldstable | stable | testing | unstable)
          release=1 ;;
      esac
    done
    [ "$release" = 1 ] || return 0
    for uri in $uris; do
      uri=${uri%/}
      case $uri in cdrom:*) continue ;; esac
      for seen in "${found[@]}"; do [ "$seen" = "$uri" ] && continue 2; done
      found+=("$uri")
    done
  }
  # One-line form: deb [option=value ...] URI SUITE COMPONENT...
  one_line() { # FILE
    local line type options signed option uri suite
    local -a words
    while IFS= read -r line || [ -n "$line" ]; do
      line=${line%%#*}
      read -r -a words <<<"$line"
      [ ${#words[@]} -ge 3 ] || continue
      type=${words[0]}
      words=("${words[@]:1}")
      signed=
      if [[ ${words[0]} == \[* ]]; then
        options=
        while [ ${#words[@]} -gt 0 ]; do
          options+=" ${words[0]}"
          words=("${words[@]:1}")
          [[ $options == *\]* ]] && break
        done
        options=${options//[\[\]]/ }
        for option in $options; do
          case $option in signed-by=*) signed=${option#signed-by=} ;; esac
        done
      fi
      [ ${#words[@]} -ge 3 ] || continue
      uri=${words[0]} suite=${words[1]}
      consider "$type" "$uri" "$suite" "${words[*]:2}" "$signed"
    done <"$1"
  }
  # deb822 form: paragraphs of Field: value, values continued on indented
  # lines, paragraphs separated by blank lines.
  deb822() { # FILE
    local line field= types= uris= suites= components= signed= enabled=yes
    flush() {
      [ "${enabled,,}" = no ] || consider "$types" "$uris" "$suites" "$components" "$signed"
      field= types= uris= suites= components= signed= enabled=yes
    }
    while IFS= read -r line || [ -n "$line" ]; do
      [[ $line == \#* ]] && continue
      if [[ -z ${line//[[:space:]]/} ]]; then
        flush
        continue
      fi
      local value
      if [[ $line == [[:space:]]* ]]; then
        value=$line
      else
        field=${line%%:*}
        field=${field,,}
        value=${line#*:}
      fi
      case $field in
        types) types+=" $value" ;;
        uris) uris+=" $value" ;;
        suites) suites+=" $value" ;;
        components) components+=" $value" ;;
        signed-by) [ -n "$signed" ] || read -r signed _ <<<"$value" ;;
        enabled) read -r enabled _ <<<"$value" ;;
      esac
    done <"$1"
    flush
  }
  [ -f "$etc/sources.list" ] && one_line "$etc/sources.list"
  for file in "$etc"/sources.list.d/*.list; do [ -f "$file" ] && one_line "$file"; done
  for file in "$etc"/sources.list.d/*.sources; do [ -f "$file" ] && deb822 "$file"; done
  [ ${#found[@]} -eq 0 ] || printf '%s\n' "${found[@]}"
}

# The deb-src lines of SUITE at the machine's Debian archive URIs under ETC;
# none (and a status of 1) when the machine has no Debian entry.
debian_source_list() { # ETC SUITE
  local uris uri
  uris=$(debian_archive_uris "$1")
  [ -n "$uris" ] || return 1
  while read -r uri; do
    echo "deb-src [signed-by=$keyring] $uri $2 main"
  done <<<"$uris"
}

# Fetches Debian SUITE's source package PACKAGE of upstream VERSION and
# unpacks it as third_party/DEST; nothing when DEST holds KEEP (a file that
# only a complete unpack has). apt's lists, the downloads and the unpack are
# in a folder of their own beside DEST, so a fetch that stops half-way or
# another checkout's fetch at the same time leaves no half-built DEST.
fetch_source() { # PACKAGE VERSION SUITE DEST KEEP
  local package=$1 version=$2 suite=$3 dest=$4 keep=$5
  local dir=$root/third_party
  [ -f "$dir/$dest/$keep" ] && return 0
  echo "setup: fetching $dest $version (Debian $suite source package $package)"
  mkdir -p "$dir"
  local work
  work=$(mktemp -d "$dir/.fetch-$package.XXXXXX")
  # shellcheck disable=SC2064 # the folder is known now
  trap "rm -rf '$work'" EXIT
  mkdir -p "$work/apt/lists/partial" "$work/apt/cache/archives/partial"
  if ! debian_source_list /etc/apt "$suite" >"$work/apt/sources.list"; then
    echo "setup: the machine's apt sources (/etc/apt/sources.list, /etc/apt/sources.list.d/) name no entry of" \
         "Debian's own archive (a release's suite, component main), so the source package $package cannot" \
         "be fetched through them: add one, or unpack $package $version into third_party/$dest by hand." >&2
    exit 1
  fi
  local options=(-o Dir::Etc::SourceList="$work/apt/sources.list" -o Dir::Etc::SourceParts=/nonexistent
                 -o Dir::State::Lists="$work/apt/lists" -o Dir::Cache="$work/apt/cache"
                 -o APT::Sandbox::User=root -qq)
  apt-get "${options[@]}" update
  (cd "$work" && apt-get "${options[@]}" source "$package" >/dev/null)
  local unpacked
  unpacked=$(find "$work" -maxdepth 1 -type d -name "$package-$version*" | head -n 1)
  if [ -z "$unpacked" ]; then
    echo "setup: Debian $suite no longer has $package $version" >&2
    exit 1
  fi
  rm -rf "${dir:?}/$dest"
  mv "$unpacked" "$dir/$dest"
  rm -rf "$work"
  trap - EXIT
}

fetch_sources() {
  fetch_source dwarfutils 0.11.1 "$source_suite" libdwarf src/lib/libdwarf/libdwarf.h
  fetch_source capstone 5.0.7 "$source_suite" capstone include/capstone/capstone.h
}

# Only the source list that a machine's sources give, for its test.
if [ "${1:-}" = --print-sources-from ]; then
  debian_source_list "$2" "${3:-$source_suite}" || { echo "setup: no Debian entry under $2" >&2; exit 1; }
  exit 0
fi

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
  fetch_sources
  exit 0
fi

echo "setup: installing ${missing[*]}"
if ! dpkg --print-foreign-architectures | grep -qx i386; then
  as_root dpkg --add-architecture i386
fi
export DEBIAN_FRONTEND=noninteractive
as_root apt-get update -qq
as_root apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fetch_sources
