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

# Tests under Wine run side by side: each makes its own copy of one template
# prefix (the wine_prefix_template test makes it first, once per tree) with
# a wineserver and an X display of its own. They share nothing that needs a
# lock.
set(PIXMOOR_TEST_TIMEOUT 300 CACHE STRING "Seconds before ctest stops one test program")
if(WIN32)
  set(PIXMOOR_WINE_TEMPLATE "${CMAKE_BINARY_DIR}/wine-template")
  if(NOT TEST wine_prefix_template)
    add_test(NAME wine_prefix_template
      COMMAND bash ${PROJECT_SOURCE_DIR}/tests/support/wine-template.sh ${PIXMOOR_WINE_TEMPLATE})
    set_tests_properties(wine_prefix_template PROPERTIES
      FIXTURES_SETUP wine_template TIMEOUT ${PIXMOOR_TEST_TIMEOUT})
  endif()
endif()

# pixmoor_wine_tests(TEST... [ENVIRONMENT NAME=VALUE...]): tests that start
# Wine programs, each in a prefix copied from the template.
function(pixmoor_wine_tests)
  cmake_parse_arguments(ARG "" "" "ENVIRONMENT" ${ARGN})
  set(env "WINEDEBUG=-all" "PIXMOOR_WINE_TEMPLATE=${PIXMOOR_WINE_TEMPLATE}" ${ARG_ENVIRONMENT})
  set_tests_properties(${ARG_UNPARSED_ARGUMENTS} PROPERTIES
    TIMEOUT ${PIXMOOR_TEST_TIMEOUT}
    FIXTURES_REQUIRED wine_template
    ENVIRONMENT "${env}")
endfunction()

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
    pixmoor_wine_tests(${name})
  endif()
endfunction()
