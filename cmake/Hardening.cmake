# The hardening a Debian build asks of dpkg-buildflags (hardening=+all), for
# every build: `make install`, `make deb` and the tests get the binary the
# source package builds. Flags a packager already passes (CFLAGS, CXXFLAGS,
# LDFLAGS from dpkg-buildflags) are not given twice.
option(GAZETRON_HARDENING "Stack protector, fortified functions, full RELRO, PIE" ON)
if(NOT GAZETRON_HARDENING)
  return()
endif()

include(CheckCXXCompilerFlag)
include(CheckPIESupported)
check_pie_supported(LANGUAGES CXX)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)

function(gzt_harden_compile flag)
  string(MAKE_C_IDENTIFIER "GZT_HAS${flag}" var)
  string(FIND " ${CMAKE_CXX_FLAGS} " " ${flag} " given)
  if(given EQUAL -1)
    check_cxx_compiler_flag(${flag} ${var})
    if(${var})
      add_compile_options(${flag})
    endif()
  endif()
endfunction()
gzt_harden_compile(-fstack-protector-strong)
gzt_harden_compile(-fstack-clash-protection)
gzt_harden_compile(-fcf-protection)
gzt_harden_compile(-Wformat)
gzt_harden_compile(-Werror=format-security)

# The fortified functions need the optimiser; a packager's own level wins.
if(NOT CMAKE_CXX_FLAGS MATCHES "_FORTIFY_SOURCE")
  add_compile_definitions($<$<NOT:$<CONFIG:Debug>>:_FORTIFY_SOURCE=2>)
endif()

# Full RELRO: every symbol bound at start, the tables read-only afterwards.
foreach(flag -Wl,-z,relro -Wl,-z,now)
  string(FIND " ${CMAKE_EXE_LINKER_FLAGS} " " ${flag} " given)
  if(given EQUAL -1)
    add_link_options(${flag})
  endif()
endforeach()
