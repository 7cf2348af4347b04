# libjpeg-turbo 2.1.5 (the release Debian's libjpeg-dev ships) built from
# Debian's source tarball, fetched by scripts/setup.sh into PIXMOOR_DEPS_DIR,
# as a static library at configure time, once per build tree and flavour:
#
#   pixmoor_build_libjpeg(TARGET
#     FOLDER NAME          below the tree's _deps folder
#     WHAT TEXT            for the status and error messages
#     [OPTIONAL RESULT]    without the tarball set RESULT to FALSE and return
#     [KEY VALUE...]       whatever else changes the library's bytes
#     CONFIGURE ARGS...)   the flavour's options for libjpeg-turbo's configure
#
# defines the imported static library TARGET with jpeglib.h's folder (the
# source) and jconfig.h's (the build) as its include folders.
include_guard(GLOBAL)

set(PIXMOOR_DEPS_DIR "${PROJECT_SOURCE_DIR}/build/_deps" CACHE PATH
    "Folder holding downloaded source tarballs (filled by scripts/setup.sh)")
set(PIXMOOR_LIBJPEG_TARBALL "${PIXMOOR_DEPS_DIR}/libjpeg-turbo_2.1.5.orig.tar.gz" CACHE FILEPATH
    "libjpeg-turbo 2.1.5 source tarball")
set(PIXMOOR_LIBJPEG_SHA256 254f3642b04e309fee775123133c6464181addc150499561020312ec61c1bf7c)

function(_pm_libjpeg_run root what)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE out)
  if(NOT rc EQUAL 0)
    file(WRITE "${root}/${what}.log" "${out}")
    message(FATAL_ERROR "libjpeg-turbo ${what} failed (${rc}); log: ${root}/${what}.log\n${out}")
  endif()
endfunction()

function(pixmoor_build_libjpeg target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "FOLDER;WHAT;OPTIONAL" "KEY;CONFIGURE")
  set(root  "${CMAKE_BINARY_DIR}/_deps/${arg_FOLDER}")
  set(src   "${root}/src/libjpeg-turbo-2.1.5")
  set(build "${root}/build")
  set(lib   "${build}/libjpeg.a")
  set(stamp "${root}/built.stamp")

  # Anything that changes the library's bytes goes into the stamp; a second
  # configure with the same stamp reuses the library.
  set(key "${PIXMOOR_LIBJPEG_SHA256};${CMAKE_C_COMPILER};${arg_KEY};${arg_CONFIGURE}")
  set(have "")
  if(EXISTS "${stamp}" AND EXISTS "${lib}")
    file(READ "${stamp}" have)
  endif()

  if(NOT have STREQUAL key)
    if(NOT EXISTS "${PIXMOOR_LIBJPEG_TARBALL}")
      if(arg_OPTIONAL)
        set(${arg_OPTIONAL} FALSE PARENT_SCOPE)
        return()
      endif()
      message(FATAL_ERROR "Missing ${PIXMOOR_LIBJPEG_TARBALL}: run scripts/setup.sh "
                          "(it downloads Debian's libjpeg-turbo source package)")
    endif()
    file(SHA256 "${PIXMOOR_LIBJPEG_TARBALL}" got)
    if(NOT got STREQUAL PIXMOOR_LIBJPEG_SHA256)
      message(FATAL_ERROR "${PIXMOOR_LIBJPEG_TARBALL} has SHA-256 ${got}, expected ${PIXMOOR_LIBJPEG_SHA256}")
    endif()

    message(STATUS "Building libjpeg-turbo 2.1.5 ${arg_WHAT}")
    file(REMOVE_RECURSE "${root}")
    file(MAKE_DIRECTORY "${root}/src" "${build}")
    file(ARCHIVE_EXTRACT INPUT "${PIXMOOR_LIBJPEG_TARBALL}" DESTINATION "${root}/src")

    cmake_host_system_information(RESULT cores QUERY NUMBER_OF_LOGICAL_CORES)
    if(cores GREATER 4)
      set(cores 4)
    endif()
    _pm_libjpeg_run("${root}" configure "${CMAKE_COMMAND}" -S "${src}" -B "${build}" -G "${CMAKE_GENERATOR}"
      -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_TURBOJPEG=OFF
      -DWITH_JPEG8=OFF -DWITH_ARITH_DEC=ON -DWITH_ARITH_ENC=ON
      ${arg_CONFIGURE})
    _pm_libjpeg_run("${root}" build "${CMAKE_COMMAND}" --build "${build}" --target jpeg-static -j ${cores})
    if(NOT EXISTS "${lib}")
      message(FATAL_ERROR "libjpeg-turbo built, but ${lib} is missing")
    endif()
    file(WRITE "${stamp}" "${key}")
  endif()

  add_library(${target} STATIC IMPORTED GLOBAL)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION "${lib}"
    INTERFACE_INCLUDE_DIRECTORIES "${src};${build}")
  if(arg_OPTIONAL)
    set(${arg_OPTIONAL} TRUE PARENT_SCOPE)
  endif()
endfunction()
