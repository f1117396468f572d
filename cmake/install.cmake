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
# Emscripten and the desktop one elsewhere. With TOLVANE_INSTALL_WEB (on by default for the
# library-only install where Debian's emscripten is there), the desktop build makes that tree
# itself, in web-tree/ of its build folder, and its install installs both.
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
              ${PROJECT_SOURCE_DIR}/cmake/game.cmake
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

if(EMSCRIPTEN)
  return()
endif()
set(TOLVANE_EMSCRIPTEN_TOOLCHAIN /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    CACHE FILEPATH "Emscripten's CMake toolchain, for the browser tree of the install")
find_program(TOLVANE_NODE node)
# Emscripten's JavaScript optimiser finds its modules (acorn) among Debian's node packages.
find_path(TOLVANE_NODE_MODULES acorn/package.json PATHS /usr/share/nodejs /usr/lib/nodejs
          NO_DEFAULT_PATH)
set(web_default OFF)
if(TOLVANE_LIBRARY_ONLY AND EXISTS ${TOLVANE_EMSCRIPTEN_TOOLCHAIN} AND TOLVANE_NODE
   AND TOLVANE_NODE_MODULES)
  set(web_default ON)
endif()
option(TOLVANE_INSTALL_WEB "Also build the engine for the browser and install it beside" ${web_default})
if(NOT TOLVANE_INSTALL_WEB)
  return()
endif()
if(NOT EXISTS ${TOLVANE_EMSCRIPTEN_TOOLCHAIN} OR NOT TOLVANE_NODE OR NOT TOLVANE_NODE_MODULES)
  message(FATAL_ERROR "TOLVANE_INSTALL_WEB needs Debian's emscripten, node and node-acorn "
                      "(TOLVANE_EMSCRIPTEN_TOOLCHAIN: ${TOLVANE_EMSCRIPTEN_TOOLCHAIN})")
endif()
include(ExternalProject)
set(web_env ${CMAKE_COMMAND} -E env NODE_PATH=${TOLVANE_NODE_MODULES})
set(web_tree ${PROJECT_BINARY_DIR}/web-tree)
ExternalProject_Add(tolvane_web_tree
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${web_tree}
  CONFIGURE_COMMAND ${web_env} ${CMAKE_COMMAND} -S ${PROJECT_SOURCE_DIR} -B ${web_tree}
                    -G ${CMAKE_GENERATOR} --toolchain ${TOLVANE_EMSCRIPTEN_TOOLCHAIN}
                    -DCMAKE_BUILD_TYPE=Release -DTOLVANE_LIBRARY_ONLY=ON
                    -DCMAKE_CROSSCOMPILING_EMULATOR=${TOLVANE_NODE}
  BUILD_COMMAND ${web_env} ${CMAKE_COMMAND} --build ${web_tree}
  # The engine's sources are this project's: the tree's own build decides what is out of date.
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  USES_TERMINAL_BUILD ON)
# Into the prefix the install is given (cmake --install --prefix P), beside the desktop tree.
install(CODE "
  execute_process(COMMAND \"${CMAKE_COMMAND}\" --install \"${web_tree}\"
                          --prefix \"\${CMAKE_INSTALL_PREFIX}\" RESULT_VARIABLE rc)
  if(rc)
    message(FATAL_ERROR \"the browser tree did not install (${web_tree})\")
  endif()")
