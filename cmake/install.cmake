# Install rules and the exported package:
#   find_package(tolvane CONFIG REQUIRED)
# gives tolvane::tolvane (the runtime), tolvane::dev (Main and the author tools), tolvane::platform and the tolvane_embed and tolvane_add_play_test
# functions. Headers go to include/tolvane/{engine,platform}/.
if(EMSCRIPTEN)
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TOLVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tolvane)

set_target_properties(tolvane_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(tolvane PROPERTIES EXPORT_NAME tolvane)
set_target_properties(tolvane_dev PROPERTIES EXPORT_NAME dev)
install(TARGETS tolvane tolvane_dev tolvane_platform EXPORT tolvaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tolvane)
install(EXPORT tolvaneTargets NAMESPACE tolvane:: DESTINATION ${TOLVANE_CMAKE_DIR})

foreach(dir engine platform)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tolvane/${dir}
          FILES_MATCHING PATTERN "*.h" PATTERN "tools" EXCLUDE)
endforeach()

# The helpers a game's CMakeLists calls, with the embedding step's generator source. (The browser
# build's web.cmake is for this source tree only.)
install(FILES ${PROJECT_SOURCE_DIR}/cmake/embed.cmake ${PROJECT_SOURCE_DIR}/cmake/play_test.cmake
              ${PROJECT_SOURCE_DIR}/platform/sys/tools/embed_gen.cpp
        DESTINATION ${TOLVANE_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tolvaneConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/tolvaneConfig.cmake
                              INSTALL_DESTINATION ${TOLVANE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tolvaneConfigVersion.cmake
                                 VERSION 0.1.0 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tolvaneConfig.cmake
              ${PROJECT_BINARY_DIR}/tolvaneConfigVersion.cmake
        DESTINATION ${TOLVANE_CMAKE_DIR})
