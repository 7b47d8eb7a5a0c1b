# Reads the SHA-256 of the movement and palette sections into fixed_sections_sha256: from an
# independent computation of the tables in exact rational arithmetic with explicit rounding,
# held in tests/fixed_sections.sha256 for the tests, the fuzzer and the tools alike.
set(fixed_sections_file ${PROJECT_SOURCE_DIR}/tests/fixed_sections.sha256)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${fixed_sections_file})
file(READ ${fixed_sections_file} fixed_sections_sha256)
string(STRIP "${fixed_sections_sha256}" fixed_sections_sha256)
if(NOT fixed_sections_sha256 MATCHES "^[0-9a-f]+$")
  message(FATAL_ERROR "${fixed_sections_file} does not hold a hex digest alone")
endif()
