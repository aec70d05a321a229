# What the Windows programs need of Qt beside them: Windows finds a program's DLLs in its own
# folder, and Qt looks for its platform plugin in platforms/ and its style plugin in styles/ of
# that folder. duskforge_ship_qt_runtime(TARGET [WIDGETS]) copies them next to the target after
# each link (so that the tests run the programs as they are shipped): QtCore, and with WIDGETS
# QtGui, QtWidgets and the plugins. duskforge_install_qt_runtime() installs them all beside the
# programs into the ZIP (component "windows": bin/x64 or bin/x86).
if(CMAKE_SIZEOF_VOID_P EQUAL 8)
  set(DUSKFORGE_WIN_PACKAGE_ARCH x64)
else()
  set(DUSKFORGE_WIN_PACKAGE_ARCH x86)
endif()
set(DUSKFORGE_QT_DLLS Qt5::Core Qt5::Gui Qt5::Widgets)
set(DUSKFORGE_QT_CORE_DLLS Qt5::Core)
set(DUSKFORGE_QT_PLUGINS
  platforms Qt5::QWindowsIntegrationPlugin
  styles Qt5::QWindowsVistaStylePlugin)

function(duskforge_ship_qt_runtime target)
  cmake_parse_arguments(PARSE_ARGV 1 ship "WIDGETS" "" "")
  if(ship_WIDGETS)
    set(dlls ${DUSKFORGE_QT_DLLS})
    set(plugins ${DUSKFORGE_QT_PLUGINS})
  else()
    set(dlls ${DUSKFORGE_QT_CORE_DLLS})
    set(plugins)
  endif()
  set(copies)
  foreach(dll IN LISTS dlls)
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${dll}>
      $<TARGET_FILE_DIR:${target}>)
  endforeach()
  while(plugins)
    list(POP_FRONT plugins folder plugin)
    list(APPEND copies
      COMMAND ${CMAKE_COMMAND} -E make_directory $<TARGET_FILE_DIR:${target}>/${folder}
      COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:${plugin}>
        $<TARGET_FILE_DIR:${target}>/${folder})
  endwhile()
  add_custom_command(TARGET ${target} POST_BUILD ${copies} VERBATIM)
endfunction()

# Installed once, with the window.
function(duskforge_install_qt_runtime)
  set(destination bin/${DUSKFORGE_WIN_PACKAGE_ARCH})
  foreach(dll IN LISTS DUSKFORGE_QT_DLLS)
    install(FILES $<TARGET_FILE:${dll}> DESTINATION ${destination} COMPONENT windows)
  endforeach()
  set(plugins ${DUSKFORGE_QT_PLUGINS})
  while(plugins)
    list(POP_FRONT plugins folder plugin)
    install(FILES $<TARGET_FILE:${plugin}> DESTINATION ${destination}/${folder}
      COMPONENT windows)
  endwhile()
endfunction()
