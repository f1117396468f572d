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

include(${CMAKE_CURRENT_LIST_DIR}/web_game.cmake)
