# A network game between two kelvarro_glide processes on the loopback,
# driven only by the players' keys and clicks: from the main menu through
# the multiplayer screens, the host's choice of the event as the client
# watches, into the race and to its results on both machines (the Release
# games, a processor each). Its scripts count frames, and the two machines'
# ways meet where each waits long enough for the other.
add_test(NAME kelvarro_glide_net_screens
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/programs/net_screens.sh ${KELV_PLAY_GLIDE} $<TARGET_FILE:kelvdata>
          $<TARGET_FILE:race_check> ${CMAKE_CURRENT_BINARY_DIR}/kelvarro_glide_net_screens)
set_tests_properties(kelvarro_glide_net_screens PROPERTIES ENVIRONMENT "${KELV_PROGRAM_TEST_ENV}" TIMEOUT 3600 PROCESSORS 2)
