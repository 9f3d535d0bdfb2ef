# What a BBS host needs beside the program: the systemd units (a rebuild
# service per BBS directory, its nightly timer and its path unit, all
# templates, enabled by nobody but the Sysop) and the examples. The units
# name the program without a directory, which systemd looks up in
# /usr/local/bin and /usr/bin, so they serve `make install` and the package alike.
set(GAZETRON_SYSTEMD_UNITDIR "lib/systemd/system" CACHE PATH
    "systemd system units (relative to the prefix unless absolute)")
install(FILES systemd/gazetron-rebuild@.service systemd/gazetron-rebuild@.timer
              systemd/gazetron-rebuild@.path
        DESTINATION ${GAZETRON_SYSTEMD_UNITDIR})
install(FILES examples/crontab examples/override.conf DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)
install(PROGRAMS examples/bbs-event.sh DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples)

# `make deb` (cpack -G DEB): the tree the source package (debian/) builds, so
# that both give a package of the same contents: the binary, the man page, the
# documents, the examples and the units. dpkg-shlibdeps derives Depends from
# the libraries the binary links (the terminfo library and the C and C++
# runtimes); libansilove, opened only for --png, is a Suggests so that a
# headless BBS server does not pull in libgd, X11 and the image codecs;
# libxml2, opened only for --atom, a Recommends.
set(CPACK_PACKAGE_NAME gazetron)
set(CPACK_PACKAGE_VENDOR "the Gazetron authors")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "news bulletins for a BBS")
# The long description, as debian/control has it.
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Gazetron is a full-screen, keyboard-driven program for the Sysop of a BBS.\n"
  "It keeps the news messages of GZT.DAT and builds ANSI and ASCII bulletin\n"
  "screens from them in code page 437, in one of seven frame styles, by hand\n"
  "or from cron and systemd (gazetron --directory DIR --rebuild center).\n"
  ".\n"
  "The package carries systemd units, installed disabled, that rebuild the\n"
  "bulletins of one BBS directory nightly and whenever its GZT.DAT changes.\n"
  "With libansilove installed, --png renders the ANSI bulletin as a picture;\n"
  "with libxml2, --atom writes a news feed.")
set(CPACK_RESOURCE_FILE_LICENSE ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
# The Maintainer field, as debian/control has it.
file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/debian/control maintainer_line REGEX "^Maintainer: " LIMIT_COUNT 1)
string(REGEX REPLACE "^Maintainer: " "" CPACK_DEBIAN_PACKAGE_MAINTAINER "${maintainer_line}")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "libansilove1 (>= 1.3)")
# libxml2, opened only for --atom, is on nearly every Debian system: a
# Recommends (libxml2 for libxml2.so.2, libxml2-N for libxml2.so.N after it).
if(GZT_LIBXML2_SONAME MATCHES "^libxml2\\.so\\.([0-9]+)$" AND NOT CMAKE_MATCH_1 STREQUAL "2")
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxml2-${CMAKE_MATCH_1}")
else()
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libxml2")
endif()
# The DEP-5 copyright and the changelog of debian/, the man page compressed,
# the units where Debian 12 keeps them, the binary stripped as dh_strip does.
configure_file(${CMAKE_CURRENT_LIST_DIR}/DebianTree.cmake.in ${CMAKE_BINARY_DIR}/DebianTree.cmake @ONLY)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_BINARY_DIR}/DebianTree.cmake)
# cpack packages what is built (`make deb` builds the program first) and never
# builds itself: the package check runs inside ctest beside the other tests,
# which must not see their programs relinked under them.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)
include(CPack)
