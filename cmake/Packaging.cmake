# `make deb` (cpack -G DEB): the binary, the man page and the documents under
# /usr. dpkg-shlibdeps derives Depends from the libraries the binary links
# (the terminfo library and the C and C++ runtimes); libansilove, opened only for
# --png, is a Suggests so that a headless BBS server does not pull in libgd,
# X11 and the image codecs; libxml2, opened only for --atom, a Recommends.
set(CPACK_PACKAGE_NAME gazetron)
set(CPACK_PACKAGE_VENDOR "the Gazetron authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "news bulletins for a BBS")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Gazetron is a full-screen, keyboard-driven program for the Sysop of a BBS.\n"
  "It keeps the news messages of GZT.DAT and builds ANSI and ASCII bulletin\n"
  "screens from them in code page 437, by hand or from cron (gazetron --rebuild).")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(GAZETRON_MAINTAINER "the Gazetron authors <gazetron@invalid>" CACHE STRING "Maintainer field of the .deb")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${GAZETRON_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
if(Ansilove_FOUND)
  set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libansilove${Ansilove_VERSION_MAJOR} (>= ${Ansilove_VERSION})")
endif()
# libxml2, opened only for --atom, is on nearly every Debian system: a
# Recommends (libxml2 for libxml2.so.2, libxml2-N for libxml2.so.N after it).
if(GZT_LIBXML2_SONAME MATCHES "^libxml2\\.so\\.([0-9]+)$" AND NOT CMAKE_MATCH_1 STREQUAL "2")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxml2-${CMAKE_MATCH_1}")
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxml2")
endif()
# The licence as doc/gazetron/copyright, the man page compressed.
configure_file(${CMAKE_CURRENT_LIST_DIR}/DebianTree.cmake.in ${CMAKE_BINARY_DIR}/DebianTree.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/DebianTree.cmake)
# cpack packages what is built (`make deb` builds the program first) and never
# builds itself: the package check runs inside ctest beside the other tests,
# which must not see their programs relinked under them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(CPack)
