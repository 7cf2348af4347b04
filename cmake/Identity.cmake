# Turns identity.cmake into what the sources read:
#   pixmoor/version.h      each deliverable's version and the company and
#                          product names, as macros any .rc or C++ file uses
#   pixmoor/identifiers.h  the COM identifiers as GUID constants (Windows)
#   identity.sh            the COM identifiers in braces, for the test scripts
# all under ${PIXMOOR_GENERATED_DIR}, seen through the target pmidentity;
# and pixmoor_configure_identity(IN OUT), which fills @NAME@ in a file.
include_guard(GLOBAL)

set(PIXMOOR_GENERATED_DIR ${PROJECT_BINARY_DIR}/generated)
set(PIXMOOR_IDENTITY_SCRIPT ${PIXMOOR_GENERATED_DIR}/identity.sh)

set(_pm_note "Made by the build from identity.cmake: edit that, not this file.")

# NAME VALUE pairs of identity.cmake as two lists.
function(_pm_split_pairs pairs names_out values_out)
  set(names "")
  set(values "")
  foreach(item IN LISTS pairs)
    list(LENGTH names n)
    list(LENGTH values v)
    if(n EQUAL v)
      list(APPEND names ${item})
    else()
      list(APPEND values ${item})
    endif()
  endforeach()
  set(${names_out} ${names} PARENT_SCOPE)
  set(${values_out} ${values} PARENT_SCOPE)
endfunction()

# ---- versions ---------------------------------------------------------------
set(_pm_version_lines "")
_pm_split_pairs("${PIXMOOR_VERSIONS}" _pm_names _pm_values)
foreach(_pm_name _pm_version IN ZIP_LISTS _pm_names _pm_values)
  if(NOT _pm_version MATCHES "^([0-9]+)\\.([0-9]+)\\.([0-9]+)\\.([0-9]+)$")
    message(FATAL_ERROR "identity.cmake: ${_pm_name} needs a version of four numbers, not '${_pm_version}'")
  endif()
  set(_pm_parts ${CMAKE_MATCH_1} ${CMAKE_MATCH_2} ${CMAKE_MATCH_3} ${CMAKE_MATCH_4})
  list(JOIN _pm_parts "," _pm_numbers)
  list(JOIN _pm_parts ", " _pm_text)
  set(${_pm_name}_VERSION_TEXT "${_pm_text}")
  set(${_pm_name}_VERSION_DOTTED "${_pm_version}")
  string(APPEND _pm_version_lines
    "\n"
    "#define ${_pm_name}_VERSION_MAJOR ${CMAKE_MATCH_1}\n"
    "#define ${_pm_name}_VERSION_MINOR ${CMAKE_MATCH_2}\n"
    "#define ${_pm_name}_VERSION_PATCH ${CMAKE_MATCH_3}\n"
    "#define ${_pm_name}_VERSION_BUILD ${CMAKE_MATCH_4}\n"
    "// FILEVERSION and PRODUCTVERSION of a version block.\n"
    "#define ${_pm_name}_FILEVERSION ${_pm_numbers}\n"
    "// The FileVersion and ProductVersion strings: \"${_pm_text}\".\n"
    "#define ${_pm_name}_VERSION_TEXT \"${_pm_text}\"\n"
    "#define ${_pm_name}_VERSION_DOTTED \"${_pm_version}\"\n")
endforeach()

file(CONFIGURE OUTPUT ${PIXMOOR_GENERATED_DIR}/pixmoor/version.h CONTENT
"// ${_pm_note}
// Plain macros, so that resource scripts can include it.
#ifndef PIXMOOR_VERSION_H
#define PIXMOOR_VERSION_H

#define PIXMOOR_COMPANY \"${PIXMOOR_COMPANY}\"
#define PIXMOOR_PRODUCT \"${PIXMOOR_PRODUCT}\"
#define PIXMOOR_FILE_TYPE \"${PIXMOOR_FILE_TYPE}\"
#define PIXMOOR_FILE_TYPE_NAME \"${PIXMOOR_FILE_TYPE_NAME}\"
${_pm_version_lines}
#endif
" @ONLY)

# ---- COM identifiers --------------------------------------------------------
# {0x6E0D93B1, 0x4C27, 0x4A8E, {0xB5, 0x1D, ...}} for 6E0D93B1-4C27-4A8E-B51D-...
function(_pm_guid_initializer guid out)
  set(hex "[0-9A-Fa-f]")
  if(NOT guid MATCHES "^(${hex}${hex}${hex}${hex}${hex}${hex}${hex}${hex})-(${hex}${hex}${hex}${hex})-(${hex}${hex}${hex}${hex})-(${hex}${hex}${hex}${hex})-(${hex}${hex}${hex}${hex}${hex}${hex}${hex}${hex}${hex}${hex}${hex}${hex})$")
    message(FATAL_ERROR "identity.cmake: '${guid}' is not a GUID")
  endif()
  set(bytes "${CMAKE_MATCH_4}${CMAKE_MATCH_5}")
  set(list "")
  foreach(k RANGE 0 14 2)
    string(SUBSTRING "${bytes}" ${k} 2 byte)
    list(APPEND list "0x${byte}")
  endforeach()
  list(JOIN list ", " joined)
  set(${out} "{0x${CMAKE_MATCH_1}, 0x${CMAKE_MATCH_2}, 0x${CMAKE_MATCH_3}, {${joined}}}" PARENT_SCOPE)
endfunction()

set(_pm_guid_constants "")
set(_pm_guid_shell "")
_pm_split_pairs("${PIXMOOR_GUIDS}" _pm_names _pm_values)
foreach(_pm_name _pm_guid IN ZIP_LISTS _pm_names _pm_values)
  _pm_guid_initializer(${_pm_guid} _pm_init)
  # For pixmoor_configure_identity: @NAME@ and @NAME_UUID@.
  set(${_pm_name} "{${_pm_guid}}")
  set(${_pm_name}_UUID "${_pm_guid}")
  string(APPEND _pm_guid_constants "constexpr GUID ${_pm_name} = ${_pm_init};\n")
  string(APPEND _pm_guid_shell "${_pm_name}='{${_pm_guid}}'\n")
endforeach()

file(CONFIGURE OUTPUT ${PIXMOOR_GENERATED_DIR}/pixmoor/identifiers.h CONTENT
"// ${_pm_note}
#pragma once
#include <windows.h>
#include <guiddef.h>

namespace pixmoor {
${_pm_guid_constants}}  // namespace pixmoor
" @ONLY)

file(CONFIGURE OUTPUT ${PIXMOOR_IDENTITY_SCRIPT} CONTENT
"# shellcheck shell=bash disable=SC2034
# ${_pm_note}
PIXMOOR_FILE_TYPE='${PIXMOOR_FILE_TYPE}'
PIXMOOR_FILE_TYPE_NAME='${PIXMOOR_FILE_TYPE_NAME}'
${_pm_guid_shell}" @ONLY)

add_library(pmidentity INTERFACE)
target_include_directories(pmidentity INTERFACE ${PIXMOOR_GENERATED_DIR})

# pixmoor_configure_identity(IN OUT): OUT is IN with every @NAME@ of
# identity.cmake filled in (the company, the product, each NAME_VERSION_TEXT
# and NAME_VERSION_DOTTED, and each GUID).
function(pixmoor_configure_identity in out)
  configure_file(${in} ${out} @ONLY)
endfunction()
