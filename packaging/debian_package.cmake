# `cpack -G DEB` in the build folder: the installed files as a Debian package,
# its dependencies read from the program by dpkg-shlibdeps.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velk-setup)
set(CPACK_PACKAGE_VERSION "${PROJECT_VERSION}")
set(CPACK_PACKAGE_VENDOR "${VELK_COMPANY_NAME}")
set(CPACK_PACKAGE_CONTACT "${VELK_CONTACT_EMAIL}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${PROJECT_DESCRIPTION}")
set(CPACK_PACKAGE_DESCRIPTION
    "Its one window asks for the folder of the old installation and replaces the old velk.exe there with the new one from the folder it starts in, atomically, so that a failed copy never costs the old program.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${VELK_COMPANY_NAME} <${VELK_CONTACT_EMAIL}>")
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
include(CPack)
