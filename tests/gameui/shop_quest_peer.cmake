# The shop and quest dialogs in a game screen entered through the stand-in
# game server on the generated content under Xvfb, clicked through the
# window's picking: list requests, a purchase and a quest's acceptance reach
# the server; shop_peer_*.png and quest_peer_*.png in the working directory.
eq_test(gameui_shop_quest_peer_tests THREADS
  SOURCES shop_quest_peer_test.cpp
  DEPS eq_gameui eq_test_world eq_test_peer eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack8.zla pack9.zla records)
