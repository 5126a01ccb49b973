# libFuzzer targets for the per-character interface files (see
# eq_fuzz_target). Seeds: ".uicfg" files of 12 and 32 bytes, one of 31, one
# holding spell ids outside 1..120; mute lists with an empty line, CR LF
# line ends and a last line without its end.
eq_fuzz_target(fuzz_ui_config SOURCES fuzz_ui_config.cpp DEPS eq_gameui)
eq_fuzz_target(fuzz_mute_list SOURCES fuzz_mute_list.cpp DEPS eq_gameui)
