#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks what a user of the library gets:
# only RB_* symbols exported, a versioned SONAME, a C11 program built with pkg-config that uses
# the API end to end, and a CMake project that finds the package; and what a user of the
# updater gets: duskforge-cli, and the duskforge window with its desktop entry and icon.
set -euo pipefail
build_dir=$1 source_dir=$2 cc=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

cmake --install "$build_dir" --prefix "$scratch/prefix" >/dev/null
lib="$scratch/prefix/lib/libzorvane.so"
[ -f "$scratch/prefix/include/zorvane/zorvane.h" ] || { echo "header not installed"; exit 1; }

others=$(nm -D --defined-only "$lib" | awk '{print $3}' | grep -v '^RB_' || true)
if [ -n "$others" ]; then echo "symbols other than RB_* exported:"; echo "$others"; exit 1; fi
soname=$(objdump -p "$lib" | awk '/SONAME/ {print $2}')
[[ "$soname" == libzorvane.so.1 ]] || { echo "unexpected SONAME '$soname'"; exit 1; }

export PKG_CONFIG_PATH="$scratch/prefix/lib/pkgconfig"
# shellcheck disable=SC2086,SC2046
"$cc" -std=c11 -Wall -Wextra -Werror ${ZV_SANITIZE_FLAGS:-} -o "$scratch/c_user" \
  "$source_dir/c_user.c" $(pkg-config --cflags --libs zorvane)
LD_LIBRARY_PATH="$scratch/prefix/lib" "$scratch/c_user" "$scratch/out.bin"

# A C++ consumer through find_package(zorvane).
mkdir -p "$scratch/consumer"
cat > "$scratch/consumer/CMakeLists.txt" <<'CMAKE'
cmake_minimum_required(VERSION 3.20)
project(consumer CXX)
find_package(zorvane REQUIRED)
add_executable(consumer main.cpp)
target_link_libraries(consumer PRIVATE zorvane::zorvane)
CMAKE
cat > "$scratch/consumer/main.cpp" <<'CPP'
#include <zorvane/zorvane.h>
#include <cstdio>
int main() { std::puts(RB_Library_Version()); return 0; }
CPP
cmake -S "$scratch/consumer" -B "$scratch/consumer/build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$scratch/prefix" -DCMAKE_CXX_FLAGS="${ZV_SANITIZE_FLAGS:-}" >/dev/null
cmake --build "$scratch/consumer/build" >/dev/null
out=$(LD_LIBRARY_PATH="$scratch/prefix/lib" "$scratch/consumer/build/consumer")
[ "$out" = "1.0.7.20210716.01" ] || { echo "consumer printed '$out'"; exit 1; }
# duskforge-cli, when the build has it, finds the installed library by itself.
cli="$scratch/prefix/bin/duskforge-cli"
if [ -x "$cli" ]; then
  # Into a file first: grep -q leaves a pipe early, which would end a longer text with SIGPIPE.
  "$cli" --help > "$scratch/help.txt" || { echo "duskforge-cli --help failed"; exit 1; }
  grep -q '^usage: duskforge-cli' "$scratch/help.txt" || { echo "duskforge-cli --help: no usage line"; exit 1; }
