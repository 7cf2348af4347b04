# pixmoor_add_gtest(NAME SOURCES ... LIBS ...): one GoogleTest program, run by
# ctest as one test (under the cross-compiling emulator for win64).
if(WIN32)
  include(GTestWin64)
else()
  find_package(GTest REQUIRED)
endif()

# Where the real-file corpus lives (tests skip themselves when it is absent).
set(PIXMOOR_CORPUS_DIR "${PROJECT_SOURCE_DIR}/../shared/corpus" CACHE PATH "Real-file test corpus")

function(pixmoor_add_gtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE PIXMOOR_CORPUS_DIR="${PIXMOOR_CORPUS_DIR}")
  add_test(NAME ${name} COMMAND ${name})
endfunction()
