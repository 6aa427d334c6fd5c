# What the Debian package is; `cpack -G DEB` in the build folder makes it
# from the installed files, its dependencies read from the program by
# dpkg-shlibdeps.
#
# Its version and release date are those of the newest entry of
# packaging/changelog.in, as Debian takes them from a package's changelog. A
# beta is written with a tilde, 4.0~beta1, which sorts below a final 4.0; the
# project's own version (4.0.0.0, as Setup.exe's version record has it) would
# sort above it.
file(STRINGS "${CMAKE_CURRENT_LIST_DIR}/changelog.in" velk_changelog)
list(GET velk_changelog 0 velk_changelog_head)
if(NOT velk_changelog_head MATCHES "^velk-setup \\(([^)]+)\\) ")
  message(FATAL_ERROR "packaging/changelog.in: no version in its first line: ${velk_changelog_head}")
endif()
set(VELK_PACKAGE_VERSION "${CMAKE_MATCH_1}")
list(FILTER velk_changelog INCLUDE REGEX "^ -- ")
list(GET velk_changelog 0 velk_changelog_trailer)
if(NOT velk_changelog_trailer MATCHES "  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "packaging/changelog.in: no date in the newest entry's last line: ${velk_changelog_trailer}")
endif()
set(velk_month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(velk_month_numbers 01 02 03 04 05 06 07 08 09 10 11 12)
list(FIND velk_month_names "${CMAKE_MATCH_2}" velk_month)
if(velk_month LESS 0)
  message(FATAL_ERROR "packaging/changelog.in: no month ${CMAKE_MATCH_2} in the newest entry's last line")
endif()
list(GET velk_month_numbers ${velk_month} velk_month)
set(VELK_RELEASE_YEAR "${CMAKE_MATCH_3}")
set(VELK_RELEASE_DATE "${CMAKE_MATCH_3}-${velk_month}-${CMAKE_MATCH_1}")  # ISO 8601, as AppStream writes it

set(VELK_PACKAGE_MAINTAINER "${VELK_COMPANY_NAME} <${VELK_CONTACT_EMAIL}>")
set(VELK_APPSTREAM_ID "com.example.velk_setup" CACHE STRING "The program's id in software centres (AppStream)")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velk-setup)
set(CPACK_PACKAGE_VERSION "${VELK_PACKAGE_VERSION}")
set(CPACK_PACKAGE_VENDOR "${VELK_COMPANY_NAME}")
set(CPACK_PACKAGE_CONTACT "${VELK_CONTACT_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
file(READ "${CMAKE_CURRENT_LIST_DIR}/description.txt" CPACK_PACKAGE_DESCRIPTION)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELK_PACKAGE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
include(CPack)
