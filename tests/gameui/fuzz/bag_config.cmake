# libFuzzer target for the ".bagcfg" reader. Seeds: a sound file of the
# default grid, one a byte short, one with an order above 49, one with two
# slots on one order, one with a NaN coordinate.
eq_fuzz_target(fuzz_bag_config SOURCES bag_config.cpp DEPS eq_gameui)
