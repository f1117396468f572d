# Read by cpack once per kind of package (CPACK_PROJECT_CONFIG_FILE): which of the game's
# components each holds, and where it is rooted.
if(CPACK_GENERATOR STREQUAL "DEB")
  set(CPACK_COMPONENTS_ALL tolvane_deb)
  set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
elseif(CPACK_GENERATOR STREQUAL "TGZ")
  set(CPACK_COMPONENTS_ALL tolvane_tarball)
  set(CPACK_PACKAGING_INSTALL_PREFIX /)
endif()
