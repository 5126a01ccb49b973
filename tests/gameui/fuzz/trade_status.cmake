# libFuzzer target for the trade status the server sends, read through its
# message into the trade dialog (see eq_fuzz_target). Seeds: the payloads
# of an open trade with items on both sides, a closed one, and one whose
# second record is cut short.
eq_fuzz_target(fuzz_trade_status SOURCES fuzz_trade_status.cpp
  DEPS eq_gameui
  SEEDS ${CMAKE_CURRENT_SOURCE_DIR}/corpus/trade_status
  OPTIONS -max_len=4096)
