#!/usr/bin/env bash
# Installs every Debian package that building, testing and running zorvane and Duskforge need.
# Idempotent: when everything is already installed it only checks and returns.
set -euo pipefail

packages=(
  # build
  cmake ninja-build g++ pkg-config clang-format git
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev iproute2 procps
  # the Windows tests' private French locale (localedef needs the locale sources)
  locales
  # fuzz targets (clang with libFuzzer and the sanitizer runtimes)
  clang libclang-rt-14-dev
  # Duskforge (Qt 5)
  qtbase5-dev qttools5-dev-tools
  # image, symbol and compression support (patch applies the project's stb_image fixes)
  libjbig-dev libqrencode-dev libstb-dev patch
  # PDF417 symbols in the receipt previews
  libzint-dev
  # independent checkers of the image and symbol tests
  jbigkit-bin libjpeg-turbo-progs zbar-tools zxing-cpp-tools
  # receipt previews: a bitmap font covering CJK, and a PNG writer
  unifont
  # the Debian packages (cpack -G DEB runs dpkg-shlibdeps)
  dpkg-dev
  # the reference of the C interface and its zorvane(3) manual page (the optional doc target)
  doxygen
  # printing from any application: the CUPS driver (filter, backend, PPDs), the printer
  # application on PAPPL, and the tests' private cupsd with PDF and PostScript input
  cups cups-filters libcups2-dev libcupsimage2-dev cups-ppdc libpappl-dev ghostscript
  poppler-utils cups-ipp-utils
  # the Windows cross build (posix thread model for std::thread) and its tests under Wine
  # (wine32 runs the 32-bit programs; it is the i386 package, hence the architecture below)
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine wine64 wine32:i386
  # the Python binding (bindings/python): Debian's Python, pip and build backend, pytest, and
  # Pillow for PIL images
  python3 python3-pip python3-setuptools python3-wheel python3-pytest python3-pil
  # scripts/windows-deps.sh: Debian's GoogleTest sources, and unpacking Debian source packages
  # (dpkg-source from dpkg-dev above)
  googletest bzip2 xz-utils
  # scripts/windows-qt.sh (Qt's configure and build), and the Windows window's tests under Wine
  # on an X display of their own (Xvfb; xwininfo finds the window by its title)
  make perl python3 util-linux xvfb x11-utils
)

# Packages named PACKAGE:ARCH of an architecture dpkg does not know yet need it added first.
foreign_archs=()
for p in "${packages[@]}"; do
  case "$p" in *:*) foreign_archs+=("${p#*:}") ;; esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "setup: installing ${missing[*]}" >&2
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
for arch in "${foreign_archs[@]}"; do
  if [ "$arch" != "$(dpkg --print-architecture)" ] &&
    ! dpkg --print-foreign-architectures | grep -qx "$arch"; then
    "${sudo_cmd[@]}" dpkg --add-architecture "$arch"
  fi
done
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
