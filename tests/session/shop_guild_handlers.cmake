# The shop, repair, sale, spell, town and guild handlers on a game screen
# without GL: the shop dialog's lists, system lines, message boxes, sounds,
# and the towns and guilds of the own player and of the players in view.
eq_test(session_shop_guild_handlers_tests THREADS
  SOURCES shop_guild_handlers_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack8.zla)
