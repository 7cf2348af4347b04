# pixmoor_host_generator(PROGRAM
#   LIBRARY TARGET   the drawing code as a library, which the native tree's
#   SOURCES FILES... tests link
#   MAIN FILE        the program's main()
#   HEADERS FILES... what the sources include, for rebuilds
#   [USES TARGETS...] platform-free libraries of the project it links (a
#                     cross build compiles their sources in)
#   OUTPUTS FILES... the files the program writes when run with ARGS
#   ARGS ARGS...
#   COMMENT TEXT
#   TARGET NAME      a custom target that makes OUTPUTS
#   [ALL])           part of the default build
#
# A program of ours that draws files during the build, and so must run on
# the build machine: the native tree builds it as usual, a cross build
# compiles it with the host's C++ compiler (its sources are plain C++17 and
# include nothing from outside the project).
include_guard(GLOBAL)
include(PixmoorRooms)

function(pixmoor_host_generator program)
  cmake_parse_arguments(PARSE_ARGV 1 arg "ALL" "LIBRARY;MAIN;COMMENT;TARGET" "SOURCES;HEADERS;OUTPUTS;ARGS;USES")
  if(CMAKE_CROSSCOMPILING)
    find_program(PIXMOOR_HOST_CXX NAMES c++ g++ clang++)
    if(NOT PIXMOOR_HOST_CXX)
      message(FATAL_ERROR "${program} runs during the build and needs a C++ compiler for the build machine (g++): "
                          "run scripts/setup.sh")
    endif()
    set(sources "")
    foreach(file ${arg_SOURCES} ${arg_MAIN})
      get_filename_component(file "${file}" ABSOLUTE)
      list(APPEND sources "${file}")
    endforeach()
    foreach(used ${arg_USES})
      get_target_property(used_sources ${used} SOURCES)
      get_target_property(used_dir ${used} SOURCE_DIR)
      foreach(file ${used_sources})
        get_filename_component(file "${file}" ABSOLUTE BASE_DIR "${used_dir}")
        list(APPEND sources "${file}")
      endforeach()
    endforeach()
    set(headers "")
    foreach(file ${arg_HEADERS})
      get_filename_component(file "${file}" ABSOLUTE)
      list(APPEND headers "${file}")
    endforeach()
    # The same include roots as the native tree: its own room's and those
    # of the libraries it uses.
    pixmoor_room_of(room)
    pixmoor_room_root(root ${room})
    set(roots -I ${root})
    foreach(used ${arg_USES})
      get_target_property(used_roots ${used} INTERFACE_INCLUDE_DIRECTORIES)
      foreach(used_root ${used_roots})
        list(APPEND roots -I ${used_root})
      endforeach()
    endforeach()
    set(tool ${CMAKE_CURRENT_BINARY_DIR}/${program})
    add_custom_command(OUTPUT ${tool}
      COMMAND ${PIXMOOR_HOST_CXX} -std=c++17 -O1 ${roots} -o ${tool} ${sources}
      DEPENDS ${sources} ${headers}
      COMMENT "Host program ${program}"
      VERBATIM)
    set(run ${tool})
  else()
    add_library(${arg_LIBRARY} STATIC ${arg_SOURCES})
    pixmoor_room_includes(${arg_LIBRARY})
    target_link_libraries(${arg_LIBRARY} PUBLIC ${arg_USES})
    add_executable(${program} ${arg_MAIN})
    target_link_libraries(${program} PRIVATE ${arg_LIBRARY})
    set(tool ${program})
    set(run $<TARGET_FILE:${program}>)
  endif()

  set(folders "")
  foreach(file ${arg_OUTPUTS})
    get_filename_component(folder "${file}" DIRECTORY)
    list(APPEND folders "${folder}")
  endforeach()
  list(REMOVE_DUPLICATES folders)
  add_custom_command(OUTPUT ${arg_OUTPUTS}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folders}
    COMMAND ${run} ${arg_ARGS}
    DEPENDS ${tool}
    COMMENT "${arg_COMMENT}"
    VERBATIM)
  set(all "")
  if(arg_ALL)
    set(all ALL)
  endif()
  add_custom_target(${arg_TARGET} ${all} DEPENDS ${arg_OUTPUTS})
endfunction()
