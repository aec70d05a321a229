# Shared part of the MinGW-w64 cross toolchains (Debian's mingw-w64 packages). Not used on its
# own: cmake/toolchain-mingw-w64-x86_64.cmake and cmake/toolchain-mingw-w64-i686.cmake set
# ZV_MINGW_ARCH and include this file.
#
# Where the Windows dependencies are found
#   ZORVANE_WIN_DEPS (cache path) is the prefix that scripts/windows-deps.sh ARCH fills:
#     <prefix>/include            qrencode.h, jbig85.h, jbig_ar.h, stb/stb_image*.h, gtest/, gmock/
#     <prefix>/lib                libqrencode.a, libjbig85.a, libgtest*.a, libgmock*.a
#     <prefix>/lib/pkgconfig      libqrencode.pc
#     <prefix>/lib/cmake/GTest    GTestConfig.cmake
#   ZORVANE_QT_PREFIX (cache path, optional) is a Qt 5 for MinGW that scripts/windows-qt.sh ARCH
#   built (it prints the prefix); with it the build makes the Duskforge programs too.
#   This file only describes the compilers and the search rules; where this project keeps its
#   dependencies, and that its tests run under Wine, are settings of the project's presets
#   (CMakePresets.json: `cmake --preset windows-x86_64`, `windows-i686`). Without
#   ZORVANE_WIN_DEPS only the MinGW sysroot is searched, which is what another project using
#   these files (for instance a program built against the ZIP's CMake package) wants.

# How the project's lookups reach it
#   find_path/find_library/find_package search only CMAKE_FIND_ROOT_PATH: the MinGW sysroot
#   (/usr/<triple>) and ZORVANE_WIN_DEPS. The build machine's /usr/include and /usr/lib are never
#   searched, so a Linux header or library cannot slip into a Windows build. Programs (pkg-config,
#   the code generators) are still the build machine's.
#   pkg-config reads only <prefix>/lib/pkgconfig: PKG_CONFIG_LIBDIR replaces its default search
#   path and PKG_CONFIG_PATH is emptied, so the Linux .pc files stay out.
#
# Runtime
#   Programs and DLLs link libgcc, libstdc++ and winpthread statically (-static): they need
#   nothing beyond Windows' own DLLs. The posix thread-model compilers are used because
#   std::thread and std::mutex need them.
#   Test programs run through Wine when the preset sets CMAKE_CROSSCOMPILING_EMULATOR to
#   cmake/wine-run.sh. Debian's `wine` launcher runs a 64-bit program with wine64 and a 32-bit
#   one with wine32 (only when that is installed; the i686 programs build without it but do not
#   run).

if(NOT ZV_MINGW_ARCH MATCHES "^(x86_64|i686)$")
  message(FATAL_ERROR "ZV_MINGW_ARCH must be x86_64 or i686 (use a toolchain-mingw-w64-<arch>.cmake file)")
endif()

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${ZV_MINGW_ARCH})
set(ZV_MINGW_TRIPLE ${ZV_MINGW_ARCH}-w64-mingw32)

set(CMAKE_C_COMPILER ${ZV_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZV_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ZV_MINGW_TRIPLE}-windres)

set(ZORVANE_WIN_DEPS "" CACHE PATH
  "Prefix of the cross-built Windows dependencies (scripts/windows-deps.sh ${ZV_MINGW_ARCH})")
# CMake's check projects (try_compile) start with an empty cache: hand them the same prefix.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZORVANE_WIN_DEPS)

set(ZORVANE_QT_PREFIX "" CACHE PATH "Qt 5 for MinGW (scripts/windows-qt.sh ${ZV_MINGW_ARCH}); empty: no Duskforge")
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZORVANE_QT_PREFIX)

set(CMAKE_FIND_ROOT_PATH /usr/${ZV_MINGW_TRIPLE})
if(ZORVANE_WIN_DEPS)
  list(APPEND CMAKE_FIND_ROOT_PATH "${ZORVANE_WIN_DEPS}")
endif()
if(ZORVANE_QT_PREFIX)
  # Qt's CMake packages name their own files by absolute path under the prefix, which a find root
  # leaves as it is. Its moc, uic and rcc are programs of the build machine.
  list(APPEND CMAKE_FIND_ROOT_PATH "${ZORVANE_QT_PREFIX}")
  list(APPEND CMAKE_PREFIX_PATH "${ZORVANE_QT_PREFIX}")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

if(ZORVANE_WIN_DEPS)
  set(ENV{PKG_CONFIG_LIBDIR} "${ZORVANE_WIN_DEPS}/lib/pkgconfig")
else()
  set(ENV{PKG_CONFIG_LIBDIR} "/usr/${ZV_MINGW_TRIPLE}/lib/pkgconfig")
endif()
set(ENV{PKG_CONFIG_PATH} "")
unset(ENV{PKG_CONFIG_SYSROOT_DIR})

# Code generation flags of the architecture (ZV_MINGW_ARCH_FLAGS of its toolchain file), for
# every object of every project built with this toolchain: the dependencies as well as zorvane.
# They land in the cache of a new build folder; cmake/CompilerSettings.cmake checks that a build
# folder still has them.
set(CMAKE_C_FLAGS_INIT "${ZV_MINGW_ARCH_FLAGS}")
set(CMAKE_CXX_FLAGS_INIT "${ZV_MINGW_ARCH_FLAGS}")

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static")
