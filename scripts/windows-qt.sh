#!/usr/bin/env bash
# Cross-builds Qt 5 (QtCore, QtGui, QtWidgets, QtTest and the Windows platform plugin) for
# MinGW-w64 from Debian's own source package qtbase-opensource-src, as DLLs, and prints the
# install prefix on stdout. Duskforge for Windows is built against it and ships its DLLs beside
# the programs (LGPL-3, see THIRD-PARTY.md).
#
# The build lives outside the checkout, so that a fresh clone reuses it:
#   ${XDG_CACHE_HOME:-$HOME/.cache}/zorvane/qt5-mingw/
#     src/                        the verified, unpacked source package (shared by both archs)
#     ARCH-KEY/                   the installed Qt; KEY hashes the source version, the configure
#                                 line and this script, so a change of any of them builds anew
# A prefix is used only when its .complete stamp exists; a warm cache costs a second.
# ZORVANE_QT_CACHE overrides the cache folder, ZORVANE_JOBS the build jobs (default 2).
#
# Sources come from the machine's Debian archive through apt with a private configuration; apt
# checks the signed index and every file (scripts/debian-source.sh, shared with windows-deps.sh).
#
# Usage: scripts/windows-qt.sh x86_64|i686   (e.g. -DZORVANE_QT_PREFIX=$(scripts/windows-qt.sh i686))
#
# The whole script is one block, read before it runs: a checkout that changes this file during
# the long build does not change what the running build does.
{
set -euo pipefail

usage() { echo "usage: $0 x86_64|i686" >&2; exit 2; }
[ $# -eq 1 ] || usage
arch=$1
case "$arch" in x86_64 | i686) ;; *) usage ;; esac

root=$(cd "$(dirname "$0")/.." && pwd)
cache=${ZORVANE_QT_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zorvane/qt5-mingw}
src=$cache/src
triple=$arch-w64-mingw32
jobs=${ZORVANE_JOBS:-2}
package=qtbase-opensource-src

say() { echo "windows-qt[$arch]: $*" >&2; }
die() { say "error: $*"; exit 1; }

for tool in "$triple-gcc-posix" "$triple-g++-posix" "$triple-windres" g++ make perl python3 \
  apt-get dpkg-source flock; do
  command -v "$tool" >/dev/null || die "$tool is missing (run scripts/setup.sh)"
done
mkdir -p "$src"

# shellcheck source=scripts/debian-source.sh
. "$root/scripts/debian-source.sh"

# Both architectures may start at once (the test command builds them side by side): the source
# is fetched and unpacked by one of them.
exec 9>"$cache/.src.lock"
flock 9
fetch_source "$package"
flock -u 9
describe_source "$package"

# Widgets only: no OpenGL (the window draws with the raster engine), no network, SQL or XML
# modules, no system libraries (MinGW has none; zlib, libpng, PCRE2, HarfBuzz and FreeType are
# Qt's bundled copies). The tablet support needs wintab.h, which MinGW-w64 lacks.
configure_options=(
  -release -opensource -confirm-license -shared
  -nomake examples -nomake tests -nomake tools
  -no-opengl -no-dbus -no-icu -no-fontconfig
  -qt-zlib -qt-libpng -no-libjpeg -qt-pcre -qt-harfbuzz -qt-freetype
  -no-feature-sql -no-feature-network -no-feature-xml -no-feature-concurrent
  -no-feature-printer -no-feature-tabletevent -no-feature-vulkan
)

key=$( { echo "$src_version"; echo "${configure_options[*]}"; cat "$0"; } | sha256sum | cut -c1-16)
prefix=$cache/$arch-$key
work=$cache/build-$arch-$key

if [ -f "$prefix/.complete" ]; then
  say "Qt $src_version: up to date ($prefix)"
  echo "$prefix"
  exit 0
fi

# A build folder left by an interrupted or failed run of this architecture is not reused.
rm -rf "$cache/build-$arch-"* "$prefix"
mkdir -p "$work/toolchain" "$work/build"
# Qt's win32-g++ makespec calls $(CROSS_COMPILE)g++ etc. A folder of stand-ins gives it the
# posix thread-model compilers (the ones std::thread needs), which also link libgcc, libstdc++
# and winpthread into every Qt DLL (-static), as into zorvane's own programs and DLL: the DLLs
# need nothing beyond Windows' own. (Qt's -static-runtime is for static Qt builds only.)
for t in gcc g++; do
  command -v "$triple-$t-posix" >/dev/null || die "$triple-$t-posix is missing"
  printf '#!/bin/sh\nexec %s "$@" -static\n' "$(command -v "$triple-$t-posix")" >"$work/toolchain/$triple-$t"
  chmod +x "$work/toolchain/$triple-$t"
done
for t in windres ar ranlib strip objcopy nm; do
  target=$(command -v "$triple-$t") || die "$triple-$t is missing"
  ln -s "$target" "$work/toolchain/$triple-$t"
done

started=$(date +%s)
say "Qt $src_version: configuring (log: $work/configure.log)"
(cd "$work/build" && "$src_tree/configure" -prefix "$prefix" -xplatform win32-g++ \
  -device-option "CROSS_COMPILE=$work/toolchain/$triple-" "${configure_options[@]}") \
  >"$work/configure.log" 2>&1 || { tail -n 40 "$work/configure.log" >&2; die "configure failed"; }
configured=$(date +%s)
say "Qt $src_version: building with $jobs jobs (log: $work/build.log)"
{ make -C "$work/build" -j "$jobs" && make -C "$work/build" install; } >"$work/build.log" 2>&1 ||
  { tail -n 40 "$work/build.log" >&2; die "build failed"; }
for f in bin/Qt5Core.dll bin/Qt5Gui.dll bin/Qt5Widgets.dll plugins/platforms/qwindows.dll \
  lib/cmake/Qt5Widgets/Qt5WidgetsConfig.cmake; do
  [ -f "$prefix/$f" ] || die "the Qt build did not install $f"
done
# The licence texts and where the source came from, for shipping the DLLs (LGPL-3).
mkdir -p "$prefix/licenses"
for f in LICENSE.LGPL3 LICENSE.GPL3 LICENSE.GPL2; do
  install -m 644 "$src_tree/$f" "$prefix/licenses/"
done
install -m 644 "$src_tree/debian/copyright" "$prefix/licenses/debian-copyright"
{
  echo "Qt $src_version, built from Debian's source package $package $src_version"
  echo "(the .dsc and tarballs of that version in Debian's archive), configured with:"
  echo "  configure -xplatform win32-g++ ${configure_options[*]}"
  echo "and linked with MinGW-w64's GCC (posix threads, its runtime linked in statically)."
} >"$prefix/licenses/SOURCE.txt"
done_at=$(date +%s)
rm -rf "$work"
echo "$src_version ${configure_options[*]}" >"$prefix/.complete"
say "Qt $src_version: configured in $((configured - started)) s, built and installed in $((done_at - configured)) s"
echo "$prefix"
exit 0
}
