# The Windows package (a cross-build, cmake/toolchain-mingw-w64-*.cmake): one ZIP for Windows
# developers, zorvane-VERSION-windows.zip, with the DLL, its import library and .def file of
# each architecture (src/CMakeLists.txt: bin/x64, lib/x64, bin/x86, lib/x86), the header, the
# portable example, the notes on building with MinGW and MSVC and the licences. Only the
# component "windows" is packed. scripts/windows-package.sh builds both architectures and packs
# them with one cpack run that lists both build folders in CPACK_INSTALL_CMAKE_PROJECTS; `cpack`
# in one build folder packs that architecture alone.
if(WIN32)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/portable_receipt.c
    DESTINATION examples COMPONENT windows)
  install(FILES ${PROJECT_SOURCE_DIR}/examples/windows/README-windows.txt
    ${PROJECT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/THIRD-PARTY.md
    DESTINATION . COMPONENT windows)
  # find_package(zorvane) against the unpacked ZIP, either architecture.
  include(CMakePackageConfigHelpers)
  write_basic_package_version_file(${PROJECT_BINARY_DIR}/windows/zorvaneConfigVersion.cmake
    VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
  install(FILES ${PROJECT_SOURCE_DIR}/cmake/windows/zorvaneConfig.cmake
    ${PROJECT_BINARY_DIR}/windows/zorvaneConfigVersion.cmake
    DESTINATION lib/cmake/zorvane COMPONENT windows)
  # Duskforge's programs carry Qt (LGPL-3): its licence texts go with them.
  if(ZORVANE_BUILD_APP AND ZORVANE_QT_PREFIX)
    foreach(text LICENSE.LGPL3 LICENSE.GPL3 LICENSE.GPL2 debian-copyright SOURCE.txt)
      if(EXISTS ${ZORVANE_QT_PREFIX}/licenses/${text})
        install(FILES ${ZORVANE_QT_PREFIX}/licenses/${text} DESTINATION licenses/qt
          COMPONENT windows)
      endif()
    endforeach()
  endif()
  # The DLLs carry MinGW-w64's start-up code and winpthreads and GCC's runtime libraries,
  # linked in statically: their licence notices as Debian's toolchain packages state them.
  foreach(notice mingw-w64-common gcc-mingw-w64-base)
    if(EXISTS /usr/share/doc/${notice}/copyright)
      install(FILES /usr/share/doc/${notice}/copyright DESTINATION licenses
        RENAME ${notice}.txt COMPONENT windows)
    endif()
  endforeach()
  set(CPACK_PACKAGE_NAME zorvane)
  set(CPACK_PACKAGE_VENDOR "zorvane")
  set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME zorvane-${PROJECT_VERSION}-windows)
  # The DLLs go in without their symbol tables (the exports stay): about half the size.
  set(CPACK_STRIP_FILES ON)
  set(CPACK_INSTALL_CMAKE_PROJECTS "${PROJECT_BINARY_DIR};${PROJECT_NAME};windows;/")
  include(CPack)
  return()
endif()

# Debian packages: `cpack -G DEB` in a build folder makes one package per install component,
# each installing under /usr:
#   libzorvane1     (component runtime)     the shared library
#   libzorvane-dev  (component development) header, pkg-config file, CMake package
#   zorvane-tools   (component tools)       zorvane and zorvane-sim, manual page, completion
#   duskforge       (component duskforge)   the window and duskforge-cli, manual pages,
#                                            completion, desktop entry, icon
#   printer-driver-zorvane (component cups) the CUPS filter, backend and PPDs and the printer
#                                            application, its manual page
# Dependencies on system libraries come from dpkg-shlibdeps; those between the packages are
# stated here, on the exact version built together.
set(CPACK_PACKAGE_NAME zorvane)
set(CPACK_PACKAGE_VENDOR "zorvane")
set(CPACK_PACKAGE_CONTACT "zorvane developers <zorvane@localhost>")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
# No common summary: each package's description starts with its own (the first line).
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_GENERATOR DEB)

set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime development tools)
if(ZORVANE_BUILD_APP)
  list(APPEND CPACK_COMPONENTS_ALL duskforge)
endif()
if(ZORVANE_BUILD_CUPS AND ZORVANE_BUILD_TOOLS)
  list(APPEND CPACK_COMPONENTS_ALL cups)
endif()
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The packages' own library is found in the build folder, not among the installed packages.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/src)
set(CPACK_DEBIAN_ENABLE_COMPONENT_DEPENDS ON)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://example.invalid/zorvane")

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME libzorvane1)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SECTION libs)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
  "Library for thermal receipt and label printers\nlibzorvane talks to receipt and label printers over serial, parallel, USB, TCP and UDP:\nreceipt, page-mode and label commands, raster images, barcodes and QR codes, status\nreports, network printer discovery and configuration, and the firmware protocol.")

set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_NAME libzorvane-dev)
set(CPACK_DEBIAN_DEVELOPMENT_PACKAGE_SECTION libdevel)
set(CPACK_COMPONENT_DEVELOPMENT_DEPENDS runtime)
set(CPACK_COMPONENT_DEVELOPMENT_DESCRIPTION
  "Development files of libzorvane\nThe header zorvane/zorvane.h, the pkg-config file and the CMake package.")

set(CPACK_DEBIAN_TOOLS_PACKAGE_NAME zorvane-tools)
set(CPACK_DEBIAN_TOOLS_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_TOOLS_DEPENDS runtime)
# The previews draw text with GNU Unifont.
set(CPACK_DEBIAN_TOOLS_PACKAGE_RECOMMENDS unifont)
set(CPACK_COMPONENT_TOOLS_DESCRIPTION
  "Printing tool and printer simulator of libzorvane\nzorvane prints receipts from scripts and shells, shows a printer's state and draws\ncaptured printer output; zorvane-sim plays a printer on a pseudo-terminal, TCP and UDP.")

