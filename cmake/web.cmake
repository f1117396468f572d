# The browser build (emcmake / em++). No SDL and no emscripten port: header-only libraries come
# from the system's include folder through a folder of links, because adding /usr/include itself
# would put the host's C library in front of the browser's.

set(TOLVANE_WEB_INCLUDE ${CMAKE_BINARY_DIR}/web-include)
file(MAKE_DIRECTORY ${TOLVANE_WEB_INCLUDE})
foreach(dir nlohmann stb)
  if(NOT EXISTS /usr/include/${dir})
    message(FATAL_ERROR "web build: /usr/include/${dir} is missing (scripts/bootstrap installs it)")
  endif()
  file(CREATE_LINK /usr/include/${dir} ${TOLVANE_WEB_INCLUDE}/${dir} SYMBOLIC)
endforeach()

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED GLOBAL)
target_include_directories(nlohmann_json::nlohmann_json SYSTEM INTERFACE ${TOLVANE_WEB_INCLUDE})

# WebAssembly's 128-bit vectors (every current browser has them): the drawing code's vector
# paths, and the compiler's own vectorising of plain loops.
add_compile_options(-msimd128)

# The save reader catches the JSON parser's errors. JavaScript-based exceptions, because the
# loop blocks through Asyncify (Run returns only when the game ends, as on the desktop), which
# native wasm exceptions cannot pass through. Only the save reader's two functions catch (their
# mangled names are listed): everywhere else a call that might throw would go through a
# JavaScript trampoline, which made every frame a fifth slower. Nothing else catches, so an
# exception elsewhere ends the program as before.
set(TOLVANE_WEB_CATCHING ${CMAKE_CURRENT_LIST_DIR}/../platform/window/web/exceptions_allowed.json)
add_compile_options("SHELL:-s EXCEPTION_CATCHING_ALLOWED=@${TOLVANE_WEB_CATCHING}")
add_link_options("SHELL:-s EXCEPTION_CATCHING_ALLOWED=@${TOLVANE_WEB_CATCHING}")

# Only the frames between main and the page's loop are suspended at each animation frame; the
# rest of the program runs uninstrumented, at full speed. So the game's loop must be entered
# from main through tolvane::Main or Run, as the demo and the starter game do.
set(TOLVANE_WEB_ASYNCIFY_ONLY ${CMAKE_CURRENT_LIST_DIR}/../platform/window/web/asyncify_only.json)
set(TOLVANE_WEB_SHELL ${CMAKE_CURRENT_LIST_DIR}/../platform/window/web/index.html)

# Makes <target> the page: index.html, index.js and index.wasm in the build folder's root. The
# page is copied beside the script rather than made by emcc, whose HTML minifier fails here.
function(tolvane_web_page target)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME index SUFFIX .js
                                             RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})
  target_link_options(${target} PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=33554432
    -sASYNCIFY
    "SHELL:-s ASYNCIFY_ONLY=@${TOLVANE_WEB_ASYNCIFY_ONLY}"
    -lidbfs.js)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${TOLVANE_WEB_ASYNCIFY_ONLY})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${TOLVANE_WEB_SHELL} ${CMAKE_BINARY_DIR}/index.html
    VERBATIM)
endfunction()
