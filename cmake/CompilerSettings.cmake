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
