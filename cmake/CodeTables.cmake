# The Windows build's text conversion tables (src/printer/text/CodeTables.h). Windows has no
# iconv, so a host program, tools/code_tables/make_code_tables.cpp, built with the build
# machine's own C++ compiler, writes them as C++ source from the build machine's iconv: the one
# the Linux build converts with, so that both builds convert every character alike. Generated
# at build time (about a second) rather than kept in the repository: nothing to keep in step by
# hand, no half a megabyte of generated source in the history. The build machine needs glibc's
# iconv with its GBK, BIG5, EUC-KR and SHIFT-JIS modules (Debian's libc6 has them).
#
#   zv_code_tables(OUTPUT_VARIABLE): sets the variable to the generated source file.
set(ZORVANE_HOST_CXX "" CACHE FILEPATH
  "The build machine's C++ compiler, for the code table generator (found on PATH when empty)")

function(zv_code_tables out_var)
  set(host_cxx ${ZORVANE_HOST_CXX})
  if(NOT host_cxx)
    # Programs are looked up on the build machine, never in the cross toolchain's root.
    find_program(ZV_HOST_CXX_FOUND NAMES c++ g++ clang++ NO_CMAKE_FIND_ROOT_PATH)
    if(NOT ZV_HOST_CXX_FOUND)
      message(FATAL_ERROR "No C++ compiler for the build machine (c++, g++ or clang++) to build "
        "the code table generator: install g++ or set ZORVANE_HOST_CXX")
    endif()
    set(host_cxx ${ZV_HOST_CXX_FOUND})
  endif()
  set(generator_source ${PROJECT_SOURCE_DIR}/tools/code_tables/make_code_tables.cpp)
  set(generator ${PROJECT_BINARY_DIR}/host/make_code_tables)
  set(tables ${PROJECT_BINARY_DIR}/generated/printer/text/CodeTables.cpp)
  set(flags -std=c++17 -O2 -Wall -Wextra -Wpedantic -Wshadow)
  if(ZORVANE_WERROR)
    list(APPEND flags -Werror)
  endif()
  add_custom_command(OUTPUT ${generator}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/host
    COMMAND ${host_cxx} ${flags} -o ${generator} ${generator_source}
    DEPENDS ${generator_source}
    COMMENT "Building the code table generator for the build machine"
    VERBATIM)
  add_custom_command(OUTPUT ${tables}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/generated/printer/text
    COMMAND ${generator} ${tables}
    DEPENDS ${generator}
    COMMENT "Generating the text conversion tables from the build machine's iconv"
    VERBATIM)
  set(${out_var} ${tables} PARENT_SCOPE)
endfunction()