set(CPACK_DEBIAN_DUSKFORGE_PACKAGE_NAME duskforge)
set(CPACK_DEBIAN_DUSKFORGE_PACKAGE_SECTION utils)
set(CPACK_COMPONENT_DUSKFORGE_DEPENDS runtime)
set(CPACK_COMPONENT_DUSKFORGE_DESCRIPTION
  "Firmware updater for thermal receipt printers\nThe duskforge window and duskforge-cli update a printer's firmware over serial,\nUSB or the network.")

# What lintian looks for in every package: its copyright and a Debian changelog in
# share/doc/PACKAGE, and the shared library's shlibs file.
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS ON)
set(ZV_DEB_CHANGELOG ${PROJECT_BINARY_DIR}/debian/changelog.Debian)
string(TIMESTAMP ZV_DEB_DATE "%a, %d %b %Y 00:00:00 +0000" UTC)
file(WRITE ${ZV_DEB_CHANGELOG}
  "zorvane (${PROJECT_VERSION}) unstable; urgency=medium\n\n"
  "  * Release ${PROJECT_VERSION}.\n\n"
  " -- ${CPACK_PACKAGE_CONTACT}  ${ZV_DEB_DATE}\n")
add_custom_command(OUTPUT ${ZV_DEB_CHANGELOG}.gz
  COMMAND gzip -9nf -k ${ZV_DEB_CHANGELOG}
  DEPENDS ${ZV_DEB_CHANGELOG}
  COMMENT "The Debian changelog of the packages")
add_custom_target(zorvane-deb-changelog ALL DEPENDS ${ZV_DEB_CHANGELOG}.gz)
set(ZV_DEB_PACKAGES runtime libzorvane1 development libzorvane-dev tools zorvane-tools)
if(ZORVANE_BUILD_APP)
  list(APPEND ZV_DEB_PACKAGES duskforge duskforge)
endif()
if(ZORVANE_BUILD_CUPS AND ZORVANE_BUILD_TOOLS)
  list(APPEND ZV_DEB_PACKAGES cups printer-driver-zorvane)
endif()
while(ZV_DEB_PACKAGES)
  list(POP_FRONT ZV_DEB_PACKAGES component package)
  install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    RENAME copyright COMPONENT ${component})
  install(FILES ${ZV_DEB_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package}
    COMPONENT ${component})
endwhile()

set(CPACK_DEBIAN_CUPS_PACKAGE_NAME printer-driver-zorvane)
set(CPACK_DEBIAN_CUPS_PACKAGE_SECTION text)
set(CPACK_COMPONENT_CUPS_DEPENDS runtime)
# The filter and the backend run inside CUPS.
set(CPACK_DEBIAN_CUPS_PACKAGE_RECOMMENDS cups)
set(CPACK_COMPONENT_CUPS_DESCRIPTION
  "CUPS driver and printer application for zorvane receipt printers\nThe raster filter rastertozorvane, the backend zorvane and PPDs for 58 mm and 80 mm\nrolls, and zorvane-printer-app, an IPP Everywhere printer application (PAPPL).")

# python3-zorvane (component python): the Python package of bindings/python, pure Python over
# libzorvane1's shared library (it finds it on the system's library path), in Debian's folder
# for modules of every Python 3 version, with the metadata that pip and importlib.metadata read.
set(_zv_python_site lib/python3/dist-packages)
set(_zv_python_info ${PROJECT_BINARY_DIR}/python/zorvane-${PROJECT_VERSION}.dist-info)
file(WRITE ${_zv_python_info}/METADATA
  "Metadata-Version: 2.1\nName: zorvane\nVersion: ${PROJECT_VERSION}\n"
  "Summary: Receipt and label printers from Python, through libzorvane\n"
  "License: LGPL-2.1-or-later\n")
file(WRITE ${_zv_python_info}/INSTALLER "debian\n")
file(WRITE ${_zv_python_info}/top_level.txt "zorvane\n")
install(DIRECTORY ${PROJECT_SOURCE_DIR}/bindings/python/zorvane DESTINATION ${_zv_python_site}
  COMPONENT python FILES_MATCHING PATTERN "*.py" PATTERN "py.typed")
install(DIRECTORY ${_zv_python_info} DESTINATION ${_zv_python_site} COMPONENT python)
list(APPEND CPACK_COMPONENTS_ALL python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_NAME python3-zorvane)
set(CPACK_DEBIAN_PYTHON_PACKAGE_SECTION python)
set(CPACK_DEBIAN_PYTHON_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_PYTHON_PACKAGE_DEPENDS "python3 (>= 3.9)")
set(CPACK_DEBIAN_PYTHON_PACKAGE_SUGGESTS python3-pil)
set(CPACK_COMPONENT_PYTHON_DEPENDS runtime)
install(FILES ${PROJECT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-zorvane
  RENAME copyright COMPONENT python)
install(FILES ${ZV_DEB_CHANGELOG}.gz DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/python3-zorvane
  COMPONENT python)
set(CPACK_COMPONENT_PYTHON_DESCRIPTION
  "Python package of libzorvane\nzorvane for Python: receipts, images, page and label mode, printer status, firmware\nupdates and network printer discovery from Python scripts, over libzorvane.")

# Manual pages go into the packages compressed (CompressManPages.cmake).
set(CPACK_PRE_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/cmake/CompressManPages.cmake)

include(CPack)
