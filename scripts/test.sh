#!/usr/bin/env bash
# Builds everything with AddressSanitizer and UndefinedBehaviorSanitizer and runs the whole
# test suite; then cross-builds the Windows library and runs its tests under Wine; then builds
# again with ThreadSanitizer and runs the tests of threaded code; then builds the fuzz targets
# with clang and gives each a short smoke run.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${ZORVANE_JOBS:-2}

cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVANE_WERROR=ON \
  -DZORVANE_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j "$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build/asan -j "$jobs" --output-on-failure --timeout 300

# ---- Python binding (bindings/python) ------------------------------------------------------
# Python cannot load the sanitizer-built library (its runtime would have to come first), so
# the binding is tested against a Release build of the library alone (build/python: the
# library and the packages' changelog) and the sanitizer build's simulator above. The package
# is installed from the tree with Debian's own python3 and pip, exactly as a user would, into
# build/python/site, and its pytest suite runs from there: receipts against the C calls, the simulator over a
# pseudo-terminal and TCP, discovery inside network namespaces it makes, the Debian package.
cmake -S . -B build/python -G Ninja -DCMAKE_BUILD_TYPE=Release -DZORVANE_WERROR=ON \
  -DZORVANE_BUILD_TESTS=OFF -DZORVANE_BUILD_TOOLS=OFF -DZORVANE_BUILD_EXAMPLES=OFF \
  -DZORVANE_BUILD_BENCH=OFF -DZORVANE_BUILD_APP=OFF -DZORVANE_BUILD_CUPS=OFF >/dev/null
cmake --build build/python -j "$jobs" --target zorvane zorvane-deb-changelog
rm -rf build/python/site
/usr/bin/python3 -m pip install --no-build-isolation --no-index --no-deps --quiet \
  --root-user-action=ignore --disable-pip-version-check --target build/python/site \
  ./bindings/python
ZORVANE_LIBRARY="$PWD/build/python/src/libzorvane.so.1" ZORVANE_BUILD_DIR="$PWD/build/python" \
  ZORVANE_SIM="$PWD/build/asan/tools/zorvane-sim" PYTHONPATH="$PWD/build/python/site" \
  /usr/bin/python3 -m pytest -q -p no:cacheprovider bindings/python/tests
# ---- end of the Python binding -------------------------------------------------------------

# Windows: the library cross-built with MinGW-w64 for x86-64 (build/win64) and for i686
# (build/win32), each with its portable test programs run under Wine (64-bit and 32-bit Wine,
# one prefix), its Windows programs against the simulator of the sanitizer build above (a COM
# port mapped to its pseudo-terminal, TCP and UDP on loopback) and the bytes of both builds
# compared, the DLL's exports and imports checked.
for arch in x86_64 i686; do
  case "$arch" in x86_64) win_build=build/win64 ;; i686) win_build=build/win32 ;; esac
  scripts/windows-deps.sh "$arch"
  cmake --preset "windows-$arch" -B "$win_build" -DZORVANE_WERROR=ON \
    -DZORVANE_LINUX_BUILD="$PWD/build/asan" >/dev/null
  cmake --build "$win_build" -j "$jobs"
  ctest --test-dir "$win_build" -j "$jobs" --output-on-failure --timeout 300
done

# Duskforge for 32-bit Windows: Qt 5 cross-built from Debian's qtbase source into a cache outside
# the checkout (scripts/windows-qt.sh; minutes the first time, a second once cached), the i686
# library and both programs, and their tests under 32-bit Wine (tests/win_duskforge): the
# window, inside network namespaces of its own with its own Wine prefix and X display, updating
# a printer from its own controls through COM9 mapped to the simulator's pseudo-terminal, and
# duskforge.exe writing its settings beside itself; duskforge-cli.exe over COM9 and UDP, and
# ended by Ctrl-C and Ctrl-Break.
scripts/windows-deps.sh i686
qt_i686=$(scripts/windows-qt.sh i686)
cmake --preset windows-i686 -B build/win32-duskforge -DZORVANE_WERROR=ON \
  -DZORVANE_QT_PREFIX="$qt_i686" \
  -DZORVANE_LINUX_BUILD="$PWD/build/asan" >/dev/null
cmake --build build/win32-duskforge -j "$jobs" --target duskforge duskforge-cli \
  duskforge-window-wine-tests console_event
ctest --test-dir build/win32-duskforge -j "$jobs" --output-on-failure --timeout 600 -L duskforge

cmake -S . -B build/tsan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DZORVANE_WERROR=ON \
  -DZORVANE_SANITIZE=thread -DZORVANE_BUILD_APP=OFF -DZORVANE_BUILD_BENCH=OFF \
  -DZORVANE_BUILD_CUPS=OFF >/dev/null
cmake --build build/tsan -j "$jobs"
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" \
  ctest --test-dir build/tsan -j "$jobs" --output-on-failure --timeout 300 -L '[.]threads$'

# A smoke run of the fuzz targets (tests/fuzz): built with clang, libFuzzer, AddressSanitizer
# and UndefinedBehaviorSanitizer, each run for a fixed number of inputs starting from its seeds.
# A crash or a failed check stops the script. Longer campaigns: scripts/fuzz.sh.
cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZORVANE_FUZZ=ON -DZORVANE_WERROR=ON \
  -DZORVANE_BUILD_TESTS=OFF -DZORVANE_BUILD_BENCH=OFF -DZORVANE_BUILD_APP=OFF >/dev/null
cmake --build build/fuzz -j "$jobs" --target zorvane_fuzz_targets
for source in tests/fuzz/*_fuzz.cpp; do
  target=$(basename "$source" _fuzz.cpp)
  scratch=build/fuzz/smoke/$target  # new inputs land here, not among the committed seeds
  rm -rf "$scratch"
  mkdir -p "$scratch"
  own_options=()
  if [ -f "tests/fuzz/$target.options" ]; then
    mapfile -t own_options < <(grep -v '^\s*\(#\|$\)' "tests/fuzz/$target.options")
  fi
  status=0
  start=$(date +%s)
  "build/fuzz/tests/fuzz/zorvane_${target}_fuzz" -runs=2000 -seed=1 -timeout=30 \
    -artifact_prefix="$scratch/" "${own_options[@]}" "$scratch" "tests/fuzz/corpus/$target" \
    >"$scratch.log" 2>&1 || status=$?
  # One line per target; a target that stopped early says on what, and stops the script.
  scripts/fuzz-report.sh "$target" "$scratch.log" "$status" $(($(date +%s) - start)) || {
    echo "fuzz smoke run of $target failed; the end of its log ($scratch.log):" >&2
    tail -n 40 "$scratch.log" >&2
    exit 1
  }
done
