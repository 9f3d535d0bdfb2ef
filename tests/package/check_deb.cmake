# Builds the .deb into a scratch directory and checks its control data: the
# dependencies dpkg-shlibdeps found are the terminal library and the C/C++
# runtimes only (libansilove, opened at run time, is at most a suggestion),
# and the tree holds what Debian expects.
#   cmake -DCPACK=... -DCONFIG=.../CPackConfig.cmake -DSTAGE=... -P check_deb.cmake
file(REMOVE_RECURSE "${STAGE}")
file(MAKE_DIRECTORY "${STAGE}")
execute_process(COMMAND "${CPACK}" -G DEB --config "${CONFIG}" -B "${STAGE}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE out)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cpack failed:\n${out}")
endif()
file(GLOB deb "${STAGE}/*.deb")
if(NOT deb)
  message(FATAL_ERROR "cpack made no .deb:\n${out}")
endif()
execute_process(COMMAND dpkg-deb -f "${deb}" Depends OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE)
string(REPLACE ", " ";" packages "${depends}")
foreach(p ${packages})
  string(REGEX REPLACE " .*" "" name "${p}")
  if(NOT name MATCHES "^(libc6|libgcc-s1|libstdc\\+\\+6|libncursesw6|libtinfo6)$")
    message(FATAL_ERROR "the .deb depends on ${name}: ${depends}")
  endif()
endforeach()
# The terminal library: ncurses' terminfo layer (libtinfo) is all the
# backend takes from ncurses; libncursesw where a build links more of it.
if(NOT depends MATCHES "libtinfo6|libncursesw6")
  message(FATAL_ERROR "the .deb does not depend on the terminal library: '${depends}'")
endif()
execute_process(COMMAND dpkg-deb -c "${deb}" OUTPUT_VARIABLE contents)
foreach(f ./usr/bin/gazetron ./usr/share/man/man1/gazetron.1.gz ./usr/share/doc/gazetron/copyright)
  string(FIND "${contents}" " ${f}\n" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "not in the .deb: ${f}\n${contents}")
  endif()
endforeach()
message(STATUS "Depends: ${depends}")
