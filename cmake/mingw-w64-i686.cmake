# Cross build of Setup.exe with Debian's mingw-w64 for 32-bit Windows.
# The win32 thread model needs no pthread DLL beside the program.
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

# Everything that goes into Setup.exe is built without exceptions and RTTI.
# The string templates must instantiate in our own code instead of coming
# from libstdc++'s prebuilt ones, which carry its exception machinery in with
# them (about 250 KiB): C++20 does that by itself (see platform/win32/).
# Without exceptions nothing unwinds, so no unwind tables either; Windows only
# keeps the stack 4-byte aligned on x86, and the compiler need not do more.
set(CMAKE_CXX_FLAGS_INIT "-fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables \
-mpreferred-stack-boundary=2 -fno-ident -ffunction-sections -fdata-sections")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -s -Wl,--gc-sections")
