# Character selection: the worker's receive cycles without a window (what
# each answer of the server posts, and that only the posted jobs change the
# screen), and the screen on the GL test window, driven frame by frame
# against the stand-in login server; leaves select_char_screen.png in its
# working directory.
eq_test(selection_worker_tests THREADS
  SOURCES selection_worker_test.cpp
  DEPS eq_frontend eq_test_support
  PACKS pack5.zla records)

eq_test(select_char_screen_tests THREADS
  SOURCES select_char_screen_test.cpp
  DEPS eq_frontend eq_frontend_test_support eq_test_world eq_test_peer eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack4.zla pack5.zla pack6.zla pack7.zla pack8.zla pack9.zla
    records
  PROPERTIES TIMEOUT 300)
