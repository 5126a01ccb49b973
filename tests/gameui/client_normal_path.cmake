# The normal path end to end in the real client (emberquill_normal_start):
# the start, the login, the selection, the world with a chat line and a
# spell bound from the book, and the way out through the server's
# countdown, against the stand-in login server, which after the start
# stands in for the game server. It clicks and types into its window, so
# it runs alone.
eq_test(gameui_normal_path_tests THREADS PRIVATE_NETWORK
  SOURCES client_normal_path_test.cpp
  DEPS eq_client_process eq_test_peer eq_frontend_test_support eq_test_support eq_test_png
  PACKS pack1.zla pack2.zla pack3.zla pack4.zla pack5.zla pack6.zla pack7.zla pack8.zla
    pack9.zla records
  PROPERTIES RESOURCE_LOCK http_port_80 RUN_SERIAL TRUE TIMEOUT 600)
