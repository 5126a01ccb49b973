# The shop dialog drawn by the interface over the world through the window's
# frame on the generated content under Xvfb: shop_list.png, shop_amount.png,
# shop_spell_shop.png, shop_town.png, shop_guild_menu.png and
# shop_join_request.png in the working directory.
eq_test(gameui_shop_dialog_gl_tests
  SOURCES shop_dialog_gl_test.cpp
  DEPS eq_gameui eq_test_world eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack8.zla pack9.zla)
