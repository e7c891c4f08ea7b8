# Network races between kelvarro_glide processes on the loopback, each with
# its own configuration, command script, input script and capture file,
# checked from the capture files by race_check.
add_executable(race_check network/race_check/race_check.cpp)
# A machine of the session that floods the others with damaged messages,
# for net_race_hostile.sh.
add_executable(hostile_peer network/hostile/hostile_peer.cpp sanitizer_defaults.cpp)
target_link_libraries(hostile_peer PRIVATE kelv_network kelv_frontend kelv_race kelv_riders kelv_ui kelv_world kelv_render_glide kelv_engine kelv_platform)

# Each race counts as many processors as it has games on the loopback; its
# checks (send rates, the remote rider's lag) hold at any frame rate the
# machine gives, so other tests may run beside it. The races play the
# Release games, but for the hostile race, whose games (and the flooding
# machine) are the sanitized ones: what arrives from the network is the
# input most worth the sanitizers. The time limits only end a hang: they
# wait by the host's race clock and capture files.
foreach(script net_race_two net_race_loss net_race_gone net_race_migrate net_race_hostile)
  set(game ${KELV_PLAY_GLIDE})
  if(script STREQUAL net_race_hostile)
    set(game $<TARGET_FILE:kelvarro_glide>)
  endif()
  add_test(NAME kelvarro_glide_${script}
    COMMAND sh ${CMAKE_CURRENT_SOURCE_DIR}/programs/${script}.sh ${game} $<TARGET_FILE:kelvdata>
            $<TARGET_FILE:race_check> ${CMAKE_CURRENT_BINARY_DIR}/kelvarro_glide_${script} $<TARGET_FILE:hostile_peer>)
  set_tests_properties(kelvarro_glide_${script} PROPERTIES ENVIRONMENT "${KELV_PROGRAM_TEST_ENV}" TIMEOUT 3600
    PROCESSORS 2)
endforeach()
set_tests_properties(kelvarro_glide_net_race_migrate PROPERTIES PROCESSORS 3)
