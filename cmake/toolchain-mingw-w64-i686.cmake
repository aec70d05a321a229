# Cross-builds for 32-bit Windows (i686) with Debian's MinGW-w64 (posix thread model).
#   scripts/windows-deps.sh i686
#   cmake -S . -B build/win-i686 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-i686.cmake
# Dependencies come from ZORVANE_WIN_DEPS (default build/win-deps/i686); see
# toolchain-mingw-w64-common.cmake.
set(ZV_MINGW_ARCH i686)
# Floating point in SSE2 registers, as on x86-64: every operation rounds to double. The x87 unit
# (the i686 default) keeps intermediate results in 80 bits, and then, for instance, the grey of
# white comes out as 254 instead of 255, so pictures would print other dots than the 64-bit and
# the Linux builds. The DLL therefore needs a processor with SSE2 (Pentium 4, Athlon 64 or newer).
set(ZV_MINGW_ARCH_FLAGS "-msse2 -mfpmath=sse")
include("${CMAKE_CURRENT_LIST_DIR}/toolchain-mingw-w64-common.cmake")
