# Cross-builds for 32-bit Windows (i686) with Debian's MinGW-w64 (posix thread model).
#   scripts/windows-deps.sh i686
#   cmake -S . -B build/win-i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-i686.cmake
# Dependencies come from ZORVANE_WIN_DEPS (default build/win-deps/i686); see
# toolchain-mingw-w64-common.cmake.
set(ZV_MINGW_ARCH i686)
include("${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64-common.cmake")
