# The part of a mingw-w64 cross build that both Windows trees share; the
# toolchain file names the processor and PIXMOOR_MINGW_TRIPLE, then includes this.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_VERSION 6.1)

# The posix thread model gives std::thread and std::mutex; the win32 one of
# gcc 12 lacks them. -static (root CMakeLists) links winpthreads in.
find_program(CMAKE_C_COMPILER NAMES ${PIXMOOR_MINGW_TRIPLE}-gcc-posix ${PIXMOOR_MINGW_TRIPLE}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${PIXMOOR_MINGW_TRIPLE}-g++-posix ${PIXMOOR_MINGW_TRIPLE}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${PIXMOOR_MINGW_TRIPLE}-windres REQUIRED)
find_program(CMAKE_AR NAMES ${PIXMOOR_MINGW_TRIPLE}-gcc-ar-posix ${PIXMOOR_MINGW_TRIPLE}-ar REQUIRED)
find_program(CMAKE_RANLIB NAMES ${PIXMOOR_MINGW_TRIPLE}-gcc-ranlib-posix ${PIXMOOR_MINGW_TRIPLE}-ranlib REQUIRED)
find_program(CMAKE_OBJDUMP NAMES ${PIXMOOR_MINGW_TRIPLE}-objdump)
find_program(PIXMOOR_WIDL NAMES ${PIXMOOR_MINGW_TRIPLE}-widl)

set(CMAKE_FIND_ROOT_PATH /usr/${PIXMOOR_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# add_test() with an executable target runs it under Wine through this wrapper.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_CURRENT_LIST_DIR}/wine-run.sh)
