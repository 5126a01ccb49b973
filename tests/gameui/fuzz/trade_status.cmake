# libFuzzer target for the trade status the server sends, read through its
# message into the trade dialog (see eq_fuzz_target). Seeds: the payloads
# of an open trade with items on both sides, one with twelve items a side,
# a closed one, and one whose first item record is cut short.
eq_fuzz_target(fuzz_trade_status SOURCES fuzz_trade_status.cpp
  DEPS eq_gameui OPTIONS -max_len=4096)
