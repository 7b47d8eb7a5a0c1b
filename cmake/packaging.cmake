# What yuxplasm installs, and its packages. Included by CMakeLists.txt when YUXPLASM_INSTALL
# is on (by default, when yuxplasm is the top-level project).
#
# Each install rule belongs to a component: programs, manuals, docs (the licence and the
# list of changes), format (the Kaitai Struct description), cmake (the package for
# find_package(yuxplasm)) and page. The Debian package (debian/, built by dpkg-buildpackage)
# takes programs, manuals, format and cmake: Debian ships the licence as its copyright file
# and the changes as changelog.gz, and compresses the manual pages itself. CPack packs every
# component: `cpack -G TGZ` in a build folder, or `cpack -G ZIP` in a Windows build
# (yuxplasm-VERSION-win64.zip).

# Where the programs are installed: bin/ of the usual tree, or on Windows the top of the
# folder a ZIP unpacks into, beside the README and the licence; the documents go beside
# them there too.
if(WIN32)
  set(yuxplasm_bin_dir .)
  set(yuxplasm_doc_dir .)
  set(yuxplasm_format_dir .)
else()
  set(yuxplasm_bin_dir ${CMAKE_INSTALL_BINDIR})
  set(yuxplasm_doc_dir ${CMAKE_INSTALL_DOCDIR})
  set(yuxplasm_format_dir ${CMAKE_INSTALL_DATADIR}/yuxplasm)
endif()

install(TARGETS yuxplasm EXPORT yuxplasm-targets RUNTIME DESTINATION ${yuxplasm_bin_dir}
        COMPONENT programs)
if(TARGET yuxplasm-inspect)
  install(TARGETS yuxplasm-inspect EXPORT yuxplasm-targets RUNTIME DESTINATION ${yuxplasm_bin_dir}
          COMPONENT programs)
endif()

# The manual pages: man/NAME.1.in with the project's version filled in, into man/ of the
# build folder, installed into section 1 where there is a man command to read them.
foreach(program IN ITEMS yuxplasm yuxplasm-inspect)
  configure_file(${PROJECT_SOURCE_DIR}/man/${program}.1.in ${PROJECT_BINARY_DIR}/man/${program}.1 @ONLY)
  if(TARGET ${program} AND NOT WIN32)
    install(FILES ${PROJECT_BINARY_DIR}/man/${program}.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
            COMPONENT manuals)
  endif()
endforeach()

# The licence and the list of changes (on Windows with the README); the data file described
# for Kaitai Struct, for readers in other languages.
install(FILES CHANGELOG.md DESTINATION ${yuxplasm_doc_dir} COMPONENT docs)
if(WIN32)
  install(FILES README.md DESTINATION . COMPONENT docs)
  install(FILES LICENSE DESTINATION . RENAME LICENSE.txt COMPONENT docs)
else()
  install(FILES LICENSE DESTINATION ${yuxplasm_doc_dir} COMPONENT docs)
endif()
install(FILES formats/yuxsplasm_dat.ksy DESTINATION ${yuxplasm_format_dir} COMPONENT format)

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
  install(EXPORT yuxplasm-targets NAMESPACE yuxplasm:: DESTINATION ${package_dir} COMPONENT cmake)
  configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/yuxplasm-config.cmake.in
    ${PROJECT_BINARY_DIR}/yuxplasm-config.cmake INSTALL_DESTINATION ${package_dir})
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/yuxplasm-config-version.cmake
    COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
  install(FILES ${PROJECT_BINARY_DIR}/yuxplasm-config.cmake
    ${PROJECT_BINARY_DIR}/yuxplasm-config-version.cmake DESTINATION ${package_dir} COMPONENT cmake)
endif()

# CPack: every component in one archive, the programs stripped, folders rwxr-xr-x whatever
# the umask of whoever packs them. Everything else, the version included, comes from
# project().
if(WIN32)
  set(CPACK_GENERATOR ZIP)
else()
  set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_PACKAGE_VENDOR "The yuxplasm authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "precompute the tables of a plasma effect into YUXSPLASM.DAT")
set(CPACK_RESOURCE_FILE_LICENSE "${PROJECT_SOURCE_DIR}/LICENSE")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
set(CPACK_STRIP_FILES ON)
include(CPack)
