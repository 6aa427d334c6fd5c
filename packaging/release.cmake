# The release's version and date, read from the newest entry of
# debian/changelog, where the Debian package takes them too: one source for
# both. A beta is written with a tilde, 4.0~beta1, which sorts below a final
# 4.0; the project's own version (4.0.0.0, as Setup.exe's version record has
# it) would sort above it.
set(velk_changelog_file "${PROJECT_SOURCE_DIR}/debian/changelog")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${velk_changelog_file}")
file(STRINGS "${velk_changelog_file}" velk_changelog)
list(GET velk_changelog 0 velk_changelog_head)
if(NOT velk_changelog_head MATCHES "^velk-setup \\(([^)]+)\\) ")
  message(FATAL_ERROR "debian/changelog: no version in its first line: ${velk_changelog_head}")
endif()
set(VELK_PACKAGE_VERSION "${CMAKE_MATCH_1}")
list(FILTER velk_changelog INCLUDE REGEX "^ -- ")
list(GET velk_changelog 0 velk_changelog_trailer)
if(NOT velk_changelog_trailer MATCHES "^ -- (.+)  [A-Z][a-z][a-z], ([0-9][0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog: no date in the newest entry's last line: ${velk_changelog_trailer}")
endif()
set(VELK_PACKAGE_MAINTAINER "${CMAKE_MATCH_1}")
set(velk_month_names Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
set(velk_month_numbers 01 02 03 04 05 06 07 08 09 10 11 12)
list(FIND velk_month_names "${CMAKE_MATCH_3}" velk_month)
if(velk_month LESS 0)
  message(FATAL_ERROR "debian/changelog: no month ${CMAKE_MATCH_3} in the newest entry's last line")
endif()
list(GET velk_month_numbers ${velk_month} velk_month)
set(VELK_RELEASE_DATE "${CMAKE_MATCH_4}-${velk_month}-${CMAKE_MATCH_2}")  # ISO 8601, as AppStream writes it

set(VELK_APPSTREAM_ID "com.example.velk_setup" CACHE STRING "The program's id in software centres (AppStream)")
