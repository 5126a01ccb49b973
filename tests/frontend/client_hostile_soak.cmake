# The normal start in the world on the stand-in login server's game role,
# fed its seeded hostile stream (a minute in the sanitizer passes, shorter
# in the plain one). It types into its window, so it runs alone.
eq_test(client_hostile_soak_tests THREADS PRIVATE_NETWORK
  SOURCES client_hostile_soak_test.cpp
  DEPS eq_client_process eq_test_peer eq_frontend_test_support eq_test_support eq_test_png
  PACKS pack1.zla pack2.zla pack3.zla pack4.zla pack5.zla pack6.zla pack7.zla pack8.zla
    pack9.zla records
  PROPERTIES RESOURCE_LOCK http_port_80 RUN_SERIAL TRUE TIMEOUT 600)
