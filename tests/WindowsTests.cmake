# The Windows test programs: the portable test folders and the Windows-only tests of tests/win,
# cross-built with MinGW-w64 and run by ctest through Wine (the toolchain's emulator). What
# needs Linux (pseudo-terminals, network namespaces, the simulator as a process, the renderer
# and the command-line tools) stays in the Linux suite; the transports under Wine are tested
# against the Linux simulator by tests/win/run_against_simulator.sh.
find_package(GTest REQUIRED)
if(NOT CMAKE_CROSSCOMPILING_EMULATOR)
  message(FATAL_ERROR "The Windows tests run under Wine: configure with `cmake --preset "
    "windows-${CMAKE_SYSTEM_PROCESSOR}` (CMakePresets.json) or set CMAKE_CROSSCOMPILING_EMULATOR "
    "to ${PROJECT_SOURCE_DIR}/cmake/wine-run.sh")
endif()

# Wine for the whole run: a first test makes the prefix ready (a new one takes many seconds)
# before the others start, and keeps its server running until the last has ended, so that no
# program under Wine becomes the first of a new server while others run (cmake/wine-run.sh
# says why that matters); a last one ends it. ctest adds both to any selection of the tests.
add_test(NAME wine_start COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --start 60)
add_test(NAME wine_stop COMMAND ${CMAKE_CROSSCOMPILING_EMULATOR} --stop)
set_tests_properties(wine_start PROPERTIES FIXTURES_SETUP wine LABELS windows)
set_tests_properties(wine_stop PROPERTIES FIXTURES_CLEANUP wine LABELS windows)

# The simulator's device logic that the protocol and status tests drive in-process.
add_library(zorvane_sim_portable STATIC
  ${PROJECT_SOURCE_DIR}/tools/sim/FaultInjector.cpp
  ${PROJECT_SOURCE_DIR}/tools/sim/FirmwareDevice.cpp
  ${PROJECT_SOURCE_DIR}/tools/sim/FirmwarePacket.cpp
  ${PROJECT_SOURCE_DIR}/tools/sim/FirmwarePacketFilter.cpp
  ${PROJECT_SOURCE_DIR}/tools/sim/Sha256.cpp
  ${PROJECT_SOURCE_DIR}/tools/sim/StatusPacket.cpp
  ${PROJECT_SOURCE_DIR}/tools/sim/StatusResponder.cpp)
target_include_directories(zorvane_sim_portable PUBLIC ${PROJECT_SOURCE_DIR}/tools/sim)

set(ZV_WIN_SUPPORT DebugCapture EventRecorder Hex ScopedEnv ScriptedPort SimulatedDevice TempDir)
list(TRANSFORM ZV_WIN_SUPPORT PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/support/)
list(TRANSFORM ZV_WIN_SUPPORT APPEND .cpp)
add_library(zorvane_test_support STATIC ${ZV_WIN_SUPPORT})
target_include_directories(zorvane_test_support PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(zorvane_test_support PUBLIC zorvane_core zorvane_sim_portable
  GTest::gtest GTest::gmock)

# One program per folder, as on Linux; files that need Linux are left out by name.
set(ZV_WIN_LINUX_ONLY_TESTS handle/robustness_test.cpp enum/port_enum_test.cpp)
function(zv_add_windows_test_folder folder)
  file(GLOB sources CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}
    ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*_test.cpp)
  list(REMOVE_ITEM sources ${ZV_WIN_LINUX_ONLY_TESTS})
  if(NOT sources)
    return()
  endif()
  list(TRANSFORM sources PREPEND ${CMAKE_CURRENT_SOURCE_DIR}/)
  set(target zorvane_${folder}_tests)
  add_executable(${target} ${sources} ${ARGN})
  target_link_libraries(${target} PRIVATE zorvane_test_support GTest::gtest_main)
  add_test(NAME ${folder} COMMAND ${target} --gtest_brief=1)
  set_tests_properties(${folder} PROPERTIES LABELS windows FIXTURES_REQUIRED wine)
endfunction()

foreach(folder util io printer page nojbig enum handle status proto win)
  zv_add_windows_test_folder(${folder})
endforeach()
zv_add_windows_test_folder(image ${CMAKE_CURRENT_SOURCE_DIR}/image/ImageFixtures.cpp)
# The tools' option parser is portable C++ over getopt_long: MinGW-w64's must split a command
# line as glibc's does.
zv_add_windows_test_folder(args ${PROJECT_SOURCE_DIR}/tools/args/NumberText.cpp
  ${PROJECT_SOURCE_DIR}/tools/args/OptionTable.cpp)
target_include_directories(zorvane_args_tests PRIVATE ${PROJECT_SOURCE_DIR}/tools/args)
target_sources(zorvane_nojbig_tests PRIVATE ${PROJECT_SOURCE_DIR}/src/printer/image/JbigCodec.cpp
  ${PROJECT_SOURCE_DIR}/src/exports/rb_image_jbig.cpp)
