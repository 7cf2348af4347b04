# pixmoor::jpeg for the Windows trees (win64, and win32 for the 32-bit
# DLL): libjpeg-turbo built with the tree's cross toolchain as a static
# library, with SIMD (cmake/LibjpegBuild.cmake).
include_guard(GLOBAL)
include(LibjpegBuild)

find_program(PIXMOOR_NASM nasm)
if(NOT PIXMOOR_NASM)
  message(FATAL_ERROR "nasm is needed for libjpeg-turbo's SIMD code: run scripts/setup.sh")
endif()

pixmoor_build_libjpeg(pixmoor::jpeg
  FOLDER libjpeg-turbo
  WHAT "for ${PIXMOOR_MINGW_TRIPLE} (static, SIMD)"
  KEY "${CMAKE_TOOLCHAIN_FILE}" "${PIXMOOR_NASM}"
  CONFIGURE
    "-DCMAKE_TOOLCHAIN_FILE=${CMAKE_TOOLCHAIN_FILE}"
    -DCMAKE_BUILD_TYPE=Release
    "-DCMAKE_INSTALL_PREFIX=${CMAKE_BINARY_DIR}/_deps/libjpeg-turbo/install"
    "-DCMAKE_ASM_NASM_COMPILER=${PIXMOOR_NASM}"
    -DWITH_SIMD=ON -DREQUIRE_SIMD=ON)
