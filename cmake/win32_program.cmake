# How every program of the Windows build is compiled and linked: Setup.exe,
# the test programs run beside it under wine and the benchmarks' own.
# Targets take it by linking velk_win32_program.
#
# Everything that goes into Setup.exe is built without exceptions and RTTI.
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
# The wide-character API of Vista and later, without the rarely used headers
# and the min/max macros that would break std::min and std::max.
target_compile_definitions(velk_win32_program INTERFACE
  UNICODE _UNICODE WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0600)

# How code that goes into Setup.exe is compiled, the core's libraries
# included.
# As C++20: from it on, libstdc++ no longer declares its prebuilt string
# templates, which carry the library's exception machinery in with them
# (about 250 KiB), so strings instantiate in our own code without it.
# Arguments are pushed rather than stored into a frame reserved up front,
# which makes every call shorter; gcc does that only without stack probes.
# Probes matter only for a frame that could step over the stack's guard page,
# so a frame of more than half a page is refused at build time instead.
# Smallest code over speed throughout: nothing in it is hot but the copy,
# and that is the system's. The i686 mingw compiler keeps frame pointers
# unless told otherwise; without them each function is shorter and has one
# more register. Constants take only the alignment their type needs: gcc
# otherwise puts every array of 32 bytes or more, each longer text among
# them, on a 32-byte boundary.
set(VELK_SETUP_EXE_OPTIONS -Oz -malign-data=abi -fomit-frame-pointer -mno-stack-arg-probe -Werror=frame-larger-than=2048
    -Werror=vla -Werror=alloca)
function(velk_setup_exe_code target)
  target_link_libraries(${target} PRIVATE velk_win32_program)
  set_property(TARGET ${target} PROPERTY CXX_STANDARD 20)
  # Optimised across the whole program when Setup.exe is linked; the objects
  # stay fat, as the test programs link the same libraries without that.
  set_property(TARGET ${target} APPEND PROPERTY COMPILE_OPTIONS ${VELK_SETUP_EXE_OPTIONS} -flto -ffat-lto-objects)
endfunction()
