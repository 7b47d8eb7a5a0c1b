# yuxplasm_debian_changelog(FILE): writes FILE, the Debian changelog of the package, made
# from the releases in CHANGELOG.md: one entry for each "## [VERSION] - YYYY-MM-DD", as
# Debian revision 1 of that version, pointing to changelog.gz for what changed.

# yuxplasm_rfc2822_date(VARIABLE DATE): DATE (YYYY-MM-DD) at midnight UTC as Debian's
# changelog writes dates, e.g. "Sun, 13 Dec 2026 00:00:00 +0000".
function(yuxplasm_rfc2822_date variable date)
  string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" found "${date}")
  if(NOT found)
    message(FATAL_ERROR "CHANGELOG.md: '${date}' is not a date YYYY-MM-DD")
  endif()
  # Days since 1970-01-01 of the proleptic Gregorian calendar, in years that start in
  # March so that the leap day comes last (the days_from_civil method).
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")
  math(EXPR day "${CMAKE_MATCH_3}")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR days "${year} * 365 + ${year} / 4 - ${year} / 100 + ${year} / 400
                  + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
  # string(TIMESTAMP) formats the second SOURCE_DATE_EPOCH names.
  set(saved "$ENV{SOURCE_DATE_EPOCH}")
  math(EXPR seconds "${days} * 86400")
  set(ENV{SOURCE_DATE_EPOCH} ${seconds})
  string(TIMESTAMP formatted "%a, %d %b %Y %H:%M:%S +0000" UTC)
  set(ENV{SOURCE_DATE_EPOCH} "${saved}")
  set(${variable} "${formatted}" PARENT_SCOPE)
endfunction()

function(yuxplasm_debian_changelog file)
  file(STRINGS ${PROJECT_SOURCE_DIR}/CHANGELOG.md releases REGEX "^## \\[")
  set(text "")
  foreach(release IN LISTS releases)
    if(NOT release MATCHES "^## \\[([0-9.]+)\\] - ([0-9-]+)$")
      message(FATAL_ERROR "CHANGELOG.md: '${release}' is not '## [VERSION] - YYYY-MM-DD'")
    endif()
    set(version ${CMAKE_MATCH_1})
    yuxplasm_rfc2822_date(date ${CMAKE_MATCH_2})
    string(APPEND text "${PROJECT_NAME} (${version}-1) unstable; urgency=medium\n\n"
                       "  * Release ${version}: what changed is in changelog.gz.\n\n"
                       " -- ${CPACK_PACKAGE_CONTACT}  ${date}\n\n")
  endforeach()
  string(REGEX MATCH "^## \\[([0-9.]+)\\]" latest "${releases}")
  if(NOT CMAKE_MATCH_1 STREQUAL PROJECT_VERSION)
    message(FATAL_ERROR "CHANGELOG.md: its latest release is '${CMAKE_MATCH_1}', not ${PROJECT_VERSION}")
  endif()
  string(STRIP "${text}" text)
  file(WRITE ${file} "${text}\n")
endfunction()
