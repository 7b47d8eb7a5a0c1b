# The tests' helpers that start no program: temporary folders, whole files and their text,
# SHA-256, the damaged data files (each with what the inspector's report must say, and the
# fuzzer's corpus too), and, where stb_image.h is, one PNG reader. Included by tests/ and by
# fuzz/, and built once.
include_guard(GLOBAL)
add_library(test_support STATIC
  ${CMAKE_CURRENT_LIST_DIR}/files.cpp
  ${CMAKE_CURRENT_LIST_DIR}/sha256.cpp
  ${CMAKE_CURRENT_LIST_DIR}/damaged_files.cpp)
target_link_libraries(test_support PUBLIC yuxplasm_core)
if(TARGET stb::stb)
  target_sources(test_support PRIVATE ${CMAKE_CURRENT_LIST_DIR}/png_reader.cpp)
  target_link_libraries(test_support PRIVATE stb::stb)
endif()
