#!/usr/bin/env bash
# Builds zorvane for Windows, both architectures, and packs one ZIP for Windows developers:
#   build/zorvane-VERSION-windows.zip
#     bin/x64/libzorvane.dll    lib/x64/libzorvane.dll.a  lib/x64/libzorvane.def   (x86-64)
#     bin/x86/libzorvane.dll    lib/x86/libzorvane.dll.a  lib/x86/libzorvane.def   (i686)
#     bin/x64/, bin/x86/ also:  duskforge.exe, duskforge-cli.exe, Qt5Core.dll, Qt5Gui.dll,
#                               Qt5Widgets.dll, platforms/qwindows.dll, styles/*.dll
#     lib/cmake/zorvane/        the CMake package (find_package(zorvane), both architectures)
#     include/zorvane/zorvane.h, examples/portable_receipt.c, README-windows.txt (build lines
#     for MinGW and MSVC), LICENSE, THIRD-PARTY.md, licenses/ (licenses/qt: Qt's, LGPL-3)
#
# Steps: the dependencies of each architecture (scripts/windows-deps.sh, a no-op when they are
# up to date) and its Qt (scripts/windows-qt.sh, cached outside the checkout; the first build
# takes several minutes), a Release cross-build of the library, Duskforge and the examples in
# build/win-x86_64 and
# build/win-i686 (cmake/toolchain-mingw-w64-*.cmake), a check of each DLL, and one cpack run
# over both build folders (cmake/Packaging.cmake, the install rules of src/CMakeLists.txt).
#
# The check (of the built DLLs, and again of those in the ZIP) fails the script unless each DLL is of its architecture, exports exactly the RB_*
# functions the public header declares (nothing else) and imports only Windows' own DLLs (the
# C and C++ runtimes are linked in statically), unless the ZIP holds every file above and
# unless the example builds against the unpacked ZIP with the MinGW line of README-windows.txt
# and with CMake through the ZIP's package.
#
# Usage: scripts/windows-package.sh        (ZORVANE_JOBS: parallel jobs, default 2)
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
jobs=${ZORVANE_JOBS:-2}
archs=(x86_64 i686)

say() { echo "windows-package: $*" >&2; }
die() { say "error: $*"; exit 1; }

for tool in cmake ninja cpack unzip x86_64-w64-mingw32-objdump i686-w64-mingw32-objdump \
  x86_64-w64-mingw32-gcc i686-w64-mingw32-gcc; do
  command -v "$tool" >/dev/null || die "$tool is missing (run scripts/setup.sh)"
done

# Windows' name of each architecture: the folders of the ZIP and the objdump format.
win_arch() { case "$1" in x86_64) echo x64 ;; i686) echo x86 ;; esac; }
pe_format() { case "$1" in x86_64) echo pei-x86-64 ;; i686) echo pei-i386 ;; esac; }

# The functions the public header declares: what each DLL must export, no more, no less.
header_functions=$(grep -o 'RB_CALL RB_[A-Za-z0-9_]*[[:space:]]*(' "$root/include/zorvane/zorvane.h" |
  sed 's/^RB_CALL //; s/[[:space:]]*($//' | sort -u)
[ -n "$header_functions" ] || die "no RB_* function found in include/zorvane/zorvane.h"

# check_dll ARCH DLL: architecture, exports (exactly the header's functions) and imports
# (Windows' own DLLs only) of one DLL, as the test command checks them.
check_dll() {
  local checked
  checked=$("$root/tests/win/check_dll.sh" "$1-w64-mingw32-objdump" "$2" \
    "$root/include/zorvane/zorvane.h" "$(pe_format "$1")") || die "the DLL check failed"
  say "$checked"
}

declare -A qt_prefix
for arch in "${archs[@]}"; do
  say "$arch: dependencies"
  "$root/scripts/windows-deps.sh" "$arch"
  qt_prefix[$arch]=$("$root/scripts/windows-qt.sh" "$arch")
done

for arch in "${archs[@]}"; do
  build=$root/build/win-$arch
  say "$arch: building the library, Duskforge and the examples in $build"
  (cd "$root" && cmake --preset "windows-$arch" -B "$build" -DCMAKE_BUILD_TYPE=Release \
    -DZORVANE_QT_PREFIX="${qt_prefix[$arch]}" -DZORVANE_BUILD_APP=ON \
    -DZORVANE_WERROR=ON -DZORVANE_BUILD_TESTS=OFF -DZORVANE_BUILD_EXAMPLES=ON >/dev/null)
  cmake --build "$build" -j "$jobs"
  check_dll "$arch" "$build/bin/libzorvane.dll"
done

# One cpack run installs the component "windows" of both build folders into one tree.
# The ZIP's name as cmake/Packaging.cmake sets it: zorvane-VERSION-windows.
name=$(sed -n 's/^set(CPACK_PACKAGE_FILE_NAME "\(.*\)")$/\1/p' "$root/build/win-x86_64/CPackConfig.cmake")
[ -n "$name" ] || die "no CPACK_PACKAGE_FILE_NAME in build/win-x86_64/CPackConfig.cmake"
projects=""
for arch in "${archs[@]}"; do projects="$projects;$root/build/win-$arch;zorvane;windows;/"; done
staging=$root/build/win-package
rm -rf "$staging" "$root/build/$name.zip"
say "packing $name.zip"
cpack -G ZIP --config "$root/build/win-x86_64/CPackConfig.cmake" -B "$staging" \
  -D "CPACK_INSTALL_CMAKE_PROJECTS=${projects#;}" >"$root/build/win-package.log" 2>&1 ||
  { cat "$root/build/win-package.log" >&2; die "cpack failed (log: build/win-package.log)"; }
