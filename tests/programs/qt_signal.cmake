# Ctrl-C and SIGTERM reach the programs while a Qt window waits for the user:
# the setup program's sheet and kelvarro_dx's "Select display driver" dialog,
# shown on Qt's offscreen platform, each end as Cancel would.
add_test(NAME qt_windows_signal
  COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/programs/qt_signal.sh $<TARGET_FILE:kelvsetup> $<TARGET_FILE:kelvarro_dx>
          $<TARGET_FILE:kelvdata> ${CMAKE_CURRENT_BINARY_DIR}/qt_windows_signal)
set_tests_properties(qt_windows_signal PROPERTIES ENVIRONMENT "${KELV_PROGRAM_TEST_ENV};QT_QPA_PLATFORM=offscreen")
