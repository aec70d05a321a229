# The CMake package of the Windows ZIP: find_package(zorvane) with zorvane_DIR (or
# CMAKE_PREFIX_PATH) set to the unpacked folder gives the imported target zorvane::zorvane, the
# DLL of the architecture being built for:
#   bin/x64/libzorvane.dll, lib/x64/libzorvane.dll.a (x86-64) and bin/x86, lib/x86 (i686)
# MinGW links the DLL through libzorvane.dll.a. Microsoft's linker needs an import library made
# from lib/<arch>/libzorvane.def (README-windows.txt: lib /def:libzorvane.def
# /out:zorvane.lib); put it beside the .def file as zorvane.lib. Programs find the DLL in
# their own folder: copy bin/<arch>/libzorvane.dll next to them.
get_filename_component(_zorvane_root "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(_zorvane_arch x64)
else()
  set(_zorvane_arch x86)
endif()
if(MSVC)
  set(_zorvane_implib "${_zorvane_root}/lib/${_zorvane_arch}/zorvane.lib")
else()
  set(_zorvane_implib "${_zorvane_root}/lib/${_zorvane_arch}/libzorvane.dll.a")
endif()
set(_zorvane_dll "${_zorvane_root}/bin/${_zorvane_arch}/libzorvane.dll")
foreach(_zorvane_file "${_zorvane_dll}" "${_zorvane_implib}")
  if(NOT EXISTS "${_zorvane_file}")
    set(zorvane_FOUND FALSE)
    set(zorvane_NOT_FOUND_MESSAGE "${_zorvane_file} is missing (for Microsoft's linker make it from lib/${_zorvane_arch}/libzorvane.def, see README-windows.txt)")
    return()
  endif()
endforeach()

if(NOT TARGET zorvane::zorvane)
  add_library(zorvane::zorvane SHARED IMPORTED)
  set_target_properties(zorvane::zorvane PROPERTIES
    IMPORTED_LOCATION "${_zorvane_dll}"
    IMPORTED_IMPLIB "${_zorvane_implib}"
    INTERFACE_INCLUDE_DIRECTORIES "${_zorvane_root}/include")
endif()
set(zorvane_FOUND TRUE)
