# Run by CPack after it has installed the packages' files into its staging folders and before
# it packs them: every manual page under share/man is compressed with `gzip -9n` (no name,
# no time stamp: the same page makes the same bytes), as Debian packages carry them, and a
# link to a page becomes a link to the compressed page. A plain `cmake --install` keeps them
# as they are.
if(NOT CPACK_TEMPORARY_DIRECTORY OR NOT IS_DIRECTORY "${CPACK_TEMPORARY_DIRECTORY}")
  message(FATAL_ERROR "CompressManPages: no staging folder (CPACK_TEMPORARY_DIRECTORY)")
endif()
find_program(ZV_GZIP gzip REQUIRED)
file(GLOB_RECURSE _zv_files LIST_DIRECTORIES false "${CPACK_TEMPORARY_DIRECTORY}/*")
set(_zv_pages)
foreach(file IN LISTS _zv_files)
  if(file MATCHES "/share/man/man[^/]*/[^/]+$" AND NOT file MATCHES "\\.gz$")
    list(APPEND _zv_pages "${file}")
  endif()
endforeach()
foreach(page IN LISTS _zv_pages)
  if(IS_SYMLINK "${page}")
    file(READ_SYMLINK "${page}" _zv_target)
    file(REMOVE "${page}")
    file(CREATE_LINK "${_zv_target}.gz" "${page}.gz" SYMBOLIC)
    continue()
  endif()
  execute_process(COMMAND ${ZV_GZIP} -9nf "${page}" RESULT_VARIABLE _zv_result)
  if(NOT _zv_result EQUAL 0)
    message(FATAL_ERROR "CompressManPages: gzip failed on ${page}")
  endif()
endforeach()
