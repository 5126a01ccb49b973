# Six dialogs drawn by the interface over the world through the window's
# frame on the generated content under Xvfb, in the world of the stand-in
# game server: skills, manufacturing with a recipe chosen, the map with both
# markers, the hot keys capturing, death with a revive offer and an upgrade
# under way, each driven through the picking pass and the interface's
# slots; dialog_skills.png, dialog_manu_recipe.png, dialog_map_markers.png,
# dialog_hotkeys_capturing.png, dialog_death_revived.png and
# dialog_upgrade_running.png in the working directory.
eq_test(gameui_dialog_pictures_gl_tests THREADS
  SOURCES dialog_pictures_gl_test.cpp
  DEPS eq_gameui eq_test_world eq_test_peer eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack8.zla pack9.zla records)
