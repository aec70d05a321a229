#!/usr/bin/env bash
# The pkg-config file of a build configured for Debian's multiarch library folder
# (lib/x86_64-linux-gnu, what the prefix /usr gives) points at the header and library of the
# prefix it is installed under, wherever that is.
set -euo pipefail
source_dir=$1
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
libdir=lib/x86_64-linux-gnu
cmake -S "$source_dir" -B "$scratch/build" -G Ninja -DCMAKE_INSTALL_PREFIX=/usr \
  -DCMAKE_INSTALL_LIBDIR=$libdir -DZORVANE_BUILD_TESTS=OFF -DZORVANE_BUILD_APP=OFF \
  -DZORVANE_BUILD_BENCH=OFF -DZORVANE_BUILD_TOOLS=OFF -DZORVANE_BUILD_EXAMPLES=OFF \
  -DZORVANE_BUILD_CUPS=OFF > "$scratch/configure.log" 2>&1 ||
  { cat "$scratch/configure.log"; exit 1; }
root="$scratch/root/usr"
mkdir -p "$root/$libdir/pkgconfig"
cp "$scratch/build/src/zorvane.pc" "$root/$libdir/pkgconfig/"
export PKG_CONFIG_PATH="$root/$libdir/pkgconfig"
for variable in includedir libdir; do
  got=$(realpath -m "$(pkg-config --variable=$variable zorvane)")
  case $variable in
    includedir) want=$(realpath -m "$root/include") ;;
    libdir) want=$(realpath -m "$root/$libdir") ;;
  esac
  [ "$got" = "$want" ] || { echo "$variable is $got, not $want"; cat "$root/$libdir/pkgconfig/zorvane.pc"; exit 1; }
done
echo "pkg-config file OK for $libdir"
