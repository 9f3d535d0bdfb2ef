# Installs the build as a packager does (prefix /usr, DESTDIR, stripped) and
# checks what lands where, and that the program links only the terminal
# library and the C/C++ runtimes (libansilove is opened at run time).
#   cmake -DBUILD_DIR=... -DBINARY=... -DREADELF=... -DSTAGE=... -P check_install.cmake
file(REMOVE_RECURSE "${STAGE}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${STAGE}" ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr --strip
  RESULT_VARIABLE result OUTPUT_QUIET)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "cmake --install failed: ${result}")
endif()

foreach(f usr/bin/gazetron usr/share/man/man1/gazetron.1 usr/share/doc/gazetron/README.md
          usr/share/doc/gazetron/LICENSE)
  if(NOT EXISTS "${STAGE}/${f}")
    message(FATAL_ERROR "not installed: /${f}")
  endif()
endforeach()

execute_process(COMMAND ${READELF} -S --wide "${STAGE}/usr/bin/gazetron" OUTPUT_VARIABLE sections RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "readelf failed on the installed binary")
endif()
if(sections MATCHES "\\.symtab|\\.debug_")
  message(FATAL_ERROR "the installed binary is not stripped")
endif()

execute_process(COMMAND ${READELF} -d --wide "${BINARY}" OUTPUT_VARIABLE dynamic RESULT_VARIABLE result)
string(REGEX MATCHALL "Shared library: \\[[^]]+\\]" needed "${dynamic}")
if(NOT needed)
  message(FATAL_ERROR "no shared libraries found in ${BINARY}")
endif()
foreach(entry ${needed})
  string(REGEX REPLACE "Shared library: \\[(.*)\\]" "\\1" lib "${entry}")
  if(NOT lib MATCHES "^lib(ncursesw|tinfo|stdc\\+\\+|m|gcc_s|c)\\.so\\.[0-9]+$")
    message(FATAL_ERROR "${BINARY} links ${lib}: only ncursesw, tinfo and the C/C++ runtimes belong at start-up")
  endif()
endforeach()
message(STATUS "installed, stripped; links ${needed}")
