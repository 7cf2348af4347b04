# The rooms' layering, kept by the build: includes are written from the
# project's top ("nef/tiff.h"), but no target sees the project's top. Each
# room gets an include root of its own in the build tree holding one link,
# <room> -> the room's folder, and a library names only its own room's root:
#
#   pixmoor_room_includes(pmnef)          the room of the calling folder
#   pixmoor_room_includes(pmtool ROOM tools)
#
# Libraries pass the root on to what links them (PUBLIC), so a room sees
# exactly the rooms it links: pmimaging's files cannot include "nef/tiff.h".
include_guard(GLOBAL)

set(PIXMOOR_ROOMS_DIR ${PROJECT_BINARY_DIR}/rooms)
set(_pixmoor_rooms_top ${CMAKE_CURRENT_LIST_DIR}/..)
get_filename_component(_pixmoor_rooms_top "${_pixmoor_rooms_top}" ABSOLUTE)

# pixmoor_room_root(OUT ROOM): the include root of ROOM, made on first use.
function(pixmoor_room_root out room)
  set(root ${PIXMOOR_ROOMS_DIR}/${room})
  if(NOT IS_SYMLINK ${root}/${room})
    if(NOT IS_DIRECTORY ${_pixmoor_rooms_top}/${room})
      message(FATAL_ERROR "pixmoor_room_root: no room '${room}' in ${_pixmoor_rooms_top}")
    endif()
    file(MAKE_DIRECTORY ${root})
    file(CREATE_LINK ${_pixmoor_rooms_top}/${room} ${root}/${room} SYMBOLIC)
  endif()
  set(${out} ${root} PARENT_SCOPE)
endfunction()

# pixmoor_room_of(OUT): the room of the calling folder (its first component
# below the project's top).
function(pixmoor_room_of out)
  file(RELATIVE_PATH rel ${_pixmoor_rooms_top} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" room "${rel}")
  set(${out} ${room} PARENT_SCOPE)
endfunction()

function(pixmoor_room_includes target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "ROOM" "")
  if(NOT arg_ROOM)
    pixmoor_room_of(arg_ROOM)
  endif()
  pixmoor_room_root(root ${arg_ROOM})
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(scope INTERFACE)
  elseif(type MATCHES "STATIC_LIBRARY|OBJECT_LIBRARY")
    set(scope PUBLIC)
  else()
    set(scope PRIVATE)  # programs and DLLs: nothing links them
  endif()
  target_include_directories(${target} ${scope} ${root})
endfunction()
