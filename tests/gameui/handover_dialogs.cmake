# A hand-over from the stand-in game server while its guild join request
# and trade are open and the map is shown: one decline and one trade cancel
# reach the server, the trade and the map close, and the map opens again on
# the new map's picture; a ThreadSanitizer program too.
eq_test(gameui_handover_dialogs_tests THREADS
  SOURCES handover_dialogs_test.cpp
  DEPS eq_gameui eq_test_support eq_test_peer
  PACKS pack3.zla pack5.zla pack8.zla records)