mv "$staging/$name.zip" "$root/build/$name.zip"
zip=$root/build/$name.zip

# What a Windows developer needs, both architectures.
listing=$(unzip -Z1 "$zip")
for f in include/zorvane/zorvane.h examples/portable_receipt.c README-windows.txt LICENSE THIRD-PARTY.md \
  lib/cmake/zorvane/zorvaneConfig.cmake lib/cmake/zorvane/zorvaneConfigVersion.cmake \
  licenses/qt/LICENSE.LGPL3 licenses/qt/SOURCE.txt \
  bin/x64/libzorvane.dll lib/x64/libzorvane.dll.a lib/x64/libzorvane.def \
  bin/x86/libzorvane.dll lib/x86/libzorvane.dll.a lib/x86/libzorvane.def; do
  grep -qx "$name/$f" <<<"$listing" || die "$name.zip lacks $f"
done
# Each architecture's folder runs Duskforge as it is: both programs, Qt's DLLs and plugins.
for w in x64 x86; do
  for f in duskforge.exe duskforge-cli.exe Qt5Core.dll Qt5Gui.dll Qt5Widgets.dll \
    platforms/qwindows.dll; do
    grep -qx "$name/bin/$w/$f" <<<"$listing" || die "$name.zip lacks bin/$w/$f"
  done
done
unpacked=$staging/unpacked
rm -rf "$unpacked" && mkdir -p "$unpacked"
unzip -q "$zip" -d "$unpacked"
for arch in "${archs[@]}"; do
  # The packed (stripped) DLL passes the same check, and its .def names it and lists its
  # exports.
  w=$(win_arch "$arch")
  check_dll "$arch" "$unpacked/$name/bin/$w/libzorvane.dll"
  def=$unpacked/$name/lib/$w/libzorvane.def
  [ "$(sed -n 1p "$def")" = "LIBRARY libzorvane.dll" ] || die "lib/$w/libzorvane.def does not start with LIBRARY libzorvane.dll"
  [ "$(sed -n 's/^[[:space:]]*\(RB_[A-Za-z0-9_]*\).*/\1/p' "$def" | sort)" = "$header_functions" ] ||
    die "lib/$w/libzorvane.def does not list the header's functions"
  # The MinGW build line of README-windows.txt, in the unpacked ZIP.
  (cd "$unpacked/$name" && "$arch-w64-mingw32-gcc" -Wall -Wextra -Werror examples/portable_receipt.c \
    -Iinclude "-Llib/$w" -lzorvane -o "portable_receipt-$w.exe") ||
    die "the example does not build against the ZIP's $w files"
  say "$w: examples/portable_receipt.c builds against the ZIP (gcc ... -Iinclude -Llib/$w -lzorvane)"
  # The same with CMake through the ZIP's package.
  consumer=$staging/consumer-$w
  rm -rf "$consumer" && mkdir -p "$consumer/src"
  cp "$unpacked/$name/examples/portable_receipt.c" "$consumer/src/"
  cat >"$consumer/src/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.21)
project(zorvane_consumer C)
find_package(zorvane 1 REQUIRED)
add_executable(portable_receipt portable_receipt.c)
target_link_libraries(portable_receipt PRIVATE zorvane::zorvane)
CMAKE
  { cmake -S "$consumer/src" -B "$consumer/build" -G Ninja \
      -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchain-mingw-w64-$arch.cmake" \
      -Dzorvane_DIR="$unpacked/$name/lib/cmake/zorvane" &&
      cmake --build "$consumer/build"; } >"$consumer.log" 2>&1 ||
    { cat "$consumer.log" >&2; die "find_package(zorvane) against the ZIP's $w files failed"; }
  # The window is a GUI program (subsystem 2), the command line a console one (3); both of the
  # architecture's format. (The headers are read whole: grep -q would cut objdump's pipe.)
  for pe in duskforge.exe:00000002 duskforge-cli.exe:00000003; do
    headers=$("$arch-w64-mingw32-objdump" -f -p "$unpacked/$name/bin/$w/${pe%%:*}")
    grep -q "file format $(pe_format "$arch")" <<<"$headers" ||
      die "bin/$w/${pe%%:*} is not a $(pe_format "$arch") program"
    grep -q "^Subsystem[[:space:]]*${pe#*:}" <<<"$headers" ||
      die "bin/$w/${pe%%:*} does not have the subsystem ${pe#*:} (2 GUI, 3 console)"
  done
  say "$w: find_package(zorvane) builds the example; duskforge.exe (GUI) and duskforge-cli.exe (console) are $(pe_format "$arch")"
done
say "$(unzip -Z1 "$zip" | grep -vc '/$') files in the ZIP"
echo "$zip"
