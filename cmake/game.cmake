# tolvane_add_game(NAME SOURCES src... [ASSETS lib...] [DEV_MODULE])
#
# The game program NAME from its sources, linked with tolvane::dev and the asset libraries made
# by tolvane_embed. With DEV_MODULE, a desktop build also makes the content as a module,
# NAME-content, and a small program beside it, NAME-dev, with the same command line: it loads the
# content from the module, and `NAME-dev --dev` loads it again each time it is rebuilt, keeping
# the player's place, and reads the pictures and sounds from the folders they are embedded from.
# NAME itself is linked as a whole as without DEV_MODULE; it is the program to ship.
include_guard(GLOBAL)

# tolvane_add_game_module(TARGET SOURCES src...): a game's sources, main.cpp among them, as a
# module a dev host loads: its main renamed, and the entry the host looks up beside it. The
# engine stays in the host, so the two share one engine and one set of its globals.
function(tolvane_add_game_module TARGET)
  cmake_parse_arguments(PARSE_ARGV 1 TGM "" "" "SOURCES")
  set(entry "${CMAKE_CURRENT_BINARY_DIR}/${TARGET}_entry.cpp")
  string(CONCAT text "int tolvaneGameMain(int argc, char** argv);\n"
         "extern \"C\" int tolvaneModuleMain(int argc, char** argv) {\n"
         "  return tolvaneGameMain(argc, argv);\n}\n")
  file(CONFIGURE OUTPUT "${entry}" CONTENT "${text}" @ONLY)
  add_library(${TARGET} MODULE ${TGM_SOURCES} "${entry}")
  target_compile_definitions(${TARGET} PRIVATE main=tolvaneGameMain)
  target_include_directories(${TARGET} PRIVATE
    $<TARGET_PROPERTY:tolvane::dev,INTERFACE_INCLUDE_DIRECTORIES>
    $<TARGET_PROPERTY:tolvane::platform,INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_features(${TARGET} PRIVATE cxx_std_20)
  set_target_properties(${TARGET} PROPERTIES PREFIX "")
endfunction()

# tolvane_module_host(TARGET [asset libraries...]): a program that loads game modules. It holds
# the whole engine and the asset trees, exported, and the shared C++ runtime: a module links
# against the program.
function(tolvane_module_host TARGET)
  set_target_properties(${TARGET} PROPERTIES ENABLE_EXPORTS ON TOLVANE_MODULE_HOST ON)
  set(whole "")
  foreach(lib tolvane::dev tolvane::tolvane tolvane::platform ${ARGN})
    list(APPEND whole "$<TARGET_FILE:${lib}>")
  endforeach()
  target_link_options(${TARGET} PRIVATE "LINKER:--whole-archive" ${whole}
                      "LINKER:--no-whole-archive")
  target_link_libraries(${TARGET} PRIVATE tolvane::dev ${ARGN})
endfunction()

function(tolvane_add_game NAME)
  cmake_parse_arguments(PARSE_ARGV 1 TAG "DEV_MODULE" "" "SOURCES;ASSETS")
  if(TAG_UNPARSED_ARGUMENTS OR NOT TAG_SOURCES)
    message(FATAL_ERROR "tolvane_add_game(${NAME} SOURCES ... [ASSETS ...] [DEV_MODULE])")
  endif()
  add_executable(${NAME} ${TAG_SOURCES})
  target_link_libraries(${NAME} PRIVATE tolvane::dev ${TAG_ASSETS})
  if(NOT TAG_DEV_MODULE OR EMSCRIPTEN)
    return()
  endif()

  tolvane_add_game_module(${NAME}-content SOURCES ${TAG_SOURCES})
  set(gen "${CMAKE_CURRENT_BINARY_DIR}/${NAME}_dev")

  # Where each embedded tree comes from on the disk (tolvane_embed notes it on its library).
  set(roots "")
  foreach(lib IN LISTS TAG_ASSETS)
    get_target_property(pairs ${lib} TOLVANE_EMBED_ROOTS)
    if(pairs)
      foreach(pair IN LISTS pairs)
        string(FIND "${pair}" "|" bar)
        string(SUBSTRING "${pair}" 0 ${bar} prefix)
        math(EXPR from "${bar} + 1")
        string(SUBSTRING "${pair}" ${from} -1 dir)
        string(APPEND roots "{\"${prefix}\", \"${dir}\"}, ")
      endforeach()
    endif()
  endforeach()
  string(CONCAT text "#include \"engine/app/dev_host.h\"\n"
         "int main(int argc, char** argv) {\n"
         "  return tolvane::DevHostMain(argc, argv, {\"$<TARGET_FILE:${NAME}-content>\", {${roots}}});\n"
         "}\n")
  file(GENERATE OUTPUT "${gen}/host.cpp" CONTENT "${text}")
  add_executable(${NAME}-dev "${gen}/host.cpp")
  tolvane_module_host(${NAME}-dev ${TAG_ASSETS})
  add_dependencies(${NAME}-dev ${NAME}-content)
endfunction()
