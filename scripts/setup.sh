#!/usr/bin/env bash
# Installs every Debian package the build and tests need. Safe to run again.
set -euo pipefail

packages=(
  cmake ninja-build g++ make pkg-config
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-tools
  wine wine64 libwine-dev xvfb x11-utils imagemagick
  nasm libjpeg-dev libpng-dev
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-14-dev llvm
  dpkg-dev
)

as_root() { if [ "$(id -u)" -eq 0 ]; then "$@"; else sudo "$@"; fi; }

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

# Debian's source packages are needed for libjpeg-turbo on win64.
srcfile=/etc/apt/sources.list.d/pixmoor-src.sources
if [ ! -f "$srcfile" ]; then
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources | as_root tee "$srcfile" >/dev/null
  else
    grep -h '^deb ' /etc/apt/sources.list 2>/dev/null | sed 's/^deb /deb-src /' | as_root tee /etc/apt/sources.list.d/pixmoor-src.list >/dev/null
    srcfile=/etc/apt/sources.list.d/pixmoor-src.list
  fi
  need_update=1
fi

if [ ${#missing[@]} -gt 0 ] || [ -n "${need_update:-}" ]; then
  export DEBIAN_FRONTEND=noninteractive
  as_root apt-get update -q
  [ ${#missing[@]} -gt 0 ] && as_root apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
echo "setup: packages present"

# libjpeg-turbo's source for the win64 build, from Debian's source package.
# CMake (cmake/LibjpegWin64.cmake) takes the tarball from this folder.
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
deps=${PIXMOOR_DEPS_DIR:-$root/build/_deps}
tarball=libjpeg-turbo_2.1.5.orig.tar.gz
if [ ! -f "$deps/$tarball" ]; then
  mkdir -p "$deps"
  fetch() { (cd "$deps" && apt-get source --download-only -q libjpeg-turbo >/dev/null 2>&1); }
  if ! fetch; then
    # The source lists may never have been read on this machine.
    as_root apt-get update -q
    fetch || { echo "setup: could not download libjpeg-turbo's source package" >&2; exit 1; }
  fi
  if [ ! -f "$deps/$tarball" ]; then
    echo "setup: the source package did not bring $tarball (found: $(cd "$deps" && ls))" >&2
    exit 1
  fi
fi
echo "setup: $tarball present in $deps"
