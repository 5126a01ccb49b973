# The normal start as a process (emberquill_normal_start, started by
# eq_client_process): its reports read by the Python peer as the login
# server, the content digest it prints against the one content_digest.py
# computes, its screens captured, and its ends without a key pack. It
# captures and clicks its window, so it runs alone. In the world on the
# stand-in game server, a player out of battle mode is a character the
# record kit's tool makes.
eq_test(normal_start_tests THREADS PRIVATE_NETWORK
  SOURCES normal_start_test.cpp
  DEPS eq_client_process eq_test_peer eq_frontend_test_support eq_test_support eq_test_png
  PACKS pack1.zla pack2.zla pack3.zla pack4.zla pack5.zla pack6.zla pack7.zla pack8.zla
    pack9.zla records
  PROPERTIES RESOURCE_LOCK http_port_80 RUN_SERIAL TRUE TIMEOUT 600)
add_dependencies(normal_start_tests eq_records_gen)

# The normal start driven through its screens against the stand-in login,
# account and game servers: its orderly end while a login or an account
# reply waits, and the whole way from a new account through a new
# character into the world, with pictures of each stage. The login server
# makes the new character's record with the record kit's tool. It clicks
# and types into its window, so it runs alone.
eq_test(real_client_journey_tests THREADS PRIVATE_NETWORK
  SOURCES orderly_end_test.cpp real_client_journey_test.cpp
  DEPS eq_client_process eq_test_peer eq_frontend_test_support eq_test_support eq_test_png
  PACKS pack1.zla pack2.zla pack3.zla pack4.zla pack5.zla pack6.zla pack7.zla pack8.zla
    pack9.zla records
  PROPERTIES RESOURCE_LOCK http_port_80 RUN_SERIAL TRUE TIMEOUT 600)
add_dependencies(real_client_journey_tests eq_records_gen)
