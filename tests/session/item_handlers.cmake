# The equipment, stat, warehouse, trade, experience, item-use, stamina and
# critical-attack handlers on a game screen without GL: system lines, message
# boxes, sounds, the own player's and other players' equipment.
eq_test(session_item_handlers_tests THREADS
  SOURCES item_handlers_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack8.zla)
