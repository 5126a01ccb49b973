# libFuzzer target for received chat lines, through the six chat operations
# into the laid-out history window and loud area (see eq_fuzz_target).
# Seeds: one line of each channel, a whisper echo of the own player, a muted
# sender, lines with forged colour codes, line ends and zero bytes, and the
# switches of shouts and whispers off.
eq_fuzz_target(fuzz_chat_lines SOURCES fuzz_chat_lines.cpp
  DEPS eq_gameui
  OPTIONS -max_len=4096)
