# The generator loads no C++ library. A run computes its tables in a couple of milliseconds;
# loading libstdc++ would add its symbol lookups, about 1.6 million instructions, to every
# run, more than the trigonometry the run is for. So the generator's code calls only the C
# library: no std::string, iostream, exception or std::terminate (a noexcept destructor that
# calls an unmarked function brings that in), and the C++ that it is written in stays in
# headers the compiler inlines. This is where that is checked: the dynamic section of the
# generator, as readelf -d lists it, must need no C++ library.
#
#   cmake -DREADELF=<readelf> -DPROGRAM=<the generator> -P no_cxx_library.cmake
#
# A statically linked generator loads no library at all; the check says so and is skipped.
if(NOT READELF)
  message(FATAL_ERROR "readelf not found (Debian package binutils): the generator's libraries cannot be listed")
endif()
execute_process(COMMAND ${READELF} -d ${PROGRAM}
  OUTPUT_VARIABLE section ERROR_VARIABLE errors RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${READELF} -d ${PROGRAM} failed (${status}): ${errors}")
endif()
string(REGEX MATCHALL "\\(NEEDED\\)[^\n]*\\[[^]\n]*\\]" needed "${section}")
if(NOT needed)
  message("SKIP: ${PROGRAM} is linked statically and loads no library")
  return()
endif()
foreach(line IN LISTS needed)
  if(line MATCHES "\\[(libstdc\\+\\+|libc\\+\\+)[^]]*\\]")
    string(REGEX REPLACE ".*\\[([^]]*)\\].*" "\\1" library "${line}")
    message(FATAL_ERROR "the generator loads ${library}: some of its code calls the C++ library")
  endif()
endforeach()
string(REGEX REPLACE "[^[]*\\[([^]]*)\\];?" "\\1 " names "${needed}")
string(STRIP "${names}" names)
message("the generator loads only: ${names}")
