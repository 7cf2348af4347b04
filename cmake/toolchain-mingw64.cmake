# Cross build for 64-bit Windows with Debian's mingw-w64 (x86_64-w64-mingw32).
# Test programs run under Wine through the emulator wrapper.
set(CMAKE_SYSTEM_PROCESSOR AMD64)
set(PIXMOOR_MINGW_TRIPLE x86_64-w64-mingw32)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
