# Ten seconds of creatures added, replaced, walked, removed, swinging and
# charging from the stand-in game server while the run loop pumps, draws and
# picks: pick ids stay unique; and ten of ground grids, drops, quest lists
# and party lists; a ThreadSanitizer program too.
eq_test(session_world_threads_tests THREADS
  SOURCES world_threads_test.cpp
  DEPS eq_session eq_test_world eq_test_peer eq_test_png
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack9.zla records quests)
add_dependencies(session_world_threads_tests eq_records_gen)
