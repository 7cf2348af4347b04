# libjpeg-turbo built from Debian's source tarball with the fuzz tree's own
# instrumentation, so that libFuzzer sees inside the decoder: Debian's shared
# library is opaque to it and would leave the JPEG targets fuzzing blind.
# Built once per build tree at configure time (plain C, no SIMD, AddressSanitizer
# and coverage) and swapped in behind pixmoor::jpeg. Without the tarball the
# tree fuzzes against Debian's library and says so.
set(PIXMOOR_DEPS_DIR "${PROJECT_SOURCE_DIR}/build/_deps" CACHE PATH
    "Folder holding downloaded source tarballs (filled by scripts/setup.sh)")
set(_pm_fj_tarball "${PIXMOOR_DEPS_DIR}/libjpeg-turbo_2.1.5.orig.tar.gz")
set(_pm_fj_sha256 254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c)
set(_pm_fj_root  "${CMAKE_BINARY_DIR}/_deps/libjpeg-fuzz")
set(_pm_fj_src   "${_pm_fj_root}/src/libjpeg-turbo-2.1.5")
set(_pm_fj_build "${_pm_fj_root}/build")
set(_pm_fj_lib   "${_pm_fj_build}/libjpeg.a")
set(_pm_fj_stamp "${_pm_fj_root}/built.stamp")
set(_pm_fj_flags "-O1 -g -fno-omit-frame-pointer -fsanitize=address,fuzzer-no-link")

if(NOT EXISTS "${_pm_fj_tarball}")
  message(STATUS "Fuzzing against the system libjpeg (no ${_pm_fj_tarball}: run scripts/setup.sh)")
  return()
endif()

set(_pm_fj_key "${_pm_fj_sha256};${CMAKE_C_COMPILER};${_pm_fj_flags}")
set(_pm_fj_have "")
if(EXISTS "${_pm_fj_stamp}" AND EXISTS "${_pm_fj_lib}")
  file(READ "${_pm_fj_stamp}" _pm_fj_have)
endif()

function(_pm_fj_run what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    file(WRITE "${_pm_fj_root}/${what}.log" "${out}")
    message(FATAL_ERROR "instrumented libjpeg-turbo: ${what} failed (${rc}); log: ${_pm_fj_root}/${what}.log")
  endif()
endfunction()

if(NOT _pm_fj_have STREQUAL _pm_fj_key)
  file(SHA256 "${_pm_fj_tarball}" _pm_fj_got)
  if(NOT _pm_fj_got STREQUAL _pm_fj_sha256)
    message(FATAL_ERROR "${_pm_fj_tarball} has SHA-256 ${_pm_fj_got}, expected ${_pm_fj_sha256}")
  endif()
  message(STATUS "Building instrumented libjpeg-turbo 2.1.5 for fuzzing")
  file(REMOVE_RECURSE "${_pm_fj_root}")
  file(MAKE_DIRECTORY "${_pm_fj_root}/src" "${_pm_fj_build}")
  file(ARCHIVE_EXTRACT INPUT "${_pm_fj_tarball}" DESTINATION "${_pm_fj_root}/src")
  _pm_fj_run(configure "${CMAKE_COMMAND}" -S "${_pm_fj_src}" -B "${_pm_fj_build}" -G "${CMAKE_GENERATOR}"
    "-DCMAKE_C_COMPILER=${CMAKE_C_COMPILER}" "-DCMAKE_C_FLAGS=${_pm_fj_flags}"
    -DCMAKE_BUILD_TYPE=None -DCMAKE_POSITION_INDEPENDENT_CODE=ON
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF -DWITH_SIMD=OFF
    -DWITH_JPEG8=OFF -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON)
  _pm_fj_run(build "${CMAKE_COMMAND}" --build "${_pm_fj_build}" --target jpeg-static -j 4)
  file(WRITE "${_pm_fj_stamp}" "${_pm_fj_key}")
endif()

add_library(pixmoor_fuzz_jpeg STATIC IMPORTED GLOBAL)
set_target_properties(pixmoor_fuzz_jpeg PROPERTIES
  IMPORTED_LOCATION "${_pm_fj_lib}"
  INTERFACE_INCLUDE_DIRECTORIES "${_pm_fj_src};${_pm_fj_build}")
# pixmoor::jpeg is the interface every library links; point it here.
set_property(TARGET pixmoor_jpeg PROPERTY INTERFACE_LINK_LIBRARIES pixmoor_fuzz_jpeg)
message(STATUS "Fuzzing against instrumented libjpeg-turbo (${_pm_fj_lib})")
