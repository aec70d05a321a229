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
# Debian sources through a private apt configuration

aptdir=$src/apt
apt_opts=(
  -o "Dir::Etc::SourceList=$aptdir/deb-src.sources" -o "Dir::Etc::SourceParts=-"
  -o "Dir::State::Lists=$aptdir/lists" -o "Dir::Cache=$aptdir/cache"
  -o "APT::Get::Only-Source=true" -q
)
apt_updated=0

# The deb-src twin of every Debian entry of the system's apt sources for this release (the
# release itself and its -updates/-security suites), so the private configuration uses the same
# archive and the same keyring (Signed-By) as the system.
write_src_sources() {
  local codename
  codename=$(sed -n 's/^VERSION_CODENAME=//p' /etc/os-release | tr -d '"')
  [ -n "$codename" ] || die "no VERSION_CODENAME in /etc/os-release"
  mkdir -p "$aptdir/lists/partial" "$aptdir/cache/archives/partial"
  {
    for f in /etc/apt/sources.list.d/*.sources; do
      [ -f "$f" ] || continue
      # deb822 stanzas: keep those of type deb with a suite of this release, as deb-src.
      awk -v rel="$codename" 'BEGIN { RS = ""; ORS = "\n\n" }
        {
          deb = 0; suite = 0; off = 0; out = ""
          n = split($0, line, "\n")
          for (i = 1; i <= n; i++) {
            if (line[i] ~ /^#/) continue
            if (line[i] ~ /^Types:/ && line[i] ~ /[ \t]deb([ \t]|$)/) { deb = 1; line[i] = "Types: deb-src" }
            if (line[i] ~ /^Enabled:[ \t]*no/) off = 1
            if (line[i] ~ /^Suites:/) {
              m = split(line[i], s, /[ \t]+/)
              for (j = 2; j <= m; j++) if (s[j] ~ ("^" rel "(-[a-z]+)?$")) suite = 1
            }
            out = out line[i] "\n"
          }
          if (deb && suite && !off) print out
        }' "$f"
    done
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      [ -f "$f" ] || continue
      # One-line entries are written as deb822 stanzas too (one file format for apt).
      awk -v rel="$codename" '
        $1 == "deb" {
          i = 2; opts = ""
          if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
          uri = $i; suite = $(i + 1); comps = ""
          for (j = i + 2; j <= NF; j++) comps = comps " " $j
          if (suite !~ ("^" rel "(-[a-z]+)?$")) next
          print "Types: deb-src"; print "URIs: " uri; print "Suites: " suite; print "Components:" comps
          if (match(opts, /signed-by=[^] ]+/)) print "Signed-By: " substr(opts, RSTART + 10, RLENGTH - 10)
          print ""
        }' "$f"
    done
  } >"$aptdir/deb-src.sources.new"
  grep -q '^Types: deb-src' "$aptdir/deb-src.sources.new" ||
    die "no Debian '$codename' entry in the apt sources to take the source packages from"
  mv "$aptdir/deb-src.sources.new" "$aptdir/deb-src.sources"
}

apt_update() {
  [ "$apt_updated" -eq 0 ] || return 0
  write_src_sources
  say "reading the Debian source index (private apt configuration in $aptdir)"
  apt-get "${apt_opts[@]}" update >"$aptdir/update.log" 2>&1 || {
    cat "$aptdir/update.log" >&2
    die "apt-get update of the source index failed"
  }
  apt_updated=1
}

# fetch_source PACKAGE: downloads the newest version of a Debian source package into
# src/PACKAGE and unpacks it to src/PACKAGE/tree; prints nothing, sets src_tree and src_version.
fetch_source() {
  local pkg=$1 dir=$src/$1 tmp name size hash version dsc have_all=1 f
  src_tree=$dir/tree
  if [ -f "$dir/.unpacked" ]; then
    src_version=$(head -n1 "$dir/.unpacked")
    return 0
  fi
  apt_update
  rm -rf "$dir"
  mkdir -p "$dir/download"
  # Every file of the package with the SHA-256 from the signed source index. apt leaves out of
  # this listing the files already present, so it is taken in an empty folder.
  tmp=$(mktemp -d)
  (cd "$tmp" && apt-get "${apt_opts[@]}" --print-uris source "$pkg") >"$dir/uris.raw" ||
    { rm -rf "$tmp"; die "apt-get source --print-uris $pkg failed"; }
  rm -rf "$tmp"
  grep "^'" "$dir/uris.raw" | awk '{ print $2, $3, $4 }' >"$dir/files"
  [ -s "$dir/files" ] || die "no source files listed for $pkg"
  dsc=$(awk '$1 ~ /\.dsc$/ { print $1 }' "$dir/files")
  [ -n "$dsc" ] || die "no .dsc listed for $pkg"
  version=${dsc#"${pkg}_"}
  version=${version%.dsc}

  # apt checks each file as it arrives and keeps none that fails; a file the archive does not
  # have makes the command fail, which is judged below file by file.
  (cd "$dir/download" && apt-get "${apt_opts[@]}" --download-only source "$pkg") \
    >"$dir/download.log" 2>&1 || true
  while read -r name size hash; do
    f=$dir/download/$name
    if [ ! -f "$f" ]; then
      have_all=0
      say "$name is not in the archive ($(grep -m1 -i "$name" "$dir/download.log" | sed 's/^ *//' || true))"
      continue
    fi
    [ "$(stat -c %s "$f")" = "$size" ] || die "$name: size differs from the signed index"
    [ "SHA256:$(sha256sum "$f" | cut -d' ' -f1)" = "$hash" ] ||
      die "$name: SHA-256 differs from the signed index"
    say "verified $name ($hash)"
  done <"$dir/files"
  [ -f "$dir/download/$dsc" ] || die "$dsc could not be fetched"

  if [ "$have_all" -eq 1 ]; then
    # dpkg-source checks every file against the checksums of the .dsc and applies Debian's
    # patches.
    dpkg-source -x "$dir/download/$dsc" "$dir/tree" >"$dir/unpack.log" 2>&1 ||
      { cat "$dir/unpack.log" >&2; die "dpkg-source -x $dsc failed"; }
  else
    # Without Debian's packaging tarball the upstream tarball is used as it is. It is checked
    # above against the signed index and here against the .dsc's own checksums.
    local orig orig_hash
    orig=$(awk '$1 ~ /\.orig\.tar\./ { print $1 }' "$dir/files")
    if [ -z "$orig" ] || [ ! -f "$dir/download/$orig" ]; then
      die "$pkg: the upstream tarball could not be fetched"
    fi
    orig_hash=$(sed -n '/^Checksums-Sha256:/,/^[A-Z]/p' "$dir/download/$dsc" | awk -v n="$orig" '$3 == n { print $1 }')
    [ "$orig_hash" = "$(sha256sum "$dir/download/$orig" | cut -d' ' -f1)" ] ||
      die "$orig: SHA-256 differs from $dsc"
    say "$pkg: building the upstream tarball $orig without Debian's patches (their tarball is missing)"
    mkdir -p "$dir/tree"
    tar -xf "$dir/download/$orig" -C "$dir/tree" --strip-components=1
  fi
  src_version=$version
  {
    echo "$version"
    if [ "$have_all" -eq 1 ]; then echo "unpacked with dpkg-source"; else echo "upstream tarball only"; fi
    cat "$dir/files"
  } >"$dir/.unpacked"
}

# Prints the version and the apt-verified files a source tree was made from.
describe_source() {
  local files="" name
  while read -r name _; do
    if [ -f "$src/$1/download/$name" ]; then files="$files $name"; else files="$files ($name missing)"; fi
  done < <(sed 1,2d "$src/$1/.unpacked")
  say "$1 $(sed -n 1p "$src/$1/.unpacked"), $(sed -n 2p "$src/$1/.unpacked"):$files"
}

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
