# The Linux build takes the hardening that Debian builds its own packages
# with, as dpkg-buildflags gives it with every hardening feature on: fortified
# functions, the strong stack protector, format checks, a read-only relocation
# table bound at start-up (relro, bindnow). The optimisation and debugging
# flags it gives as well stay the build type's.
find_program(VELK_DPKG_BUILDFLAGS dpkg-buildflags)
if(NOT VELK_DPKG_BUILDFLAGS)
  message(FATAL_ERROR "dpkg-buildflags (Debian's dpkg-dev) gives the Linux build its hardening flags: dev/deps installs it")
endif()

function(velk_debian_flags variable out)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all "${VELK_DPKG_BUILDFLAGS}" --get ${variable}
    OUTPUT_VARIABLE flags OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
  separate_arguments(flags UNIX_COMMAND "${flags}")
  list(FILTER flags EXCLUDE REGEX "^-(O.*|g.*|ffile-prefix-map=.*)$")
  set(${out} "${flags}" PARENT_SCOPE)
endfunction()

velk_debian_flags(CPPFLAGS velk_hardening_cppflags)
velk_debian_flags(CXXFLAGS velk_hardening_cxxflags)
velk_debian_flags(LDFLAGS velk_hardening_ldflags)
list(JOIN velk_hardening_cppflags " " velk_shown)
foreach(part IN LISTS velk_hardening_cxxflags velk_hardening_ldflags)
  string(APPEND velk_shown " ${part}")
endforeach()
message(STATUS "Hardening from dpkg-buildflags: ${velk_shown}")

# Fortified functions need an optimising build; any other would only warn.
foreach(flag IN LISTS velk_hardening_cppflags)
  if(flag MATCHES "^-D_FORTIFY_SOURCE")
    add_compile_options("$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:${flag}>")
  else()
    add_compile_options("${flag}")
  endif()
endforeach()
add_compile_options(${velk_hardening_cxxflags})
add_link_options(${velk_hardening_ldflags})
