# Cross build of Setup.exe with Debian's mingw-w64 for 32-bit Windows.
# The win32 thread model needs no pthread DLL beside the program.
# Only the tools: how the programs are compiled and linked is their targets'
# own (cmake/win32_program.cmake), so that flags given on the command line
# add to it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR i686)

set(velk_mingw i686-w64-mingw32)
find_program(CMAKE_C_COMPILER NAMES ${velk_mingw}-gcc-win32 ${velk_mingw}-gcc REQUIRED)
find_program(CMAKE_CXX_COMPILER NAMES ${velk_mingw}-g++-win32 ${velk_mingw}-g++ REQUIRED)
find_program(CMAKE_RC_COMPILER NAMES ${velk_mingw}-windres REQUIRED)

set(CMAKE_FIND_ROOT_PATH /usr/${velk_mingw})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
