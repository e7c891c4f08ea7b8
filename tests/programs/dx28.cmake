# kelvarro_dx: its start on the synthetic data set, with the display choice
# from the registry and from its dialog.
add_test(NAME kelvarro_dx_start
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/programs/dx_start.sh $<TARGET_FILE:kelvarro_dx> $<TARGET_FILE:kelvdata>
          ${CMAKE_CURRENT_BINARY_DIR}/kelvarro_dx_start)
set_tests_properties(kelvarro_dx_start PROPERTIES ENVIRONMENT "${KELV_PROGRAM_TEST_ENV}")
# Pictures of a race (the loading screen, the start grid, three camera
# modes, the pause dialog, rain with fog) played by kelvarro_glide (the
# Release game) against their references through a small comparer, and the
# same scenes played by the sanitized kelvarro_dx, each compared with its
# Glide twin within the tolerances the script states.
add_executable(picture_twin programs/picture_twin.cpp sanitizer_defaults.cpp)
target_link_libraries(picture_twin PRIVATE kelv_test_support kelv_platform)
add_test(NAME kelvarro_race_pictures
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/programs/race_pictures_both.sh $<TARGET_FILE:kelvarro_dx>
          ${KELV_PLAY_GLIDE} $<TARGET_FILE:kelvdata> $<TARGET_FILE:picture_twin> $<TARGET_FILE:picture_check>
          ${CMAKE_CURRENT_SOURCE_DIR}/references ${CMAKE_CURRENT_BINARY_DIR}/kelvarro_race_pictures)
set_tests_properties(kelvarro_race_pictures PROPERTIES ENVIRONMENT "${KELV_PROGRAM_TEST_ENV}" TIMEOUT 3600)
# A kelvarro_glide host and a kelvarro_dx client (the Release games) race
# each other over the loopback, checked from their capture files by
# race_check.
add_test(NAME kelvarro_dx_net_race_cross
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/programs/net_race_cross.sh ${KELV_PLAY_GLIDE}
          ${KELV_PLAY_DX} $<TARGET_FILE:kelvdata> $<TARGET_FILE:race_check>
          ${CMAKE_CURRENT_BINARY_DIR}/kelvarro_dx_net_race_cross)
set_tests_properties(kelvarro_dx_net_race_cross PROPERTIES ENVIRONMENT "${KELV_PROGRAM_TEST_ENV}" TIMEOUT 3600
  PROCESSORS 2)
# kelvarro_dx without a display, at a display choice it cannot open: at
# start-up and at a race's size, it names the mode and the driver and fails.
add_test(NAME kelvarro_dx_display_failure
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/programs/dx_display_failure.sh $<TARGET_FILE:kelvarro_dx>
          $<TARGET_FILE:kelvdata> ${CMAKE_CURRENT_BINARY_DIR}/kelvarro_dx_display_failure)
set_tests_properties(kelvarro_dx_display_failure PROPERTIES ENVIRONMENT "${KELV_PROGRAM_TEST_ENV}")
