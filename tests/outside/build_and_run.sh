#!/bin/sh
# Configures and builds the outside program against the project, then runs it
# on a sample NEF. Arguments: program source, project source, build folder,
# C++ compiler, make_samples.
set -eu
src=$1 project=$2 build=$3 cxx=$4 samples=$5
# A fresh tree each time: a cache left by another compiler spelling would make
# cmake start over without the options below.
rm -rf "$build"
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER="$cxx" \
  -DPIXMOOR_SOURCE_DIR="$project" >"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
cmake --build "$build" -j "${PIXMOOR_JOBS:-2}" >>"$build.log" 2>&1 || { cat "$build.log"; exit 1; }
"$samples" "$build/samples" >/dev/null
"$build/outside_program" "$build/samples/landscape.nef"
