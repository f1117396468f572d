# tolvane_add_play_test(NAME TARGET SCRIPT [ARGS ...])
#
# A CTest test that plays SCRIPT headless with the game program TARGET (`TARGET --play SCRIPT`)
# and passes when every expectation in it holds. SCRIPT is relative to the calling directory;
# frames, log.txt, state.json and the run's saves go to <build dir>/play/NAME. ARGS are passed on
# (--until, --frames, --clock). Usable from a game's own project once it has the engine.
include_guard(GLOBAL)

function(tolvane_add_play_test NAME TARGET SCRIPT)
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
