# Install rules and the exported package:
#   find_package(tolvane CONFIG REQUIRED)
# gives tolvane::tolvane (the runtime), tolvane::dev (Main and the author tools),
# tolvane::platform and the functions tolvane_embed, tolvane_add_play_test,
# tolvane_add_explore_test, tolvane_add_web_game and tolvane_package. Headers go to
# include/tolvane/{engine,platform}/.
#
# A browser build (Emscripten's toolchain) installs into the same prefix as a second tree:
# its libraries and package in lib/wasm32-emscripten/, the folder CMake searches first for a
# browser build (Emscripten names that architecture), so find_package finds the web build under
# Emscripten and the desktop one elsewhere.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

if(EMSCRIPTEN)
  set(TOLVANE_LIB_DIR lib/wasm32-emscripten)
  set(TOLVANE_CONFIG_IN ${PROJECT_SOURCE_DIR}/cmake/tolvaneWebConfig.cmake.in)
else()
  set(TOLVANE_LIB_DIR ${CMAKE_INSTALL_LIBDIR})
  set(TOLVANE_CONFIG_IN ${PROJECT_SOURCE_DIR}/cmake/tolvaneConfig.cmake.in)
endif()
set(TOLVANE_CMAKE_DIR ${TOLVANE_LIB_DIR}/cmake/tolvane)

set_target_properties(tolvane_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(tolvane PROPERTIES EXPORT_NAME tolvane)
set_target_properties(tolvane_dev PROPERTIES EXPORT_NAME dev)
install(TARGETS tolvane tolvane_dev tolvane_platform EXPORT tolvaneTargets
        ARCHIVE DESTINATION ${TOLVANE_LIB_DIR}
        LIBRARY DESTINATION ${TOLVANE_LIB_DIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tolvane)
install(EXPORT tolvaneTargets NAMESPACE tolvane:: DESTINATION ${TOLVANE_CMAKE_DIR})

foreach(dir engine platform)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tolvane/${dir}
          FILES_MATCHING PATTERN "*.h" PATTERN "tools" EXCLUDE)
endforeach()

# The helpers a game's CMakeLists calls, the embedding step's generator source, what the
# packages are made from, and the page's files.
install(FILES ${PROJECT_SOURCE_DIR}/cmake/embed.cmake ${PROJECT_SOURCE_DIR}/cmake/play_test.cmake
              ${PROJECT_SOURCE_DIR}/cmake/web_game.cmake ${PROJECT_SOURCE_DIR}/cmake/package.cmake
              ${PROJECT_SOURCE_DIR}/platform/sys/tools/embed_gen.cpp
        DESTINATION ${TOLVANE_CMAKE_DIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/cmake/package DESTINATION ${TOLVANE_CMAKE_DIR})
install(FILES ${PROJECT_SOURCE_DIR}/platform/window/web/index.html
              ${PROJECT_SOURCE_DIR}/platform/window/web/page.cmake
              ${PROJECT_SOURCE_DIR}/platform/window/web/asyncify_only.json
              ${PROJECT_SOURCE_DIR}/platform/window/web/exceptions_allowed.json
        DESTINATION ${TOLVANE_CMAKE_DIR}/web)

configure_package_config_file(${TOLVANE_CONFIG_IN} ${PROJECT_BINARY_DIR}/tolvaneConfig.cmake
                              INSTALL_DESTINATION ${TOLVANE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tolvaneConfigVersion.cmake
                                 VERSION 0.1.0 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tolvaneConfig.cmake
              ${PROJECT_BINARY_DIR}/tolvaneConfigVersion.cmake
        DESTINATION ${TOLVANE_CMAKE_DIR})
