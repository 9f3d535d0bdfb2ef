# FindAnsilove
# ------------
# libansilove has neither a pkg-config file nor a CMake package, so its
# header and library are looked up by name and the version is read from
# ansilove.h (ANSILOVE_VERSION).
#
# Sets Ansilove_FOUND, Ansilove_VERSION, Ansilove_INCLUDE_DIR,
# Ansilove_LIBRARY, Ansilove_SONAME (the run-time name to dlopen), and the
# imported target Ansilove::Headers (include directory only: the program
# opens the library at run time rather than linking it).

find_path(Ansilove_INCLUDE_DIR ansilove.h)
find_library(Ansilove_LIBRARY ansilove)

if(Ansilove_INCLUDE_DIR AND EXISTS "${Ansilove_INCLUDE_DIR}/ansilove.h")
  file(STRINGS "${Ansilove_INCLUDE_DIR}/ansilove.h" _ansilove_version_line
       REGEX "^#define[ \t]+ANSILOVE_VERSION[ \t]+\"[^\"]+\"")
  string(REGEX REPLACE ".*\"([^\"]+)\".*" "\\1" Ansilove_VERSION "${_ansilove_version_line}")
  string(REGEX REPLACE "^([0-9]+).*" "\\1" Ansilove_VERSION_MAJOR "${Ansilove_VERSION}")
  set(Ansilove_SONAME "libansilove.so.${Ansilove_VERSION_MAJOR}")
  unset(_ansilove_version_line)
endif()

include(FindPackageHandleStandardArgs)
find_package_handle_standard_args(Ansilove
  REQUIRED_VARS Ansilove_INCLUDE_DIR Ansilove_LIBRARY
  VERSION_VAR Ansilove_VERSION)

if(Ansilove_FOUND AND NOT TARGET Ansilove::Headers)
  add_library(Ansilove::Headers INTERFACE IMPORTED)
  set_target_properties(Ansilove::Headers PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${Ansilove_INCLUDE_DIR}")
endif()

mark_as_advanced(Ansilove_INCLUDE_DIR Ansilove_LIBRARY)
