# Run by cpack once it has packed: gives every member of each .deb it made the mode rw-r--r--.
# CPack takes the members' modes from the files it wrote for them, which follow the umask
# of whoever runs it, so a package would depend on who built it.
# A .deb is an ar archive: "!<arch>\n", then for each member a 60-byte header (name 16,
# time 12, owner 6, group 6, mode 8 in octal, size 10 in decimal, "`\n") and its data,
# padded to an even length.
foreach(package IN LISTS CPACK_PACKAGE_FILES)
  if(NOT package MATCHES "\\.deb$")
    continue()
  endif()
  set(mode_field ${package}.mode)
  file(WRITE ${mode_field} "100644  ")
  file(SIZE ${package} size)
  set(offset 8)
  while(offset LESS size)
    file(READ ${package} header OFFSET ${offset} LIMIT 60)
    string(SUBSTRING "${header}" 58 2 header_end)
    if(NOT header_end STREQUAL "`\n")
      message(FATAL_ERROR "${package}: no ar member header at offset ${offset}")
    endif()
    math(EXPR mode_at "${offset} + 40")
    execute_process(COMMAND dd if=${mode_field} of=${package} bs=1 seek=${mode_at} conv=notrunc status=none
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "${package}: dd could not set a member's mode: ${status}")
    endif()
    string(SUBSTRING "${header}" 48 10 length)
    string(STRIP "${length}" length)
    math(EXPR offset "${offset} + 60 + ${length} + ${length} % 2")
  endwhile()
  file(REMOVE ${mode_field})
endforeach()
