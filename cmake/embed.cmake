# tolvane_embed(<target> NAME <ident> DIR <dir> [FILES f1 f2 ...] [PREFIX <prefix>])
#
# Makes the static library <target> (or, when <target> already exists, adds to it) defining
#   const tolvane::EmbeddedTree& tolvane::embedded::<ident>();
# whose files are DIR/f1, DIR/f2, ... (every file under DIR when FILES is not given), each at the
# path PREFIX + its slash-separated path relative to DIR. The source is regenerated whenever one of
# the files changes; with no FILES, adding or removing a file re-runs the configure step.

# The generator's source sits beside this file once installed, in the source tree under platform/.
if(EXISTS ${CMAKE_CURRENT_LIST_DIR}/embed_gen.cpp)
  set(_TOLVANE_EMBED_GEN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/embed_gen.cpp)
else()
  set(_TOLVANE_EMBED_GEN_SOURCE ${CMAKE_CURRENT_LIST_DIR}/../platform/sys/tools/embed_gen.cpp)
endif()

function(tolvane_embed target)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "NAME;DIR;PREFIX" "FILES")
  if(NOT ARG_NAME OR NOT ARG_DIR)
    message(FATAL_ERROR "tolvane_embed(${target}): NAME and DIR are required")
  endif()
  if(NOT ARG_NAME MATCHES "^[A-Za-z_][A-Za-z0-9_]*$")
    message(FATAL_ERROR "tolvane_embed(${target}): NAME must be a C++ identifier")
  endif()
  get_filename_component(dir "${ARG_DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")

  if(NOT TARGET tolvane_embed_gen)
    add_executable(tolvane_embed_gen ${_TOLVANE_EMBED_GEN_SOURCE})
    set_target_properties(tolvane_embed_gen PROPERTIES CXX_STANDARD 20 CXX_STANDARD_REQUIRED ON)
    if(EMSCRIPTEN)
      # Run under node at build time, reading and writing the real files; one file, because
      # newer node versions make the loader fetch a separate .wasm by URL, which fails.
      target_link_options(tolvane_embed_gen PRIVATE -sNODERAWFS=1 -sSINGLE_FILE=1
                          -sENVIRONMENT=node -sALLOW_MEMORY_GROWTH=1)
    endif()
  endif()

  if(ARG_FILES)
    set(rels ${ARG_FILES})
  else()
    file(GLOB_RECURSE rels LIST_DIRECTORIES false CONFIGURE_DEPENDS RELATIVE "${dir}" "${dir}/*")
  endif()
  list(SORT rels)

  set(list_text "")
  set(deps "")
  foreach(rel IN LISTS rels)
    set(abs "${dir}/${rel}")
    if(NOT EXISTS "${abs}")
      message(FATAL_ERROR "tolvane_embed(${target}): ${abs} does not exist")
    endif()
    string(APPEND list_text "${ARG_PREFIX}${rel}\n${abs}\n")
    list(APPEND deps "${abs}")
  endforeach()

  set(gen_dir "${CMAKE_CURRENT_BINARY_DIR}/${target}_embed")
  set(list_file "${gen_dir}/files.txt")
  set(out "${gen_dir}/${ARG_NAME}.cpp")
  # Rewritten only when the list changes, so an unchanged tree does not rebuild.
  file(CONFIGURE OUTPUT "${list_file}" CONTENT "${list_text}" @ONLY)

  add_custom_command(
    OUTPUT "${out}"
    COMMAND tolvane_embed_gen "${out}" "${ARG_NAME}" "${list_file}"
    DEPENDS tolvane_embed_gen "${list_file}" ${deps}
    COMMENT "Embedding ${ARG_NAME} (${dir})"
    VERBATIM)
  if(TARGET ${target})
    target_sources(${target} PRIVATE "${out}")
    set_property(TARGET ${target} APPEND PROPERTY TOLVANE_EMBED_ROOTS "${ARG_PREFIX}|${dir}")
  else()
    add_library(${target} STATIC "${out}")
    target_link_libraries(${target} PUBLIC tolvane::platform)
    # Where the tree's files are on the disk, for a game's dev host (cmake/game.cmake).
    set_property(TARGET ${target} PROPERTY TOLVANE_EMBED_ROOTS "${ARG_PREFIX}|${dir}")
  endif()
endfunction()