fi
# The window, when the build has it: the program, its desktop entry and its icon where desktops
# look for them, and a program that finds the installed library by itself.
window="$scratch/prefix/bin/duskforge"
if [ -e "$window" ]; then
  [ -x "$window" ] || { echo "duskforge is not executable"; exit 1; }
  desktop="$scratch/prefix/share/applications/duskforge.desktop"
  icon="$scratch/prefix/share/icons/hicolor/scalable/apps/duskforge.svg"
  [ -f "$desktop" ] || { echo "duskforge.desktop not installed"; exit 1; }
  [ -f "$icon" ] || { echo "duskforge.svg not installed in the hicolor theme"; exit 1; }
  for line in '[Desktop Entry]' 'Type=Application' 'Name=Duskforge' 'Exec=duskforge' \
    'Icon=duskforge'; do
    grep -qxF "$line" "$desktop" || { echo "duskforge.desktop lacks '$line'"; exit 1; }
  done
  if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$desktop"; fi
  grep -q '<svg' "$icon" || { echo "duskforge.svg is no SVG image"; exit 1; }
  missing=$(ldd "$window" | grep 'not found' || true)
  [ -z "$missing" ] || { echo "duskforge misses libraries:"; echo "$missing"; exit 1; }
  used=$(ldd "$window" | awk '/libzorvane\.so\.1/ {print $3}')
  [ -n "$used" ] && [ "$(realpath "$used")" = "$(realpath "$scratch/prefix/lib/libzorvane.so.1")" ] ||
    { echo "duskforge does not use the installed library but '$used'"; exit 1; }
fi
# The zorvane tool, its manual page and bash completion; it finds the installed library by itself.
tool="$scratch/prefix/bin/zorvane"
[ -x "$tool" ] || { echo "zorvane not installed in bin/"; exit 1; }
"$tool" --version > "$scratch/version.txt" || { echo "zorvane --version failed"; exit 1; }
grep -qx 'libzorvane 1.0.7.20210716.01' "$scratch/version.txt" ||
  { echo "zorvane --version: '$(cat "$scratch/version.txt")'"; exit 1; }
"$tool" print --port "file:$scratch/receipt.bin" --text "installed" --cut ||
  { echo "zorvane print to a file failed"; exit 1; }
printf 'installed\n\x1b\x64\x03\x1b\x69' > "$scratch/expected.bin"
cmp -s "$scratch/receipt.bin" "$scratch/expected.bin" || { echo "zorvane print: unexpected bytes"; exit 1; }
[ -f "$scratch/prefix/share/man/man1/zorvane.1" ] || { echo "zorvane.1 not installed"; exit 1; }
[ -f "$scratch/prefix/share/bash-completion/completions/zorvane" ] ||
  { echo "zorvane bash completion not installed"; exit 1; }
"$scratch/prefix/bin/zorvane-sim" --help > "$scratch/sim-help.txt" ||
  { echo "the installed zorvane-sim does not start"; exit 1; }
grep -q -- '--preview-dir' "$scratch/sim-help.txt" || { echo "zorvane-sim --help: no --preview-dir"; exit 1; }
# The CUPS driver, when the build has it: filter and backend under lib/cups, the backend not
# executable by others (CUPS then runs it as root), the PPDs under share/ppd/zorvane; both
# programs find the installed library by themselves.
filter="$scratch/prefix/lib/cups/filter/rastertozorvane"
backend="$scratch/prefix/lib/cups/backend/zorvane"
if [ -e "$filter" ] || [ -e "$backend" ]; then
  [ -x "$filter" ] || { echo "rastertozorvane not installed in lib/cups/filter"; exit 1; }
  [ "$(stat -c %a "$backend")" = 744 ] || { echo "backend mode $(stat -c %a "$backend"), not 744"; exit 1; }
  for ppd in zv58.ppd zv80.ppd; do
    grep -q '^\*cupsFilter: "application/vnd.cups-raster 100 rastertozorvane"' \
      "$scratch/prefix/share/ppd/zorvane/$ppd" || { echo "$ppd not installed or without the filter"; exit 1; }
  done
  "$backend" > "$scratch/devices.txt" || { echo "the installed backend does not list devices"; exit 1; }
  grep -q '^network zorvane ' "$scratch/devices.txt" || { echo "backend listing: $(cat "$scratch/devices.txt")"; exit 1; }
  status=0
  "$filter" 1 user title 1 '' < /dev/null 2> "$scratch/filter.txt" || status=$?
  [ "$status" = 1 ] && grep -q '^ERROR: ' "$scratch/filter.txt" ||
    { echo "the installed filter on empty input: $status $(cat "$scratch/filter.txt")"; exit 1; }
fi
echo "installed library OK"
