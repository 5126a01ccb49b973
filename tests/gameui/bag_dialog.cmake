# The bag dialog on a headless interface in the world: icons from the bag,
# drags, multi-equip, targets, the ".bagcfg" file and the drop routes.
eq_test(gameui_bag_dialog_tests
  SOURCES bag_dialog_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
