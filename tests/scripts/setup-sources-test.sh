#!/usr/bin/env bash
# scripts/setup.sh's source list for apt-get source, from sample apt source
# files: each case lays out an etc/apt folder and names the list it must give
# (or "none" when the machine has no Debian entry and setup must stop).
set -u
setup=$(cd "$(dirname "$0")/../.." && pwd)/scripts/setup.sh
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
key=/usr/share/keyrings/debian-archive-keyring.gpg

# check NAME EXPECTED: runs the list on $work/NAME, against EXPECTED.
check() {
  local name=$1 expected=$2 actual status
  actual=$(bash "$setup" --print-sources-from "$work/$name" 2>"$work/$name.err")
  status=$?
  if [ "$expected" = none ]; then
    if [ $status -eq 0 ] || ! grep -q "no Debian entry" "$work/$name.err"; then
      echo "FAIL $name: expected no list and a message, got status $status:"
      echo "$actual"; cat "$work/$name.err"
      failures=$((failures + 1))
      return
    fi
  elif [ $status -ne 0 ] || [ "$actual" != "$expected" ]; then
    echo "FAIL $name: status $status"
    echo "expected:"; echo "$expected"
    echo "actual:"; echo "$actual"; cat "$work/$name.err"
    failures=$((failures + 1))
    return
  fi
  echo "ok   $name"
}
# file CASE PATH: the sample file's text from standard input.
file() { mkdir -p "$(dirname "$work/$1/$2")"; cat >"$work/$1/$2"; }

# The classic one-line list: the release, its updates and security.
file one-line sources.list <<'X'
# the release
deb http://ftp.example.org/debian bookworm main contrib non-free-firmware
deb-src http://ftp.example.org/debian bookworm main
deb http://ftp.example.org/debian bookworm-updates main
deb http://security.example.org/debian-security bookworm-security main
X
check one-line "deb-src [signed-by=$key] http://ftp.example.org/debian trixie main"

# A mirror in sources.list.d, with options and a trailing slash; a
# third-party archive that names the release too, under its own keyring;
# a commented-out entry.
file mirror sources.list.d/mirror.list <<'X'
deb [arch=amd64,i386 signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://mirror.example.net/pub/debian/ bookworm main
#deb http://old.example.net/debian bookworm main
X
file mirror sources.list.d/vendor.list <<'X'
deb [ signed-by=/usr/share/keyrings/vendor.gpg ] https://vendor.example.com/apt bookworm main
X
check mirror "deb-src [signed-by=$key] http://mirror.example.net/pub/debian trixie main"

# deb822, as a new Debian install writes it: two URIs in one entry (each
# once), the updates and security entries, a disabled entry, a third-party
# entry with its own suite, fields in another case and a continued value.
file deb822 sources.list.d/debian.sources <<'X'
Types: deb deb-src
URIs: http://a.example.org/debian
 http://b.example.org/debian/
 http://d.example.org/debian/
Suites: bookworm bookworm-updates
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://security.example.org/debian-security
Suites: bookworm-security
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg

Types: deb
URIs: http://disabled.example.org/debian
Suites: bookworm
Components: main
Enabled: no
X
file deb822 sources.list.d/other.sources <<'X'
types: deb
uris: https://nodes.example.com/node_20.x
suites: nodistro
components: main
signed-by: /usr/share/keyrings/nodes.gpg

Types: deb
URIs: http://c.example.org/debian
Suites: stable
Components: contrib main
X
file deb822 sources.list <<'X'
deb http://b.example.org/debian bookworm main
X
check deb822 "deb-src [signed-by=$key] http://b.example.org/debian trixie main
deb-src [signed-by=$key] http://a.example.org/debian trixie main
deb-src [signed-by=$key] http://d.example.org/debian trixie main
deb-src [signed-by=$key] http://c.example.org/debian trixie main"

# No Debian entry: only the updates, security, a third party, no main.
file none sources.list.d/debian.sources <<'X'
Types: deb
URIs: http://security.example.org/debian-security
Suites: bookworm-security
Components: main
X
file none sources.list.d/vendor.list <<'X'
deb https://vendor.example.com/apt nodistro main
deb http://ftp.example.org/debian bookworm contrib
deb http://ftp.example.org/debian bookworm-backports main
X
check none none

# No apt folder at all.
mkdir -p "$work/empty"
check empty none

if [ $failures -ne 0 ]; then
  echo "$failures case(s) failed"
  exit 1
fi
