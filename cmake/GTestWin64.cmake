# GoogleTest for win64, compiled from Debian's googletest sources. Gives
# GTest::gtest and GTest::gtest_main; the root CMakeLists links them statically.
include_guard(GLOBAL)

set(PIXMOOR_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest source tree")
if(NOT EXISTS "${PIXMOOR_GTEST_SOURCE_DIR}/googletest/CMakeLists.txt")
  message(FATAL_ERROR "GoogleTest sources not found in ${PIXMOOR_GTEST_SOURCE_DIR}: run scripts/setup.sh")
endif()

set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
# gtest's pthread path is not meant for MinGW; it uses Win32 primitives then.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt OFF CACHE BOOL "" FORCE)

# SYSTEM keeps warnings from gtest's headers out of our own test builds.
set(_pm_gtest_system "")
if(CMAKE_VERSION VERSION_GREATER_EQUAL 3.25)
  set(_pm_gtest_system SYSTEM)
endif()
add_subdirectory("${PIXMOOR_GTEST_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/_deps/googletest"
                 EXCLUDE_FROM_ALL ${_pm_gtest_system})

# Its sources are not ours: their warnings are no failure of this build.
foreach(t gtest gtest_main)
  target_compile_options(${t} PRIVATE -w -Wno-error)
endforeach()
