# libjpeg-turbo with the fuzz tree's own instrumentation, so that libFuzzer
# sees inside the decoder: Debian's shared library is opaque to it and would
# leave the JPEG targets fuzzing blind. Plain C, no SIMD, AddressSanitizer
# and coverage (cmake/LibjpegBuild.cmake), swapped in behind pixmoor::jpeg.
# Without the tarball the tree fuzzes against Debian's library and says so.
include(LibjpegBuild)

set(_pm_fj_flags "-O1 -g -fno-omit-frame-pointer -fsanitize=address,fuzzer-no-link")
pixmoor_build_libjpeg(pixmoor_fuzz_jpeg
  FOLDER libjpeg-fuzz
  WHAT "instrumented for fuzzing"
  OPTIONAL _pm_fj_built
  CONFIGURE
    "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}" "-DCMAKE_C_FLAGS=${_pm_fj_flags}"
    -DCMAKE_BUILD_TYPE=None -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    -DWITH_SIMD=OFF)
if(NOT _pm_fj_built)
  message(STATUS "Fuzzing against the system libjpeg (no ${PIXMOOR_LIBJPEG_TARBALL}: run scripts/setup.sh)")
  return()
endif()

# pixmoor::jpeg is the interface every library links; point it here.
set_property(TARGET pixmoor_jpeg PROPERTY INTERFACE_LINK_LIBRARIES pixmoor_fuzz_jpeg)
message(STATUS "Fuzzing against instrumented libjpeg-turbo")
