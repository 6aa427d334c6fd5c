# Setup.exe's last steps, from the linked program (finish_setup_exe.py): the
# source's time stamped in, the size bound, and a signature when a
# certificate is configured.

# A release is signed with a code-signing certificate: a PKCS#12 file, or a
# PEM certificate (with its chain) and its key. A key's password is never
# a setting: the build reads it from the environment variable
# VELK_SIGN_PASSWORD.
set(VELK_SIGN_PKCS12 "" CACHE FILEPATH "PKCS#12 file holding the code-signing certificate and key that sign Setup.exe")
set(VELK_SIGN_CERT "" CACHE FILEPATH "PEM code-signing certificate (with its chain) that signs Setup.exe, with VELK_SIGN_KEY")
set(VELK_SIGN_KEY "" CACHE FILEPATH "PEM private key of VELK_SIGN_CERT")
set(VELK_SIGN_TIMESTAMP_URL "" CACHE STRING "RFC 3161 time-stamping server that dates Setup.exe's signature (optional)")

set(velk_signing_arguments)
set(velk_signing_files)
if(VELK_SIGN_PKCS12 AND (VELK_SIGN_CERT OR VELK_SIGN_KEY))
  message(FATAL_ERROR "Signing Setup.exe: set VELK_SIGN_PKCS12, or VELK_SIGN_CERT and VELK_SIGN_KEY, not both")
elseif(VELK_SIGN_PKCS12)
  set(velk_signing_arguments --pkcs12 "${VELK_SIGN_PKCS12}")
  set(velk_signing_files "${VELK_SIGN_PKCS12}")
elseif(VELK_SIGN_CERT OR VELK_SIGN_KEY)
  if(NOT VELK_SIGN_CERT OR NOT VELK_SIGN_KEY)
    message(FATAL_ERROR "Signing Setup.exe: VELK_SIGN_CERT and VELK_SIGN_KEY go together")
  endif()
  set(velk_signing_arguments --cert "${VELK_SIGN_CERT}" --key "${VELK_SIGN_KEY}")
  set(velk_signing_files "${VELK_SIGN_CERT}" "${VELK_SIGN_KEY}")
elseif(VELK_SIGN_TIMESTAMP_URL)
  message(FATAL_ERROR "Signing Setup.exe: VELK_SIGN_TIMESTAMP_URL is set, but no certificate")
endif()
foreach(file IN LISTS velk_signing_files)
  if(NOT EXISTS "${file}")
    message(FATAL_ERROR "Signing Setup.exe: no file at ${file}")
  endif()
endforeach()
if(velk_signing_arguments)
  find_program(VELK_OSSLSIGNCODE osslsigncode)
  if(NOT VELK_OSSLSIGNCODE)
    message(FATAL_ERROR "Signing Setup.exe needs osslsigncode (dev/deps test installs it)")
  endif()
  list(APPEND velk_signing_arguments --osslsigncode "${VELK_OSSLSIGNCODE}")
  if(VELK_SIGN_TIMESTAMP_URL)
    list(APPEND velk_signing_arguments --timestamp-url "${VELK_SIGN_TIMESTAMP_URL}")
  endif()
endif()
# Changes only with the settings, so that Setup.exe is signed anew only then.
set(velk_signing_settings "${CMAKE_CURRENT_BINARY_DIR}/setup_signing.txt")
string(REPLACE ";" "\n" velk_signing_lines "${velk_signing_arguments}")
file(CONFIGURE OUTPUT "${velk_signing_settings}" CONTENT "${velk_signing_lines}\n")

# The source's time, looked up at every build: another SOURCE_DATE_EPOCH,
# or a new entry in debian/changelog, makes Setup.exe anew.
set(velk_source_date "${CMAKE_CURRENT_BINARY_DIR}/source_date_epoch.txt")
add_custom_target(setup_source_date
  COMMAND "${VELK_PYTHON3}" "${CMAKE_CURRENT_SOURCE_DIR}/source_date.py" "${PROJECT_SOURCE_DIR}" "${velk_source_date}"
  BYPRODUCTS "${velk_source_date}"
  COMMENT "Looking up the source's time for Setup.exe"
  VERBATIM)

# The settings as the size budget reckons with them: each one's text (as
# escaped for C, which JSON reads alike), how the image holds it and the
# longest it may be.
set(velk_setup_settings "${CMAKE_CURRENT_BINARY_DIR}/setup_settings.json")
file(CONFIGURE OUTPUT "${velk_setup_settings}" @ONLY CONTENT [[{
  "VELK_CONTACT_EMAIL": {"text": "@VELK_CONTACT_EMAIL_C@", "encoding": "utf-8", "most": @VELK_SETUP_SETTINGS_MOST_BYTES_EMAIL@},
  "VELK_INITIAL_FOLDER": {"text": "@VELK_INITIAL_FOLDER_C@", "encoding": "utf-8", "most": @VELK_SETUP_SETTINGS_MOST_BYTES_FOLDER@},
  "VELK_COMPANY_NAME": {"text": "@VELK_COMPANY_NAME_C@", "encoding": "utf-16", "most": @VELK_SETUP_SETTINGS_MOST_CHARACTERS_COMPANY@}
}
]])

set(velk_setup_exe "${CMAKE_BINARY_DIR}/Setup.exe")
add_custom_command(
  OUTPUT "${velk_setup_exe}"
  COMMAND "${VELK_PYTHON3}" "${CMAKE_CURRENT_SOURCE_DIR}/finish_setup_exe.py"
          --image "$<TARGET_FILE:setup_image>" --source-date "${velk_source_date}"
          --max-bytes ${VELK_SETUP_MAX_BYTES} --settings "${velk_setup_settings}" --out "${velk_setup_exe}"
          ${velk_signing_arguments}
  DEPENDS setup_image "$<TARGET_FILE:setup_image>" "${velk_source_date}" "${velk_signing_settings}"
          "${velk_setup_settings}"
          ${velk_signing_files} "${CMAKE_CURRENT_SOURCE_DIR}/finish_setup_exe.py"
          "${CMAKE_CURRENT_SOURCE_DIR}/base_relocations.py"
  COMMENT "Stamping, checking and signing Setup.exe"
  VERBATIM)
add_custom_target(Setup ALL DEPENDS "${velk_setup_exe}")
add_dependencies(Setup setup_source_date)
