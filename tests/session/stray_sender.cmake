# Half a minute in the world of the stand-in game server while a stranger
# on another port sends the client's socket the first fragment of a
# two-fragment message every tenth of a second: every ping is answered and
# no message of the server needs a resend.
eq_test(session_stray_sender_tests THREADS
  SOURCES stray_sender_test.cpp
  DEPS eq_session eq_test_support eq_test_peer
  PACKS pack3.zla pack5.zla pack8.zla records
  PROPERTIES TIMEOUT 200)
add_dependencies(session_stray_sender_tests eq_records_gen)
