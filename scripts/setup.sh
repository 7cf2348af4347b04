#!/usr/bin/env bash
# Installs every Debian package the build and tests need (wine32 and the
# i686 compilers for the win32 tree: the i386 architecture is added for
# them), and brings libjpeg-turbo's Debian source package for the Windows
# builds. Safe to run
# again: when everything is there it changes nothing and needs no root.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-tools
  g++-mingw-w64-i686 binutils-mingw-w64-i686
  wine wine64 wine32:i386 libwine-dev xvfb x11-utils imagemagick
  nasm libjpeg-dev libpng-dev
  libexiv2-dev libvips-dev
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm
  dpkg-dev zip
)

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
# CMake (cmake/LibjpegWin64.cmake) takes the tarball from this folder.
deps=${PIXMOOR_DEPS_DIR:-$root/build/_deps}
tarball=libjpeg-turbo_2.1.5.orig.tar.gz

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -eq 0 ] && [ -f "$deps/$tarball" ]; then
  echo "setup: packages present; $tarball present in $deps"
  exit 0
fi

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null; then
    sudo "$@"
  else
    echo "setup: '$*' needs root, and sudo is not installed" >&2
    exit 1
  fi
}

updated=""
apt_update() {
  [ -n "$updated" ] && return 0
  as_root apt-get update -q
  updated=1
}

# Debian's source packages can be fetched once a deb-src entry exists.
add_source_entry() {
  local dir=/etc/apt/sources.list.d
  if [ -f $dir/pixmoor-src.sources ] || [ -f $dir/pixmoor-src.list ]; then
    return 0
  fi
  if [ -f $dir/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' $dir/debian.sources | as_root tee $dir/pixmoor-src.sources >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' | as_root tee $dir/pixmoor-src.list >/dev/null
  fi
  updated=""  # the new entry is read by the next update
}

# wine32 is an i386 package: the architecture comes first, and its lists
# with the next update.
add_i386() {
  dpkg --print-foreign-architectures | grep -qx i386 && return 0
  as_root dpkg --add-architecture i386
  updated=""
}

if [ ${#missing[@]} -gt 0 ]; then
  export DEBIAN_FRONTEND=noninteractive
  add_i386
  apt_update
  as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
echo "setup: packages present"

if [ ! -f "$deps/$tarball" ]; then
  mkdir -p "$deps"
  fetch() { (cd "$deps" && apt-get source --download-only -q libjpeg-turbo >/dev/null 2>&1); }
  if ! fetch; then
    # No deb-src entry yet, or its lists never read on this machine.
    add_source_entry
    apt_update
    fetch || { echo "setup: could not download libjpeg-turbo's source package" >&2; exit 1; }
  fi
  if [ ! -f "$deps/$tarball" ]; then
    echo "setup: the source package did not bring $tarball (found: $(cd "$deps" && ls))" >&2
    exit 1
  fi
fi
echo "setup: $tarball present in $deps"
