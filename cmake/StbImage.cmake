# stb_image as the project decodes with it: Debian's header (libstb-dev; for the Windows build
# the same header, copied by scripts/windows-deps.sh) with the fixes of
# cmake/stb/stb_image-fixes.patch applied. The fixes mend faults that hostile files reach in the
# decoders the library compiles (PNG, JPEG, GIF and BMP: see printer/image/StbDecoder.cpp); each
# hunk says what it guards against. The patched copy lives in the build tree and is made again
# whenever the header or the patch changes. Sets ZV_STB_IMAGE_INCLUDE_DIR (holds stb/stb_image.h)
# and ZV_STB_INCLUDE_DIR (the unpatched folder, for stb_image_write.h).
find_path(ZV_STB_INCLUDE_DIR stb/stb_image.h REQUIRED)
find_program(ZV_PATCH_PROGRAM patch REQUIRED)
set(_zv_stb_original ${ZV_STB_INCLUDE_DIR}/stb/stb_image.h)
set(_zv_stb_patch ${CMAKE_CURRENT_LIST_DIR}/stb/stb_image-fixes.patch)
set(ZV_STB_IMAGE_INCLUDE_DIR ${PROJECT_BINARY_DIR}/stb-fixed)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_zv_stb_original} ${_zv_stb_patch})

file(SHA256 ${_zv_stb_original} _zv_stb_hash_in)
file(SHA256 ${_zv_stb_patch} _zv_stb_hash_patch)
set(_zv_stb_key "${_zv_stb_hash_in} ${_zv_stb_hash_patch}")
set(_zv_stb_stamp ${ZV_STB_IMAGE_INCLUDE_DIR}/stb/.fixed-from)
set(_zv_stb_old_key "")
if(EXISTS ${_zv_stb_stamp})
  file(READ ${_zv_stb_stamp} _zv_stb_old_key)
endif()
if(NOT _zv_stb_old_key STREQUAL _zv_stb_key)
  file(MAKE_DIRECTORY ${ZV_STB_IMAGE_INCLUDE_DIR}/stb)
  file(COPY_FILE ${_zv_stb_original} ${ZV_STB_IMAGE_INCLUDE_DIR}/stb/stb_image.h)
  execute_process(
    COMMAND ${ZV_PATCH_PROGRAM} --forward --batch --no-backup-if-mismatch -p0
            -i ${_zv_stb_patch}
    WORKING_DIRECTORY ${ZV_STB_IMAGE_INCLUDE_DIR}
    RESULT_VARIABLE _zv_stb_result OUTPUT_VARIABLE _zv_stb_output ERROR_VARIABLE _zv_stb_output)
  if(NOT _zv_stb_result EQUAL 0)
    file(REMOVE ${ZV_STB_IMAGE_INCLUDE_DIR}/stb/stb_image.h)
    message(FATAL_ERROR "cmake/stb/stb_image-fixes.patch does not apply to ${_zv_stb_original} "
      "(a stb_image other than the one the fixes were written for?):\n${_zv_stb_output}")
  endif()
  file(WRITE ${_zv_stb_stamp} "${_zv_stb_key}")
endif()
