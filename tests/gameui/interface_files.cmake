# The per-character interface files (".uicfg", "mutelist.txt") in the test
# program's own application-data folder.
eq_test(gameui_interface_files_tests THREADS
  SOURCES interface_files_test.cpp
  DEPS eq_gameui eq_test_support
  PACKS pack8.zla)
