# Run by the build once the setup folder holds the stripped files: fills
# the installed-programs entry's EstimatedSize into install.reg, the size in
# KB (rounded up) of the files the setup installs, install.reg included.
#   cmake -DTEMPLATE=... -DOUTPUT=... -DFOLDER=... -DFILES="a|b" -P entrysize.cmake
string(REPLACE "|" ";" FILES "${FILES}")
file(READ ${TEMPLATE} _pm_text)
set(_pm_bytes 0)
foreach(name IN LISTS FILES)
  if(name STREQUAL "install.reg")
    continue()
  endif()
  if(NOT EXISTS ${FOLDER}/${name})
    message(FATAL_ERROR "entrysize: ${FOLDER}/${name} is missing")
  endif()
  file(SIZE ${FOLDER}/${name} _pm_size)
  math(EXPR _pm_bytes "${_pm_bytes} + ${_pm_size}")
endforeach()
# install.reg's own size, with the eight digits in place of the placeholder.
string(LENGTH "${_pm_text}" _pm_size)
math(EXPR _pm_bytes "${_pm_bytes} + ${_pm_size} - 8")
math(EXPR _pm_kb "(${_pm_bytes} + 1023) / 1024" OUTPUT_FORMAT HEXADECIMAL)
string(SUBSTRING "${_pm_kb}" 2 -1 _pm_hex)
string(LENGTH "${_pm_hex}" _pm_length)
while(_pm_length LESS 8)
  string(PREPEND _pm_hex "0")
  math(EXPR _pm_length "${_pm_length} + 1")
endwhile()
string(REPLACE "<ESTIMATED_SIZE>" "${_pm_hex}" _pm_text "${_pm_text}")
file(WRITE ${OUTPUT} "${_pm_text}")
