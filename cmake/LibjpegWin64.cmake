# pixmoor::jpeg for win64: libjpeg-turbo 2.1.5 (the release Debian's libjpeg-dev
# ships) built once per build tree as a static library, with SIMD, at configure
# time. The source tarball comes from Debian's source package, fetched by
# scripts/setup.sh into PIXMOOR_DEPS_DIR.
include_guard(GLOBAL)

set(PIXMOOR_DEPS_DIR "${PROJECT_SOURCE_DIR}/build/_deps" CACHE PATH
    "Folder holding downloaded source tarballs (filled by scripts/setup.sh)")
set(PIXMOOR_LIBJPEG_TARBALL "${PIXMOOR_DEPS_DIR}/libjpeg-turbo_2.1.5.orig.tar.gz" CACHE FILEPATH
    "libjpeg-turbo 2.1.5 source tarball")
set(_pm_jpeg_sha256 254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c)

set(_pm_jpeg_root  "${CMAKE_BINARY_DIR}/_deps/libjpeg-turbo")
set(_pm_jpeg_src   "${_pm_jpeg_root}/src/libjpeg-turbo-2.1.5")
set(_pm_jpeg_build "${_pm_jpeg_root}/build")
set(_pm_jpeg_lib   "${_pm_jpeg_build}/libjpeg.a")
set(_pm_jpeg_stamp "${_pm_jpeg_root}/built.stamp")

find_program(PIXMOOR_NASM nasm)
if(NOT PIXMOOR_NASM)
  message(FATAL_ERROR "nasm is needed for libjpeg-turbo's SIMD code: run scripts/setup.sh")
endif()

# Anything that changes the library's bytes goes into the stamp; a second
# configure with the same stamp reuses the library.
set(_pm_jpeg_key "${_pm_jpeg_sha256};${CMAKE_C_COMPILER};${CMAKE_TOOLCHAIN_FILE};${PIXMOOR_NASM}")
set(_pm_jpeg_have "")
if(EXISTS "${_pm_jpeg_stamp}" AND EXISTS "${_pm_jpeg_lib}")
  file(READ "${_pm_jpeg_stamp}" _pm_jpeg_have)
endif()

function(_pm_jpeg_run what)
  execute_process(COMMAND ${ARGN}
    RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    file(WRITE "${_pm_jpeg_root}/${what}.log" "${out}")
    message(FATAL_ERROR "libjpeg-turbo ${what} failed (${rc}); log: ${_pm_jpeg_root}/${what}.log\n${out}")
  endif()
endfunction()

if(NOT _pm_jpeg_have STREQUAL _pm_jpeg_key)
  if(NOT EXISTS "${PIXMOOR_LIBJPEG_TARBALL}")
    message(FATAL_ERROR "Missing ${PIXMOOR_LIBJPEG_TARBALL}: run scripts/setup.sh "
                        "(it downloads Debian's libjpeg-turbo source package)")
  endif()
  file(SHA256 "${PIXMOOR_LIBJPEG_TARBALL}" _pm_jpeg_got)
  if(NOT _pm_jpeg_got STREQUAL _pm_jpeg_sha256)
    message(FATAL_ERROR "${PIXMOOR_LIBJPEG_TARBALL} has SHA-256 ${_pm_jpeg_got}, expected ${_pm_jpeg_sha256}")
  endif()

  message(STATUS "Building libjpeg-turbo 2.1.5 for win64 (static, SIMD)")
  file(REMOVE_RECURSE "${_pm_jpeg_root}")
  file(MAKE_DIRECTORY "${_pm_jpeg_root}/src" "${_pm_jpeg_build}")
  file(ARCHIVE_EXTRACT INPUT "${PIXMOOR_LIBJPEG_TARBALL}" DESTINATION "${_pm_jpeg_root}/src")

  cmake_host_system_information(RESULT _pm_cores QUERY NUMBER_OF_LOGICAL_CORES)
  if(_pm_cores GREATER 4)
    set(_pm_cores 4)
  endif()

  _pm_jpeg_run(configure "${CMAKE_COMMAND}" -S "${_pm_jpeg_src}" -B "${_pm_jpeg_build}"
    -G "${CMAKE_GENERATOR}"
    "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_INSTALL_PREFIX=${_pm_jpeg_root}/install"
    "-DCMAKE_ASM_NASM_COMPILER=${PIXMOOR_NASM}"
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON
    -DWITH_TURBOJPEG=OFF -DWITH_SIMD=ON -DREQUIRE_SIMD=ON
    -DWITH_JPEG8=OFF -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON)
  _pm_jpeg_run(build "${CMAKE_COMMAND}" --build "${_pm_jpeg_build}" --target jpeg-static -j ${_pm_cores})
  if(NOT EXISTS "${_pm_jpeg_lib}")
    message(FATAL_ERROR "libjpeg-turbo built, but ${_pm_jpeg_lib} is missing")
  endif()
  file(WRITE "${_pm_jpeg_stamp}" "${_pm_jpeg_key}")
endif()

# jpeglib.h and friends from the source, jconfig.h generated in the build tree.
add_library(pixmoor::jpeg STATIC IMPORTED GLOBAL)
set_target_properties(pixmoor::jpeg PROPERTIES
  IMPORTED_LOCATION "${_pm_jpeg_lib}"
  INTERFACE_INCLUDE_DIRECTORIES "${_pm_jpeg_src};${_pm_jpeg_build}")
