# tolvane_package(TARGET [NAME name] [TITLE text] [VERSION x.y.z] [SUMMARY text]
#                 [DESCRIPTION text] [ICON file.png] [MAINTAINER "Name <mail>"] [HOMEPAGE url]
#                 [CATEGORIES "Game;AdventureGame;"])
#
# Packages the game program TARGET for players with CPack (`cpack` in the build folder, or
# `cmake --build . --target package`):
# - NAME_VERSION_ARCH.deb: the program in /usr/games, a desktop entry and the icon, depending on
#   Debian's SDL2 packages (named here: the program opens SDL at run time; the rest is read
#   from the program by dpkg-shlibdeps);
# - NAME-VERSION-Linux.tar.gz: one folder holding the program, the sound and window libraries
#   it was linked with that a player's system may lack, and the launcher NAME, which runs it from
#   wherever the folder was unpacked.
# NAME defaults to the target's name, TITLE (the menu's name) to NAME, VERSION to the project's.
# The game's pictures and sounds travel inside the program (tolvane_embed). Only the top-level
# project packages (a build has one package); elsewhere, and in a browser build, the call does
# nothing.
include_guard(GLOBAL)

function(tolvane_package TARGET)
  if(EMSCRIPTEN OR NOT PROJECT_IS_TOP_LEVEL)
    return()
  endif()
  # Beside this file, in the source tree and once installed; the caller's scope may be another
  # project's.
  set(files ${CMAKE_CURRENT_FUNCTION_LIST_DIR}/package)
  cmake_parse_arguments(PARSE_ARGV 1 TP ""
    "NAME;TITLE;VERSION;SUMMARY;DESCRIPTION;ICON;MAINTAINER;HOMEPAGE;CATEGORIES" "")
  if(TP_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tolvane_package(${TARGET}): unexpected ${TP_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${TARGET})
    message(FATAL_ERROR "tolvane_package(${TARGET}): no such target (add_executable first)")
  endif()
  get_property(done GLOBAL PROPERTY TOLVANE_PACKAGED)
  if(done)
    message(FATAL_ERROR "tolvane_package(${TARGET}): ${done} is packaged already; "
                        "a build makes one package")
  endif()
  set_property(GLOBAL PROPERTY TOLVANE_PACKAGED ${TARGET})

  if(NOT TP_NAME)
    set(TP_NAME ${TARGET})
  endif()
  # Debian's rule for package names; the same name serves the files and the launcher.
  if(NOT TP_NAME MATCHES "^[a-z0-9][a-z0-9+.-]+$")
    message(FATAL_ERROR "tolvane_package(${TARGET}): NAME must be lower-case letters, digits, "
                        "+ - and . (a Debian package name), not \"${TP_NAME}\"")
  endif()
  if(NOT TP_TITLE)
    set(TP_TITLE ${TP_NAME})
  endif()
  if(NOT TP_VERSION)
    set(TP_VERSION ${PROJECT_VERSION})
  endif()
  if(NOT TP_VERSION)
    set(TP_VERSION 0.1.0)
  endif()
  if(NOT TP_SUMMARY)
    set(TP_SUMMARY "${TP_TITLE}, a point-and-click adventure")
  endif()
  if(NOT TP_DESCRIPTION)
    set(TP_DESCRIPTION "${TP_SUMMARY}.")
  endif()
  if(NOT TP_MAINTAINER)
    set(TP_MAINTAINER "${TP_TITLE}'s author <nobody@localhost>")
  endif()
  if(NOT TP_CATEGORIES)
    set(TP_CATEGORIES "Game;AdventureGame;")
  endif()

  # The package's files, each kind's in components of its own, which only the packages install.
  install(TARGETS ${TARGET} RUNTIME DESTINATION games COMPONENT tolvane_deb EXCLUDE_FROM_ALL)
  set(gen "${CMAKE_BINARY_DIR}/tolvane_package")
  file(MAKE_DIRECTORY "${gen}")

  # The program keeps its own file name; the entry and the launcher start that.
  get_target_property(program ${TARGET} OUTPUT_NAME)
  if(NOT program)
    set(program ${TARGET})
  endif()
  set(TOLVANE_PACKAGE_PROGRAM "${program}")
  set(TOLVANE_PACKAGE_NAME "${TP_NAME}")
  set(TOLVANE_PACKAGE_TITLE "${TP_TITLE}")
  set(TOLVANE_PACKAGE_SUMMARY "${TP_SUMMARY}")
  set(TOLVANE_PACKAGE_CATEGORIES "${TP_CATEGORIES}")
  configure_file(${files}/game.desktop.in "${gen}/${TP_NAME}.desktop"
                 @ONLY)
  install(FILES "${gen}/${TP_NAME}.desktop" DESTINATION share/applications
          COMPONENT tolvane_deb EXCLUDE_FROM_ALL)
  if(TP_ICON)
    get_filename_component(icon "${TP_ICON}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    file(READ "${icon}" head LIMIT 24 HEX)
    if(NOT head MATCHES "^89504e470d0a1a0a")
      message(FATAL_ERROR "tolvane_package(${TARGET}): ICON ${icon} is not a PNG file")
    endif()
    # The icon theme files a picture by its size, read from the PNG's header.
    string(SUBSTRING "${head}" 32 8 w)
    string(SUBSTRING "${head}" 40 8 h)
    math(EXPR w "0x${w}")
    math(EXPR h "0x${h}")
    if(NOT w EQUAL h)
      message(FATAL_ERROR "tolvane_package(${TARGET}): ICON must be square, not ${w}x${h}")
    endif()
    install(FILES "${icon}" DESTINATION share/icons/hicolor/${w}x${h}/apps
            RENAME ${TP_NAME}.png COMPONENT tolvane_deb EXCLUDE_FROM_ALL)
    install(FILES "${icon}" DESTINATION . RENAME ${TP_NAME}.png COMPONENT tolvane_tarball
            EXCLUDE_FROM_ALL)
  endif()

  configure_file(${files}/launcher.sh.in "${gen}/${TP_NAME}" @ONLY)
  install(PROGRAMS "${gen}/${TP_NAME}" DESTINATION . COMPONENT tolvane_tarball EXCLUDE_FROM_ALL)
  # The libraries the program loads that are not part of every Linux desktop: SDL and the sound
  # decoders it brings. The C and C++ runtimes, the display, input and sound servers' libraries
  # stay the system's, which must match its drivers.
  install(TARGETS ${TARGET} RUNTIME_DEPENDENCY_SET tolvane_bundled
          RUNTIME DESTINATION bin COMPONENT tolvane_tarball EXCLUDE_FROM_ALL)
  # The program opens SDL itself when its window or sound first opens, so no link names it:
  # bundle it (and what it links) by hand.
  if(TARGET SDL2::SDL2 AND TARGET SDL2_mixer::SDL2_mixer)
    install(IMPORTED_RUNTIME_ARTIFACTS SDL2::SDL2 SDL2_mixer::SDL2_mixer
            RUNTIME_DEPENDENCY_SET tolvane_bundled
            LIBRARY DESTINATION lib COMPONENT tolvane_tarball EXCLUDE_FROM_ALL)
  endif()
  install(RUNTIME_DEPENDENCY_SET tolvane_bundled
    DESTINATION lib COMPONENT tolvane_tarball EXCLUDE_FROM_ALL
    PRE_EXCLUDE_REGEXES
      "^ld-linux" "^lib(c|m|dl|rt|pthread|resolv|util)\\.so" "^lib(stdc\\+\\+|gcc_s|gomp)\\.so"
      "^lib(X|xcb|xkb|wayland|decor|drm|gbm|EGL|GL|vulkan)" "^lib(asound|pulse|jack|pipewire)"
      "^lib(dbus|systemd|udev|glib|gobject|gmodule|gio|gthread|ffi|expat|pcre)"
      "^lib(z|zstd|lzma|lz4|bz2|cap|gcrypt|gpg-error|bsd|md|tinfo|readline|ncurses|asyncns)\\."
      "^libdb-"
    POST_EXCLUDE_REGEXES "^/lib64/" "ld-linux")

  set(CPACK_PACKAGE_NAME "${TP_NAME}")
  set(CPACK_PACKAGE_VERSION "${TP_VERSION}")
  set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${TP_SUMMARY}")
  set(CPACK_PACKAGE_DESCRIPTION "${TP_DESCRIPTION}")
  set(CPACK_PACKAGE_CONTACT "${TP_MAINTAINER}")
  set(CPACK_PACKAGE_VENDOR "${TP_MAINTAINER}")
  if(TP_HOMEPAGE)
    set(CPACK_PACKAGE_HOMEPAGE_URL "${TP_HOMEPAGE}")
  endif()
  set(CPACK_GENERATOR "DEB;TGZ")
  set(CPACK_PACKAGE_FILE_NAME "${TP_NAME}-${TP_VERSION}-Linux")
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION games)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  # Opened at run time, so dpkg-shlibdeps cannot see them in the program.
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libsdl2-2.0-0 (>= 2.26.0), libsdl2-mixer-2.0-0 (>= 2.6.0)")
  set(CPACK_STRIP_FILES ON)
  # Each kind is one package of the components generators.cmake names for it; the engine's own
  # install rules (headers, libraries) are in no such component and stay out.
  set(CPACK_DEB_COMPONENT_INSTALL ON)
  set(CPACK_ARCHIVE_COMPONENT_INSTALL ON)
  set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
  # What each kind holds and where it is rooted (read by cpack once per kind).
  set(CPACK_PROJECT_CONFIG_FILE "${files}/generators.cmake")
  set(CPACK_OUTPUT_FILE_PREFIX "${CMAKE_BINARY_DIR}/packages")
  # Read here, in this function's scope, where the settings above are.
  include(CPack)
endfunction()
