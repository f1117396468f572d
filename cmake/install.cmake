# Install rules and the exported package:
#   find_package(tolvane CONFIG REQUIRED)
# gives tolvane::tolvane, tolvane::platform, the tolvane_embed function (and, when the source tree
# has it, tolvane_add_play_test). Headers go to include/tolvane/{engine,platform}/.
if(EMSCRIPTEN)
  return()
endif()
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

set(TOLVANE_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/tolvane)

set_target_properties(tolvane_platform PROPERTIES EXPORT_NAME platform)
set_target_properties(tolvane PROPERTIES EXPORT_NAME tolvane)
install(TARGETS tolvane tolvane_platform EXPORT tolvaneTargets
        ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR}
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR}
        INCLUDES DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tolvane)
install(EXPORT tolvaneTargets NAMESPACE tolvane:: DESTINATION ${TOLVANE_CMAKE_DIR})

foreach(dir engine platform)
  install(DIRECTORY ${PROJECT_SOURCE_DIR}/${dir}/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/tolvane/${dir}
          FILES_MATCHING PATTERN "*.h" PATTERN "tools" EXCLUDE)
endforeach()

# Every helper a game's CMakeLists may call, with the embedding step's generator source.
file(GLOB TOLVANE_CMAKE_HELPERS ${PROJECT_SOURCE_DIR}/cmake/*.cmake)
list(REMOVE_ITEM TOLVANE_CMAKE_HELPERS ${PROJECT_SOURCE_DIR}/cmake/install.cmake)
install(FILES ${TOLVANE_CMAKE_HELPERS} ${PROJECT_SOURCE_DIR}/platform/tools/embed_gen.cpp
        DESTINATION ${TOLVANE_CMAKE_DIR})

configure_package_config_file(${PROJECT_SOURCE_DIR}/cmake/tolvaneConfig.cmake.in
                              ${PROJECT_BINARY_DIR}/tolvaneConfig.cmake
                              INSTALL_DESTINATION ${TOLVANE_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/tolvaneConfigVersion.cmake
                                 VERSION 0.1.0 COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/tolvaneConfig.cmake
              ${PROJECT_BINARY_DIR}/tolvaneConfigVersion.cmake
        DESTINATION ${TOLVANE_CMAKE_DIR})
