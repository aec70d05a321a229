#!/usr/bin/env bash
# Cross-builds zorvane's Windows dependencies with Debian's MinGW-w64 into build/win-deps/ARCH:
#   libqrencode    static library, qrencode.h, lib/pkgconfig/libqrencode.pc (Debian source package)
#   JBIG-KIT T.85  libjbig85.a, jbig85.h, jbig_ar.h (Debian source package jbigkit)
#   stb            include/stb/stb_image.h, stb_image_write.h (copied from Debian's libstb-dev)
#   GoogleTest     libgtest*.a, libgmock*.a, lib/cmake/GTest (the sources of Debian's googletest)
# The prefix is what cmake/toolchain-mingw-w64-ARCH.cmake looks in (ZORVANE_WIN_DEPS).
#
# Sources come only from the machine's own Debian archive, through apt with a private
# configuration (build/win-deps/src/apt) that adds the deb-src entries of the configured Debian
# release; /etc/apt is not changed. apt checks the signed Release file and the checksums of every
# file it fetches; each file is checked again here against the signed index before it is used.
#
# Idempotent: a part whose stamp matches (version, this script, the toolchain files) is skipped,
# so a second run takes a second. Usage: scripts/windows-deps.sh x86_64|i686
set -euo pipefail

usage() { echo "usage: $0 x86_64|i686" >&2; exit 2; }
[ $# -eq 1 ] || usage
arch=$1
case "$arch" in x86_64 | i686) ;; *) usage ;; esac

root=$(cd "$(dirname "$0")/.." && pwd)
deps=$root/build/win-deps
prefix=$deps/$arch
src=$deps/src
work=$deps/build-$arch
toolchain=$root/cmake/toolchain-mingw-w64-$arch.cmake
triple=$arch-w64-mingw32
jobs=${ZORVANE_JOBS:-2}
# Headers of Debian's libstb-dev that the project includes as <stb/...>.
stb_headers=(stb_image.h stb_image_write.h)

say() { echo "windows-deps[$arch]: $*" >&2; }
die() { say "error: $*"; exit 1; }

for tool in "$triple-gcc-posix" "$triple-g++-posix" cmake ninja apt-get dpkg-source; do
  command -v "$tool" >/dev/null || die "$tool is missing (run scripts/setup.sh)"
done
mkdir -p "$prefix/include" "$prefix/lib" "$src" "$work"

# A change of this script or of the toolchain rebuilds everything.
build_key=$(cat "$0" "$root/cmake/toolchain-mingw-w64-common.cmake" "$toolchain" | sha256sum | cut -c1-16)

stamp_ok() { [ -f "$prefix/.stamp-$1" ] && [ "$(cat "$prefix/.stamp-$1")" = "$2 $build_key" ]; }
stamp_set() { echo "$2 $build_key" >"$prefix/.stamp-$1"; }

# ---------------------------------------------------------------------------------------------
# Debian sources through a private apt configuration (fetch_source, describe_source)

# shellcheck source=scripts/debian-source.sh
. "$root/scripts/debian-source.sh"

cmake_build() { # cmake_build NAME SOURCE_DIR CMAKE_ARGS...
  local name=$1 source=$2
  shift 2
  rm -rf "${work:?}/$name"
  if ! {
    cmake -S "$source" -B "$work/$name" -G Ninja -Wno-dev -Wno-deprecated \
      -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DZORVANE_WIN_DEPS="$prefix" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
      -DCMAKE_INSTALL_LIBDIR=lib -DCMAKE_INSTALL_INCLUDEDIR=include -DBUILD_SHARED_LIBS=OFF \
      "$@" &&
      cmake --build "$work/$name" -j "$jobs" &&
      cmake --install "$work/$name"
  } >"$work/$name.log" 2>&1; then
    tail -n 40 "$work/$name.log" >&2
    die "$name build failed (log: $work/$name.log)"
  fi
}

# ---------------------------------------------------------------------------------------------
# libqrencode: the library alone (no qrencode tool, so no libpng)

fetch_source qrencode
describe_source qrencode
if stamp_ok qrencode "$src_version"; then
  say "libqrencode $src_version: up to date"
else
  say "libqrencode $src_version: building"
  cmake_build qrencode "$src_tree" -DWITH_TOOLS=OFF -DWITH_TESTS=OFF -DWITHOUT_PNG=ON
  for f in lib/libqrencode.a lib/pkgconfig/libqrencode.pc include/qrencode.h; do
    [ -f "$prefix/$f" ] || die "libqrencode did not install $f"
  done
  stamp_set qrencode "$src_version"
fi

# ---------------------------------------------------------------------------------------------
# JBIG-KIT: only the T.85 coder (libjbig/jbig85.c and its arithmetic coder jbig_ar.c)

fetch_source jbigkit
describe_source jbigkit
if stamp_ok jbig85 "$src_version"; then
  say "libjbig85 $src_version: up to date"
else
  say "libjbig85 $src_version: building"
  # JBIG-KIT has no CMake project: a small one of its own, so that these objects get the
  # toolchain's flags like every other.
  rm -rf "$work/jbig85-project" && mkdir -p "$work/jbig85-project"
  cat >"$work/jbig85-project/CMakeLists.txt" <<EOF_JBIG
cmake_minimum_required(VERSION 3.16)
project(jbig85 C)
add_library(jbig85 STATIC "$src_tree/libjbig/jbig85.c" "$src_tree/libjbig/jbig_ar.c")
install(TARGETS jbig85 ARCHIVE DESTINATION lib)
install(FILES "$src_tree/libjbig/jbig85.h" "$src_tree/libjbig/jbig_ar.h" DESTINATION include)
EOF_JBIG
  cmake_build jbig85 "$work/jbig85-project"
  for f in lib/libjbig85.a include/jbig85.h include/jbig_ar.h; do
    [ -f "$prefix/$f" ] || die "libjbig85 did not install $f"
  done
  stamp_set jbig85 "$src_version"
fi

# ---------------------------------------------------------------------------------------------
# stb: header-only; copied so that the cross build never searches /usr/include

stb_version=$(dpkg-query -W -f='${Version}' libstb-dev 2>/dev/null) || die "libstb-dev is not installed"
if stamp_ok stb "$stb_version" && [ -f "$prefix/include/stb/${stb_headers[0]}" ]; then
  say "stb $stb_version: up to date"
else
  mkdir -p "$prefix/include/stb"
  for h in "${stb_headers[@]}"; do install -m 644 "/usr/include/stb/$h" "$prefix/include/stb/"; done
  say "stb $stb_version: copied ${stb_headers[*]}"
  stamp_set stb "$stb_version"
fi

# ---------------------------------------------------------------------------------------------
# GoogleTest and GoogleMock from the sources that Debian's googletest package installs.
# GoogleTest uses Windows' own threads on MinGW; pthreads stay off.

gtest_version=$(dpkg-query -W -f='${Version}' googletest 2>/dev/null) || die "googletest is not installed"
if stamp_ok googletest "$gtest_version"; then
  say "googletest $gtest_version: up to date"
else
  say "googletest $gtest_version: building"
  cmake_build googletest /usr/src/googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
    -Dgtest_disable_pthreads=ON
  [ -f "$prefix/lib/cmake/GTest/GTestConfig.cmake" ] || die "googletest did not install its CMake package"
  stamp_set googletest "$gtest_version"
fi

say "done: $prefix"
