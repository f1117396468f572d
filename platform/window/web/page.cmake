# Writes a game's page after its link (cmake -P, from tolvane_add_web_game): DIR/index.html from
# TEMPLATE with the title, language, background colour, icon and the program's download size.
foreach(v TEMPLATE DIR LANG BACKGROUND)
  if(NOT DEFINED ${v})
    message(FATAL_ERROR "page.cmake: ${v} is not set")
  endif()
endforeach()
file(SIZE "${DIR}/index.wasm" wasm_bytes)
file(SIZE "${DIR}/index.js" js_bytes)
math(EXPR TOLVANE_PAGE_BYTES "${wasm_bytes} + ${js_bytes}")

# The title is text in the page: escaped as such.
set(t "${TITLE}")
string(REPLACE "&" "&amp;" t "${t}")
string(REPLACE "<" "&lt;" t "${t}")
string(REPLACE ">" "&gt;" t "${t}")
string(REPLACE "\"" "&quot;" t "${t}")
set(TOLVANE_PAGE_TITLE "${t}")
set(TOLVANE_PAGE_LANG "${LANG}")
set(TOLVANE_PAGE_BACKGROUND "${BACKGROUND}")
if(ICON)
  file(COPY_FILE "${ICON}" "${DIR}/icon.png" ONLY_IF_DIFFERENT)
  set(TOLVANE_PAGE_ICON "icon.png")
else()
  # An empty icon, so the browser asks the server for none.
  file(REMOVE "${DIR}/icon.png")
  set(TOLVANE_PAGE_ICON "data:,")
endif()
configure_file("${TEMPLATE}" "${DIR}/index.html" @ONLY)
