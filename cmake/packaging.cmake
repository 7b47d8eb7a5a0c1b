# What yuxplasm installs, and its packages: the programs, their manual pages, the
# documents, the Kaitai Struct description, the page when one is named, the CMake package
# for find_package(yuxplasm), and CPack's settings. Included by CMakeLists.txt when
# YUXPLASM_INSTALL is on (by default, when yuxplasm is the top-level project).

# Where the programs are installed: bin/ of the usual tree, or on Windows the top of the
# folder a ZIP unpacks into, beside the README and the licence.
if(WIN32)
  set(yuxplasm_bin_dir .)
else()
  set(yuxplasm_bin_dir ${CMAKE_INSTALL_BINDIR})
endif()

# Installs FILE into DESTINATION compressed as Debian ships documents: gzip -9n, which keeps
# neither the file's name nor its time, so the same text always gives the same bytes.
# OUTPUT is where the compressed file goes in the build folder, named as it is installed.
function(yuxplasm_install_gzipped file output destination)
  find_program(YUXPLASM_GZIP gzip REQUIRED)
  set(compressed ${PROJECT_BINARY_DIR}/${output})
  get_filename_component(name ${output} NAME)
  get_filename_component(folder ${compressed} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  add_custom_command(OUTPUT ${compressed}
    COMMAND ${YUXPLASM_GZIP} -9n -c ${file} > ${compressed}
    DEPENDS ${file} VERBATIM)
  add_custom_target(gzip_${name} ALL DEPENDS ${compressed})
  install(FILES ${compressed} DESTINATION ${destination})
endfunction()

# Manual page NAME.1: man/NAME.1.in with the project's version filled in, into man/ of the
# build folder, installed into section 1 where there is a man command to read it.
function(yuxplasm_manual_page name)
  configure_file(${PROJECT_SOURCE_DIR}/man/${name}.1.in ${PROJECT_BINARY_DIR}/man/${name}.1 @ONLY)
  if(NOT WIN32)
    yuxplasm_install_gzipped(${PROJECT_BINARY_DIR}/man/${name}.1 man/${name}.1.gz
                             ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endfunction()

# Writes FILE: cmake/copyright.in filled in with LICENSE's copyright line and its text, each
# line indented one space and each blank line a lone dot, as Debian's format wants them.
function(yuxplasm_copyright_file file)
  file(READ ${PROJECT_SOURCE_DIR}/LICENSE licence)
  string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" found "${licence}")
  set(copyright "${CMAKE_MATCH_1}")
  string(FIND "${licence}" "Permission is hereby granted" start)
  if(NOT found OR start EQUAL -1)
    message(FATAL_ERROR "LICENSE has no 'Copyright (c)' line or no MIT permission notice")
  endif()
  string(SUBSTRING "${licence}" ${start} -1 licence)
  string(STRIP "${licence}" licence)
  string(REPLACE "\n\n" "\n.\n" licence "${licence}")
  string(REPLACE "\n" "\n " licence " ${licence}")
  configure_file(${PROJECT_SOURCE_DIR}/cmake/copyright.in ${file} @ONLY)
endfunction()

install(TARGETS yuxplasm EXPORT yuxplasm-targets RUNTIME DESTINATION ${yuxplasm_bin_dir})
yuxplasm_manual_page(yuxplasm)
if(TARGET yuxplasm-inspect)
  install(TARGETS yuxplasm-inspect EXPORT yuxplasm-targets RUNTIME DESTINATION ${yuxplasm_bin_dir})
  yuxplasm_manual_page(yuxplasm-inspect)
endif()
# The licence, the list of changes and the data file described for Kaitai Struct, for
# readers in other languages; on Windows beside the programs, with the README. Elsewhere
# the licence goes into a copyright file in Debian's machine-readable form (written with
# the packages' fields below), and the changes into changelog.gz, where Debian's tools
# look for a project's own changelog.
if(WIN32)
  install(FILES README.md CHANGELOG.md DESTINATION .)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt)
  install(FILES formats/yuxsplasm_dat.ksy DESTINATION .)
else()
  install(FILES ${PROJECT_BINARY_DIR}/doc/copyright DESTINATION ${CMAKE_INSTALL_DOCDIR})
  yuxplasm_install_gzipped(${PROJECT_SOURCE_DIR}/CHANGELOG.md doc/changelog.gz ${CMAKE_INSTALL_DOCDIR})
  install(FILES formats/yuxsplasm_dat.ksy DESTINATION ${CMAKE_INSTALL_DATADIR}/yuxplasm)
endif()

# The page, built by a WebAssembly build (see web/), goes into the packages when its folder
# is named: -DYUXPLASM_PAGE_DIR=build-web/web. On Windows it is web\ beside the programs.
set(YUXPLASM_PAGE_DIR "" CACHE PATH "The page to put in the packages: web/ of a WebAssembly build")
if(YUXPLASM_PAGE_DIR)
  if(NOT EXISTS ${YUXPLASM_PAGE_DIR}/index.html)
    message(FATAL_ERROR "YUXPLASM_PAGE_DIR: ${YUXPLASM_PAGE_DIR} holds no index.html (build the page first)")
  endif()
  if(WIN32)
    set(page_destination web)
  else()
    set(page_destination ${CMAKE_INSTALL_DATADIR}/yuxplasm/web)
  endif()
  install(DIRECTORY ${YUXPLASM_PAGE_DIR}/ DESTINATION ${page_destination} COMPONENT page)
endif()

# find_package(yuxplasm): imported targets yuxplasm::yuxplasm and yuxplasm::yuxplasm-inspect.
# Every path in it is relative to where it lies, so the installed tree can move. It holds
# programs only, so it goes under share/ and any architecture may use it.
# The Windows ZIP leaves it out: it is a folder to unpack, not a tree for CMake to search.
if(NOT WIN32)
  include(CMakePackageConfigHelpers)
  set(package_dir ${CMAKE_INSTALL_DATADIR}/cmake/yuxplasm)
  install(EXPORT yuxplasm-targets NAMESPACE yuxplasm:: DESTINATION ${package_dir})
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/yuxplasm-config.cmake.in ${PROJECT_BINARY_DIR}/yuxplasm-config.cmake
    INSTALL_DESTINATION ${package_dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/yuxplasm-config-version.cmake
    COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
  install(FILES ${PROJECT_BINARY_DIR}/yuxplasm-config.cmake
    ${PROJECT_BINARY_DIR}/yuxplasm-config-version.cmake DESTINATION ${package_dir})
endif()

# Packages: `cpack -G DEB` and `cpack -G TGZ` in the build folder, or `cpack -G ZIP` in a
# Windows build (yuxplasm-VERSION-win64.zip). Everything else, the version included, comes
# from project() above.
set(YUXPLASM_MAINTAINER "The yuxplasm authors <maintainers@users.noreply.c-seed-135da85d.example>"
    CACHE STRING "Maintainer field of the Debian package")
set(YUXPLASM_HOMEPAGE "https://example.org/yuxplasm"
    CACHE STRING "Homepage field of the Debian package")
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR DEB TGZ)
endif()
set(CPACK_PACKAGE_VENDOR "The yuxplasm authors")
set(CPACK_PACKAGE_CONTACT "${YUXPLASM_MAINTAINER}")
set(CPACK_PACKAGE_HOMEPAGE_URL "${YUXPLASM_HOMEPAGE}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "precompute the tables of a plasma effect into YUXSPLASM.DAT")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "yuxplasm writes the movement paths, colour palette and random values of a\n"
  "plasma display effect into one 108608-byte binary file, for demo and retro\n"
  "graphics programs that load the tables instead of computing them.\n"
  "yuxplasm-inspect checks such a file, finds the seed of its random block, and\n"
  "exports its tables as a PNG picture, a GIMP palette, a C header, an\n"
  "assembler include or a JavaScript module.")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Debian revision 1 of the release: the project's changes go into changelog.gz, and the
# package's own changelog, one entry for each release, into changelog.Debian.gz.
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
# Folders in the packages are rwxr-xr-x whatever the umask of whoever builds them.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/deb-member-modes.cmake)
set(CPACK_PROJECT_CONFIG_FILE ${PROJECT_SOURCE_DIR}/cmake/cpack-per-generator.cmake)
include(CPack)

if(NOT WIN32)
  yuxplasm_copyright_file(${PROJECT_BINARY_DIR}/doc/copyright)
  include(${PROJECT_SOURCE_DIR}/cmake/debian-changelog.cmake)
  yuxplasm_debian_changelog(${PROJECT_BINARY_DIR}/doc/changelog.Debian)
  yuxplasm_install_gzipped(${PROJECT_BINARY_DIR}/doc/changelog.Debian doc/changelog.Debian.gz
                           ${CMAKE_INSTALL_DOCDIR})
endif()

# The programs as Debian ships them: without the .comment section naming the compilers,
# which nothing reads.
if(CMAKE_OBJCOPY AND CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  foreach(program IN ITEMS yuxplasm yuxplasm-inspect)
    if(TARGET ${program})
      add_custom_command(TARGET ${program} POST_BUILD
        COMMAND ${CMAKE_OBJCOPY} --remove-section=.comment $<TARGET_FILE:${program}> VERBATIM)
    endif()
  endforeach()
endif()

