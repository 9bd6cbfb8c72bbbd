# `cmake --install build [--prefix DIR]`: orvio and its tools in bin, the libraries they run on in
# lib/orvio (found through the programs' run path), the desktop entry and the icon in share, then
# the entry registered with the desktop (tools/register-desktop.sh). With DESTDIR (a staged
# install) the files are written and nothing is registered.
include(GNUInstallDirs)
set(ORVIO_INSTALL_LIBDIR ${CMAKE_INSTALL_LIBDIR}/orvio)

# Every shared library and module of the product: those of the folders below the source root, less
# the tests'.
function(orvio_collect_libraries dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "SHARED_LIBRARY" OR type STREQUAL "MODULE_LIBRARY")
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    if(NOT subdir MATCHES "^${CMAKE_SOURCE_DIR}/(tests|bench)(/|$)")
      orvio_collect_libraries(${subdir} more)
      list(APPEND found ${more})
    endif()
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

orvio_collect_libraries(${CMAKE_SOURCE_DIR} orvio_install_libraries)
set(orvio_install_programs)
foreach(program IN ITEMS orvio orvio-status orvio-ipp orvio-print trakcat)
  if(TARGET ${program})
    list(APPEND orvio_install_programs ${program})
  endif()
endforeach()

# Everything the install step takes, built.
add_custom_target(orvio_installable)
add_dependencies(orvio_installable ${orvio_install_programs} ${orvio_install_libraries})

set_target_properties(${orvio_install_programs} PROPERTIES INSTALL_RPATH "$ORIGIN/../${ORVIO_INSTALL_LIBDIR}")
set_target_properties(${orvio_install_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS ${orvio_install_programs} RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS ${orvio_install_libraries} LIBRARY DESTINATION ${ORVIO_INSTALL_LIBDIR} NAMELINK_SKIP)

install(CODE "
  set(data \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_DATADIR}\")
  set(program \"\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/orvio\")
  set(mode)
  if(DEFINED ENV{DESTDIR} AND NOT \"\$ENV{DESTDIR}\" STREQUAL \"\")
    set(mode --files-only)
  endif()
  message(STATUS \"Registering: \${data}/applications/orvio.desktop\")
  execute_process(COMMAND \"${CMAKE_SOURCE_DIR}/tools/register-desktop.sh\" \"\${program}\" \"\${data}\" \${mode}
    RESULT_VARIABLE registered)
  if(NOT registered EQUAL 0)
    message(FATAL_ERROR \"The desktop registration failed.\")
  endif()
  # The map draws the world from this package's line data (.ci/install-deps.sh installs it).
  if(NOT EXISTS /usr/share/marble/data/mwdbii/PCOAST.PNT)
    message(WARNING \"marble-qt-data is not installed: maps show no land offline (apt-get install marble-qt-data).\")
  endif()
")
