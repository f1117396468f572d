# Read by cpack once per kind of package (CPACK_PROJECT_CONFIG_FILE): which of the game's
# components each holds, and where it is rooted.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL tolvane_deb)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY OFF)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL tolvane_tarball)
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
  # One folder, NAME-VERSION-Linux, to unpack anywhere.
  set(CPACK_COMPONENT_INCLUDE_TOPLEVEL_DIRECTORY ON)
endif()
