# Warnings and sanitizers for every target of the project.
add_compile_options(-Wall -Wextra -Wpedantic -Wshadow -Wno-missing-field-initializers
  $<$<COMPILE_LANGUAGE:CXX>:-Wnon-virtual-dtor>)
if(ZORVANE_WERROR)
  add_compile_options(-Werror)
endif()

if(ZORVANE_SANITIZE)
  set(_zv_san_flags -fsanitize=${ZORVANE_SANITIZE} -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_compile_options(${_zv_san_flags} -g)
  add_link_options(${_zv_san_flags})
endif()

if(WIN32)
  # windows.h without winsock.h (the sockets use winsock2.h), without the min/max macros; the
  # C runtime's printf family with C99 formats; the system interfaces of Windows 7 and later.
  add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX __USE_MINGW_ANSI_STDIO=1
    _WIN32_WINNT=0x0601)
endif()

# The MinGW-w64 toolchain files put the architecture's code generation flags (for i686: SSE2
# floating point, so that the 32-bit build computes every byte as the others do) into the
# compiler flags of a new build folder. A folder configured before they existed, or flags given
# on the command line without them, get them here, so that no build of the library prints other
# pictures.
if(DEFINED ZV_MINGW_ARCH_FLAGS)
  separate_arguments(_zv_arch_flags UNIX_COMMAND "${ZV_MINGW_ARCH_FLAGS}")
  foreach(_zv_lang C CXX)
    separate_arguments(_zv_lang_flags UNIX_COMMAND "${CMAKE_${_zv_lang}_FLAGS}")
    foreach(_zv_flag IN LISTS _zv_arch_flags)
      if(NOT _zv_flag IN_LIST _zv_lang_flags)
        add_compile_options($<$<COMPILE_LANGUAGE:${_zv_lang}>:${_zv_flag}>)
      endif()
    endforeach()
  endforeach()
endif()
