# shellcheck shell=bash
# Sourced by test.sh, demo.sh and demo-wine.sh, so that each builds a tree
# the same way:
#
#   $pixmoor_root             the project folder
#   $jobs                     build parallelism: PIXMOOR_JOBS, else min(nproc, 8)
#   $test_jobs                Wine tests at once: PIXMOOR_TEST_JOBS, else $jobs
#   configure_tree TREE DIR   cmake -S $pixmoor_root -B DIR with TREE's options
#                             (native, asan, win64, win32, fuzz)

pixmoor_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

jobs=${PIXMOOR_JOBS:-$(nproc)}
[ -z "${PIXMOOR_JOBS:-}" ] && [ "$jobs" -gt 8 ] && jobs=8
test_jobs=${PIXMOOR_TEST_JOBS:-$jobs}

configure_tree() {
  local tree=$1 dir=$2
  local -a options
  case $tree in
    native) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=gcc -DCMAKE_CXX_COMPILER=g++) ;;
    asan) options=(-DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                   -DPIXMOOR_SANITIZE=ON) ;;
    win64) options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$pixmoor_root/cmake/toolchain-mingw64.cmake"
                    -DPIXMOOR_WIN32_TREE="$pixmoor_root/build/win32") ;;
    # The 32-bit DLL for 32-bit programs, and its tests.
    win32) options=(-DCMAKE_BUILD_TYPE=Release -DCMAKE_TOOLCHAIN_FILE="$pixmoor_root/cmake/toolchain-mingw32.cmake") ;;
    fuzz) options=(-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++
                   -DPIXMOOR_FUZZ=ON) ;;
    *) echo "configure_tree: unknown tree '$tree'" >&2; return 2 ;;
  esac
  cmake -S "$pixmoor_root" -B "$dir" -G Ninja "${options[@]}"
}