target_compile_definitions(zorvane_nojbig_tests PRIVATE ZORVANE_WITH_JBIG=0)
# Cases that make their fixtures or read the commands back with a Linux tool (cjpeg, zbarimg,
# ZXingReader, jbgtopbm) run in the Linux suite only.
set_tests_properties(page PROPERTIES ENVIRONMENT
  "GTEST_FILTER=-LabelImage.JbigEntityIsReadBackByJbgtopbm")
set_tests_properties(image PROPERTIES ENVIRONMENT
  "GTEST_FILTER=-DecoderTest.*:StbDecoding.JpegDecodesCloseToItsSource:StbDecoding.TruncatedPngAndJpegFail:JbigCompress.JbgtopbmReadsTheEntity")

# The transports under Wine against the Linux simulator, and the Windows build's bytes against
# the Linux build's (tests/win/run_against_simulator.sh). ZORVANE_LINUX_BUILD is a Linux build
# of this tree (scripts/test.sh gives its sanitizer build); without it these tests fail and
# say so.
set(ZORVANE_LINUX_BUILD "" CACHE PATH "A Linux build of this tree, for the simulator")
# The serial-port tests that need a COM port mapped to a pseudo-terminal (case com_idle).
add_executable(zorvane_win_com_pty_tests ${CMAKE_CURRENT_SOURCE_DIR}/win/com_pty/idle_com_port_test.cpp)
target_link_libraries(zorvane_win_com_pty_tests PRIVATE zorvane_test_support GTest::gtest_main)
foreach(case compare tcp com udp com_idle)
  add_test(NAME wine_${case} COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win/run_against_simulator.sh
    ${case} $<TARGET_FILE_DIR:zorvane-portable-receipt> "${ZORVANE_LINUX_BUILD}"
    ${CMAKE_CROSSCOMPILING_EMULATOR})
  set_tests_properties(wine_${case} PROPERTIES LABELS windows FIXTURES_REQUIRED wine)
endforeach()
set_tests_properties(wine_com PROPERTIES RESOURCE_LOCK wine_com9)
set_tests_properties(wine_com_idle PROPERTIES RESOURCE_LOCK wine_com8)

# Texts under a French locale (code page 1252), in a Wine prefix of its own.
add_executable(zorvane_win_locale_tests ${CMAKE_CURRENT_SOURCE_DIR}/win/locale/french_messages_test.cpp)
target_link_libraries(zorvane_win_locale_tests PRIVATE zorvane_test_support GTest::gtest_main)
add_test(NAME wine_french_locale COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win/run_in_french_locale.sh
  ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:zorvane_win_locale_tests> --gtest_brief=1)
set_tests_properties(wine_french_locale PROPERTIES LABELS windows)

# Programs that end the way real ones do (tests/lifetime): a handle closed just before main
# returns, 200 times; the DLL unloaded with a reader running or a handle open; a program thread
# that ends after the unload.
add_executable(zorvane-close-and-return ${CMAKE_CURRENT_SOURCE_DIR}/lifetime/close_and_return.c)
target_link_libraries(zorvane-close-and-return PRIVATE zorvane)
add_executable(zorvane-lifetime-probe ${CMAKE_CURRENT_SOURCE_DIR}/lifetime/lifetime_probe.c)
target_include_directories(zorvane-lifetime-probe PRIVATE ${PROJECT_SOURCE_DIR}/include)
add_dependencies(zorvane-lifetime-probe zorvane)
add_test(NAME lifetime COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/lifetime/run_lifetime.sh windows
  $<TARGET_FILE:zorvane-close-and-return> $<TARGET_FILE:zorvane-lifetime-probe>
  $<TARGET_FILE_NAME:zorvane> 200 ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(lifetime PROPERTIES LABELS windows FIXTURES_REQUIRED wine)

# Both builds convert every basic-plane code point, surrogate pairs and broken UTF-16 to the same
# bytes or refuse them alike.
add_executable(zorvane-text-plane-dump printer/text_plane_dump.cpp)
target_link_libraries(zorvane-text-plane-dump PRIVATE zorvane_core)
add_test(NAME text_plane COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win/compare_text_plane.sh
  $<TARGET_FILE:zorvane-text-plane-dump> "${ZORVANE_LINUX_BUILD}" ${CMAKE_CROSSCOMPILING_EMULATOR})
set_tests_properties(text_plane PROPERTIES LABELS windows FIXTURES_REQUIRED wine)

# The header's named values in C89, C17 and C++11 against the DLL, as on Linux.
add_subdirectory(capi)

# The DLL: RB_* exports only, all of the header's, and no DLL beyond Windows' own.
add_test(NAME dll_exports COMMAND bash ${CMAKE_CURRENT_SOURCE_DIR}/win/check_dll.sh
  ${CMAKE_OBJDUMP} $<TARGET_FILE:zorvane> ${PROJECT_SOURCE_DIR}/include/zorvane/zorvane.h)
set_tests_properties(dll_exports PROPERTIES LABELS windows)
