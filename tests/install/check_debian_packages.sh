#!/usr/bin/env bash
# Builds the Debian packages of the build folder (cpack -G DEB) and checks what each holds and
# depends on; then unpacks them all into a scratch root (dpkg -x, as an installation would put
# them under /usr) and runs programs from there: zorvane prints with the packaged library, a C
# program builds against the packaged header and pkg-config file, duskforge-cli starts, the
# CUPS filter turns a raster page into printer commands and the backend lists its devices.
set -euo pipefail
build_dir=$1 source_dir=$2 cc=$3
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' "$build_dir/CPackConfig.cmake")
[ -n "$version" ] || { echo "no CPackConfig.cmake with a version in $build_dir"; exit 1; }
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

for tool in cpack dpkg-deb dpkg-shlibdeps; do
  command -v "$tool" >/dev/null || { echo "$tool is needed (packages cmake, dpkg, dpkg-dev)"; exit 1; }
done
# gzip instead of xz keeps this quick; the test is about contents and dependencies.
cpack -G DEB --config "$build_dir/CPackConfig.cmake" -B "$scratch/out" \
  -D CPACK_DEBIAN_COMPRESSION_TYPE=gzip > "$scratch/cpack.log" 2>&1 ||
  { cat "$scratch/cpack.log"; echo "cpack failed"; exit 1; }

arch=$(dpkg --print-architecture)
packages=(libzorvane1 libzorvane-dev zorvane-tools)
[ -x "$build_dir/app/window/duskforge" ] && packages+=(duskforge)
[ -x "$build_dir/tools/printer-app/zorvane-printer-app" ] && packages+=(printer-driver-zorvane)
for package in "${packages[@]}"; do
  deb="$scratch/out/${package}_${version}_${arch}.deb"
  [ -f "$deb" ] || { echo "$deb was not made:"; ls "$scratch/out"; exit 1; }
done
deb() { echo "$scratch/out/${1}_${version}_${arch}.deb"; }

# has PACKAGE PATH...: the package holds every path (under /usr).
has() {
  local package=$1; shift
  dpkg-deb -c "$(deb "$package")" | awk '{print $6}' > "$scratch/contents"
  for path in "$@"; do
    grep -qx "./usr/$path" "$scratch/contents" || { echo "$package lacks /usr/$path"; cat "$scratch/contents"; exit 1; }
  done
  if grep -v '^\./usr/\|^\./$' "$scratch/contents"; then echo "$package installs outside /usr"; exit 1; fi
}
# depends PACKAGE PATTERN...: its Depends field names each (an extended regular expression).
depends() {
  local package=$1; shift
  local field
  field=$(dpkg-deb -f "$(deb "$package")" Depends)
  for pattern in "$@"; do
    echo "$field" | grep -qE "(^|, )$pattern" || { echo "$package: Depends '$field' lacks '$pattern'"; exit 1; }
  done
}

has libzorvane1 lib/libzorvane.so.1 "lib/libzorvane.so.$version"
has libzorvane-dev include/zorvane/zorvane.h lib/libzorvane.so lib/pkgconfig/zorvane.pc \
  lib/cmake/zorvane/zorvaneConfig.cmake lib/cmake/zorvane/zorvaneTargets.cmake
has zorvane-tools bin/zorvane bin/zorvane-sim share/man/man1/zorvane.1.gz \
  share/man/man1/zorvane-sim.1.gz share/bash-completion/completions/zorvane
depends libzorvane1 'libc6' 'libqrencode4' 'libstdc\+\+6'
depends libzorvane-dev "libzorvane1 \(= $version\)"
depends zorvane-tools "libzorvane1 \(= $version\)" 'libc6'
if [[ " ${packages[*]} " == *" duskforge "* ]]; then
  has duskforge bin/duskforge bin/duskforge-cli share/man/man1/duskforge-cli.1.gz \
    share/man/man1/duskforge.1.gz \
    share/bash-completion/completions/duskforge-cli share/applications/duskforge.desktop \
    share/icons/hicolor/scalable/apps/duskforge.svg
  depends duskforge "libzorvane1 \(= $version\)" 'libqt5widgets5'
fi
if [[ " ${packages[*]} " == *" printer-driver-zorvane "* ]]; then
  has printer-driver-zorvane lib/cups/filter/rastertozorvane lib/cups/backend/zorvane \
    share/ppd/zorvane/zv58.ppd share/ppd/zorvane/zv80.ppd bin/zorvane-printer-app \
    share/man/man1/zorvane-printer-app.1.gz
  depends printer-driver-zorvane "libzorvane1 \(= $version\)" 'libcups2' 'libpappl1'
  # CUPS runs a backend that others cannot execute as root (serial and USB devices need it).
  listing=$(dpkg-deb -c "$(deb printer-driver-zorvane)")
  grep -q -e '^-rwxr--r-- .* \./usr/lib/cups/backend/zorvane$' <<< "$listing" ||
    { echo "the backend is not mode 0744:"; echo "$listing"; exit 1; }
fi
# Every package carries its copyright and Debian changelog; the library's its shlibs file.
for package in "${packages[@]}"; do
  has "$package" "share/doc/$package/copyright" "share/doc/$package/changelog.Debian.gz"
