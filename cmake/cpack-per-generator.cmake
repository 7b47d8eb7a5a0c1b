# What each package leaves out, read by cpack for each generator it runs.

# lintian takes the page's index.html, an HTML file outside /usr/share/doc, for misplaced
# documentation; a Debian system has the programs themselves, so its package goes without.
# One package still, of every other component.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  list(REMOVE_ITEM CPACK_COMPONENTS_ALL page)
endif()
