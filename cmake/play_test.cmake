# tolvane_add_play_test(NAME TARGET SCRIPT [ARGS ...])
#
# A CTest test that plays SCRIPT headless with the game program TARGET (`TARGET --play SCRIPT`)
# and passes when every expectation in it holds. SCRIPT is relative to the calling directory;
# frames, log.txt, state.json and the run's saves go to <build dir>/play/NAME. ARGS are passed on
# (--until, --frames, --clock). Usable from a game's own project once it has the engine; in a
# browser build it and the explore test below do nothing.
include_guard(GLOBAL)

function(tolvane_add_play_test NAME TARGET SCRIPT)
  # A browser build has no headless program to play with.
  if(EMSCRIPTEN)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 3 TPT "" "" "ARGS")
  if(TPT_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tolvane_add_play_test(${NAME}): unexpected ${TPT_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(script "${SCRIPT}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  set(out "${CMAKE_CURRENT_BINARY_DIR}/play/${NAME}")
  add_test(NAME ${NAME}
           COMMAND ${TARGET} --play "${script}" --out "${out}" ${TPT_ARGS}
           WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  # No window and no sound device in a headless run.
  set_tests_properties(${NAME} PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
    LABELS play)
endfunction()

# tolvane_add_explore_test(NAME TARGET [ARGS ...])
#
# A CTest test that explores every state of the game program TARGET (`TARGET --explore`) and
# fails on a dead end (a state from which no ending can be reached) and on an exploration that
# stopped at its state bound, which proves nothing about the states beyond it. The report, the
# scripts to each ending and dead end and the graph go to <build dir>/explore/NAME. ARGS are
# passed on (--max-states, --jobs).
function(tolvane_add_explore_test NAME TARGET)
  if(EMSCRIPTEN)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 2 TET "" "" "ARGS")
  if(TET_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tolvane_add_explore_test(${NAME}): unexpected ${TET_UNPARSED_ARGUMENTS}")
  endif()
  set(out "${CMAKE_CURRENT_BINARY_DIR}/explore/${NAME}")
  add_test(NAME ${NAME}
           COMMAND ${TARGET} --explore --out "${out}" ${TET_ARGS}
           WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  # A dead end exits 1; a bound that was hit is only said.
  set_tests_properties(${NAME} PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
    FAIL_REGULAR_EXPRESSION "the exploration is incomplete"
    LABELS explore)
endfunction()

# tolvane_add_save_test(NAME TARGET DIR [ARGS ...])
#
# A CTest test that checks every save in DIR against the content of the game program TARGET
# (`TARGET --check-saves DIR`): it fails when a save names a scene, item, flag, dialog node,
# character or variable the content no longer has, and when no ending can be reached from one.
# DIR is relative to the calling directory; keep there the saves of the version that is out
# (`TARGET --explore --saves DIR` writes one per state). ARGS are passed on (--max-states, --jobs).
function(tolvane_add_save_test NAME TARGET DIR)
  if(EMSCRIPTEN)
    return()
  endif()
  cmake_parse_arguments(PARSE_ARGV 3 TST "" "" "ARGS")
  if(TST_UNPARSED_ARGUMENTS)
    message(FATAL_ERROR "tolvane_add_save_test(${NAME}): unexpected ${TST_UNPARSED_ARGUMENTS}")
  endif()
  get_filename_component(dir "${DIR}" ABSOLUTE BASE_DIR "${CMAKE_CURRENT_SOURCE_DIR}")
  add_test(NAME ${NAME}
           COMMAND ${TARGET} --check-saves "${dir}" ${TST_ARGS}
           WORKING_DIRECTORY "${CMAKE_CURRENT_BINARY_DIR}")
  set_tests_properties(${NAME} PROPERTIES
    ENVIRONMENT "SDL_AUDIODRIVER=dummy;SDL_VIDEODRIVER=dummy"
    LABELS saves)
endfunction()
