# How every program of the Windows build is compiled and linked: Setup.exe,
# the test programs run beside it under wine and the benchmarks' own.
# Targets take it by linking velk_win32_program.
#
# Everything that goes into Setup.exe is built without exceptions and RTTI.
# The string templates must instantiate in our own code instead of coming
# from libstdc++'s prebuilt ones, which carry its exception machinery in with
# them (about 250 KiB): C++20 does that by itself (see platform/win32/).
# Without exceptions nothing unwinds, so no unwind tables either; Windows only
# keeps the stack 4-byte aligned on x86, and the compiler need not do more.
# Paths of the source and build folders are written as relative ones, so
# that where a tree was built does not show in what it built.
set(VELK_WIN32_COMPILE_OPTIONS
  -fno-exceptions -fno-rtti -fno-asynchronous-unwind-tables -mpreferred-stack-boundary=2
  -fno-ident -ffunction-sections -fdata-sections
  "-ffile-prefix-map=${PROJECT_SOURCE_DIR}=."
  "-ffile-prefix-map=${PROJECT_BINARY_DIR}=build")
# Static, so that no DLL of the compiler's has to lie beside the program.
set(VELK_WIN32_LINK_OPTIONS -static -s -Wl,--gc-sections)

add_library(velk_win32_program INTERFACE)
target_compile_options(velk_win32_program INTERFACE ${VELK_WIN32_COMPILE_OPTIONS})
target_link_options(velk_win32_program INTERFACE ${VELK_WIN32_LINK_OPTIONS})
