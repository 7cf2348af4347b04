# pixmoor_add_gtest(NAME SOURCES ... LIBS ...): one GoogleTest program, run by
# ctest as one test (under the cross-compiling emulator, Wine, for win64).
include_guard(GLOBAL)

if(WIN32)
  include(GTestWin64)
else()
  find_package(GTest REQUIRED)
endif()

# Where the real-file corpus lives (tests skip themselves when it is absent).
set(PIXMOOR_CORPUS_DIR "${PROJECT_SOURCE_DIR}/../shared/corpus" CACHE PATH "Real-file test corpus")

# pixmoor_path_for_tests(OUT PATH): an absolute path as the test programs see
# it. Wine maps the Unix root to drive Z:, so an absolute Z: path stays right
# whatever the program's current folder.
function(pixmoor_path_for_tests out path)
  if(WIN32 AND CMAKE_HOST_UNIX)
    set(${out} "Z:${path}" PARENT_SCOPE)
  else()
    set(${out} "${path}" PARENT_SCOPE)
  endif()
endfunction()

get_filename_component(_pm_corpus "${PIXMOOR_CORPUS_DIR}" ABSOLUTE)
pixmoor_path_for_tests(PIXMOOR_CORPUS_DIR_FOR_TESTS "${_pm_corpus}")

# Tests that run under Wine share one prefix (its registry, its files), so they
# take this lock and run one at a time. Tests added with add_test() that start
# Wine programs should set RESOURCE_LOCK ${PIXMOOR_WINE_LOCK} too.
set(PIXMOOR_WINE_LOCK wineprefix)

set(PIXMOOR_TEST_TIMEOUT 300 CACHE STRING "Seconds before ctest stops one test program")

function(pixmoor_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_SOURCES)
    message(FATAL_ERROR "pixmoor_add_gtest(${name}): SOURCES is empty")
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE PIXMOOR_CORPUS_DIR="${PIXMOOR_CORPUS_DIR_FOR_TESTS}")
  add_test(NAME ${name} COMMAND ${name})
  set_tests_properties(${name} PROPERTIES TIMEOUT ${PIXMOOR_TEST_TIMEOUT})
  if(WIN32)
    set_tests_properties(${name} PROPERTIES
      RESOURCE_LOCK ${PIXMOOR_WINE_LOCK}
      ENVIRONMENT "WINEDEBUG=-all")
  endif()
endfunction()
