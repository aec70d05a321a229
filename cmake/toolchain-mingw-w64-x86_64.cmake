# Cross-builds for 64-bit Windows (x86-64) with Debian's MinGW-w64 (posix thread model).
#   scripts/windows-deps.sh x86_64
#   cmake -S . -B build/win-x86_64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake
# Dependencies come from ZORVANE_WIN_DEPS (default build/win-deps/x86_64); see
# toolchain-mingw-w64-common.cmake.
set(ZV_MINGW_ARCH x86_64)
set(ZV_MINGW_ARCH_FLAGS "")  # SSE2 floating point is the x86-64 default
include("${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64-common.cmake")
