# Cross build of the 32-bit shell extension for 32-bit programs on 64-bit
# Windows, with Debian's mingw-w64 (i686-w64-mingw32). Test programs run
# under Wine's WoW64 side through the same emulator wrapper as win64.
set(CMAKE_SYSTEM_PROCESSOR X86)
set(PIXMOOR_MINGW_TRIPLE i686-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
