# The bag, the character dialog and the drop prompt in the real client
# (emberquill_normal_start) as Edda, whose bag is full, against the stand-in
# login server, which after the start stands in for the game server: drags
# with xdotool, the ".bagcfg" written on leaving and read on the next entry.
# It moves the pointer over its window, so it runs alone.
eq_test(gameui_bag_client_tests THREADS PRIVATE_NETWORK
  SOURCES bag_client_test.cpp
  DEPS eq_client_process eq_test_peer eq_frontend_test_support eq_test_support eq_test_png
  PACKS pack1.zla pack2.zla pack3.zla pack4.zla pack5.zla pack6.zla pack7.zla pack8.zla
    pack9.zla records
  PROPERTIES RESOURCE_LOCK http_port_80 RUN_SERIAL TRUE TIMEOUT 600)
