# libFuzzer target for the help pages' reader (see eq_fuzz_target). Seeds:
# the three kit pages under mixed-case names, a name given twice, an empty
# file, "." and "..", and a record cut short.
eq_fuzz_target(fuzz_help_pages SOURCES fuzz_help_pages.cpp DEPS eq_gameui)
