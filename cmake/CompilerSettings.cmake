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
