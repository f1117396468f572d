# tolvane_add_web_game(TARGET [TITLE text] [LANG code] [BACKGROUND #rrggbb] [ICON file.png]
#                      [OUTPUT_DIRECTORY dir])
#
# Makes the game program TARGET the page a player opens in a browser: TARGET-web/ under the
# calling directory's build folder (or OUTPUT_DIRECTORY) holds index.html, index.js and
# index.wasm, with the game's embedded asset trees inside the program, and icon.png when ICON is
# given. The page shows TITLE on its loading screen (default: the target's name) and is marked
# as written in LANG (default "en"; browsers offer a translation from it) until the game runs
# and sets its own title (Title) and language (tolvane::Lang); BACKGROUND is the colour around
# the game (default #000000).
#
# Only a browser build (a configure with Emscripten's toolchain) makes the page; elsewhere the
# call does nothing, so one CMakeLists serves the desktop build and the page.
include_guard(GLOBAL)

# The page's files sit beside this file once installed, in the source tree under platform/.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/web/index.html)
  set(_TOLVANE_WEB_FILES ${CMAKE_CURRENT_LIST_DIR}/web)
else()
  set(_TOLVANE_WEB_FILES ${CMAKE_CURRENT_LIST_DIR}/../platform/window/web)
endif()
# Functions run in their caller's scope: the folder is kept where every caller sees it.
set_property(GLOBAL PROPERTY TOLVANE_WEB_FILES ${_TOLVANE_WEB_FILES})

function(tolvane_add_web_game TARGET)
  cmake_parse_arguments(PARSE_ARGV 1 TWG "" "TITLE;LANG;BACKGROUND;ICON;OUTPUT_DIRECTORY" "")
  if(TWG_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tolvane_add_web_game(${TARGET}): unexpected ${TWG_UNPARSED_ARGUMENTS}")
  endif()
  if(NOT TARGET ${TARGET})
    message(FATAL_ERROR "tolvane_add_web_game(${TARGET}): no such target (add_executable first)")
  endif()
  if(NOT DEFINED TWG_TITLE)
    set(TWG_TITLE ${TARGET})
  endif()
  if(NOT TWG_LANG)
    set(TWG_LANG en)
  endif()
  if(NOT TWG_LANG MATCHES "^[A-Za-z][A-Za-z][A-Za-z]?(-[A-Za-z0-9]+)*$")
    message(FATAL_ERROR "tolvane_add_web_game(${TARGET}): LANG must be a language tag "
                        "such as en or pt-BR, not \"${TWG_LANG}\"")
  endif()
  if(NOT TWG_BACKGROUND)
    set(TWG_BACKGROUND "#000000")
  endif()
  if(NOT TWG_BACKGROUND MATCHES "^#[0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f][0-9A-Fa-f]$")
    message(FATAL_ERROR "tolvane_add_web_game(${TARGET}): BACKGROUND must be #rrggbb, "
                        "not \"${TWG_BACKGROUND}\"")
  endif()
  set(icon "")
  if(TWG_ICON)
    get_filename_component(icon "${TWG_ICON}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
    if(NOT EXISTS "${icon}" OR NOT icon MATCHES "\\.png$")
      message(FATAL_ERROR "tolvane_add_web_game(${TARGET}): ICON ${icon} is not a PNG file")
    endif()
  endif()

  # The arguments are checked in every build, so a desktop build already reports a mistake.
  if(NOT EMSCRIPTEN)
    return()
  endif()
  set(dir "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}-web")
  if(TWG_OUTPUT_DIRECTORY)
    get_filename_component(dir "${TWG_OUTPUT_DIRECTORY}" ABSOLUTE BASE_DIR
                           "${CMAKE_CURRENT_BINARY_DIR}")
  endif()
  get_property(files GLOBAL PROPERTY TOLVANE_WEB_FILES)
  set_target_properties(${TARGET} PROPERTIES OUTPUT_NAME index SUFFIX .js
                                             RUNTIME_OUTPUT_DIRECTORY "${dir}")
  # Asyncify suspends only the frames between main and the page's loop at each animation frame
  # (the rest runs uninstrumented, at full speed), so the game's loop must be entered from main
  # through tolvane::Main or Run. Only the save reader catches exceptions (see its list).
  target_link_options(${TARGET} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    -sASYNCIFY
    "SHELL:-s ASYNCIFY_ONLY=@${files}/asyncify_only.json"
    "SHELL:-s EXCEPTION_CATCHING_ALLOWED=@${files}/exceptions_allowed.json"
    # The page starts the game itself, after the player's first click where sound needs one.
    -sINVOKE_RUN=0
    -sEXPORTED_RUNTIME_METHODS=callMain
    -lidbfs.js)
  set_property(TARGET ${TARGET} APPEND PROPERTY LINK_DEPENDS ${files}/asyncify_only.json
                                                             ${files}/exceptions_allowed.json)
  # The page is written after the link, which gives the download's size for its progress bar.
  # (emcc's own HTML output runs a minifier that fails here.)
  add_custom_command(TARGET ${TARGET} POST_BUILD
    COMMAND ${CMAKE_COMMAND} "-DTEMPLATE=${files}/index.html" "-DDIR=${dir}"
            "-DTITLE=${TWG_TITLE}" "-DLANG=${TWG_LANG}" "-DBACKGROUND=${TWG_BACKGROUND}"
            "-DICON=${icon}" -P "${files}/page.cmake"
    VERBATIM)
  set_property(TARGET ${TARGET} APPEND PROPERTY LINK_DEPENDS ${files}/index.html)
endfunction()
