# Character selection: the worker's receive cycles without a window (what
# each answer of the server posts, and that only the posted jobs change the
# screen), and the screen on the GL test window, driven frame by frame
# against the stand-in login server; leaves select_char_screen.png in its
# working directory.
eq_test(selection_worker_tests THREADS
  SOURCES selection_worker_test.cpp
  DEPS eq_frontend eq_test_support
  PACKS pack5.zla records)