done
# Manual pages are compressed with gzip -9n (no name or time stamp in the header) and hold
# the page of the source tree unchanged.
for package in "${packages[@]}"; do
  if dpkg-deb -c "$(deb "$package")" | awk '{print $6}' | grep -E '/share/man/man[^/]*/[^/]*[^z]$'; then
    echo "$package holds an uncompressed manual page"; exit 1
  fi
done
man_root="$scratch/man"
for package in "${packages[@]}"; do dpkg -x "$(deb "$package")" "$man_root"; done
for page in tools/zorvane/zorvane.1 tools/zorvane-sim.1 app/cli/duskforge-cli.1 \
            app/window/duskforge.1 tools/printer-app/zorvane-printer-app.1; do
  packed="$man_root/usr/share/man/man1/$(basename "$page").gz"
  [ -f "$packed" ] || continue  # a package this build does not make
  # Bytes 3 to 8 of a gzip header: the flags (a stored name sets 0x08), the time stamp and
  # the extra flags (2: the best compression, -9).
  header=$(od -An -tx1 -j3 -N6 "$packed" | tr -d ' \n')
  [ "$header" = 000000000002 ] || { echo "$packed is not gzip -n (header $header)"; exit 1; }
  zcat "$packed" | cmp -s - "$source_dir/../../$page" ||
    { echo "$packed is not $page"; exit 1; }
done
[ -f "$man_root/usr/share/man/man1/zorvane.1.gz" ] || { echo "no zorvane.1.gz"; exit 1; }
dpkg-deb -I "$(deb libzorvane1)" shlibs | grep -q '^libzorvane 1 libzorvane1' ||
  { echo "libzorvane1 has no shlibs file naming itself"; exit 1; }
# The library's package holds the library only; the development link is in -dev.
if dpkg-deb -c "$(deb libzorvane1)" | grep -q 'libzorvane\.so$'; then
  echo "libzorvane1 holds the development link libzorvane.so"; exit 1
fi

root="$scratch/root"
for package in "${packages[@]}"; do dpkg -x "$(deb "$package")" "$root"; done
export LD_LIBRARY_PATH="$root/usr/lib"
used=$(ldd "$root/usr/bin/zorvane" | awk '/libzorvane\.so\.1/ {print $3}')
[ "$(realpath "$used")" = "$(realpath "$root/usr/lib/libzorvane.so.1")" ] ||
  { echo "zorvane does not use the packaged library but '$used'"; exit 1; }
"$root/usr/bin/zorvane" --version | grep -qx "zorvane $version" ||
  { echo "the packaged zorvane --version: $("$root/usr/bin/zorvane" --version)"; exit 1; }
"$root/usr/bin/zorvane" print --port - --text "Caf$(printf '\xc3\xa9')" --cut > "$scratch/receipt.bin"
printf '\x1b\x74\x00Caf\x82\n\x1b\x64\x03\x1b\x69' > "$scratch/expected.bin"
cmp -s "$scratch/receipt.bin" "$scratch/expected.bin" ||
  { echo "the packaged zorvane printed:"; od -An -tx1 "$scratch/receipt.bin"; exit 1; }
"$root/usr/bin/zorvane-sim" --help > "$scratch/sim-help.txt" ||
  { echo "the packaged zorvane-sim does not start"; exit 1; }

# A C program built against the packaged header and pkg-config file.
export PKG_CONFIG_PATH="$root/usr/lib/pkgconfig"
# shellcheck disable=SC2086,SC2046
"$cc" -std=c11 -Wall -Wextra -Werror ${ZV_SANITIZE_FLAGS:-} -o "$scratch/c_user" \
  "$source_dir/c_user.c" $(pkg-config --cflags --libs zorvane)
"$scratch/c_user" "$scratch/out.bin"

if [[ " ${packages[*]} " == *" duskforge "* ]]; then
  "$root/usr/bin/duskforge-cli" --help > "$scratch/cli-help.txt" ||
    { echo "the packaged duskforge-cli does not start"; exit 1; }
  grep -q '^usage: duskforge-cli' "$scratch/cli-help.txt" || { echo "duskforge-cli --help: no usage"; exit 1; }
fi
if [[ " ${packages[*]} " == *" printer-driver-zorvane "* ]]; then
  "$root/usr/lib/cups/backend/zorvane" > "$scratch/devices.txt" ||
    { echo "the packaged backend does not list its devices"; exit 1; }
  grep -q '^network zorvane ' "$scratch/devices.txt" || { echo "backend: no device list"; exit 1; }
  # A one-page raster stream through the filter.
  # shellcheck disable=SC2086
  "$cc" -std=c11 ${ZV_SANITIZE_FLAGS:-} -o "$scratch/one_page_raster" \
    "$source_dir/one_page_raster.c" -lcups
  "$scratch/one_page_raster" > "$scratch/page.ras"
  "$root/usr/lib/cups/filter/rastertozorvane" 1 user title 1 "" < "$scratch/page.ras" \
    > "$scratch/page.bin" 2> "$scratch/filter.log" || { cat "$scratch/filter.log"; exit 1; }
  head -c 2 "$scratch/page.bin" | od -An -tx1 | grep -q '1b 40' ||
    { echo "the packaged filter's output does not start with a reset"; exit 1; }
fi
echo "Debian packages OK: ${packages[*]}"
