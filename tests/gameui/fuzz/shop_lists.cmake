# libFuzzer target for the lists the shop dialog shows, read through their
# messages into its panels (see eq_fuzz_target). Seeds (type byte, payload):
# a shop list, a warehouse inventory, an empty one and one whose middle
# record is cut short, a spell list, a guild member list, a join request
# and the champion's cape offer.
eq_fuzz_target(fuzz_shop_lists SOURCES fuzz_shop_lists.cpp
  DEPS eq_gameui
  OPTIONS -max_len=4096)
