# libjpeg (libjpeg-turbo, API 62): Debian's package natively; for win64 a static
# build from Debian's source package (see LibjpegWin64.cmake).
if(WIN32)
  include(LibjpegWin64)
else()
  find_package(JPEG REQUIRED)
  add_library(pixmoor_jpeg INTERFACE)
  target_link_libraries(pixmoor_jpeg INTERFACE JPEG::JPEG)
  add_library(pixmoor::jpeg ALIAS pixmoor_jpeg)
endif()
