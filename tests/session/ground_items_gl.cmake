# The ground items drawn with the world through the window's frame on the
# generated content under Xvfb: icons on the terrain, the grid's fire, a
# picture in the working directory.
eq_test(session_ground_items_gl_tests
  SOURCES ground_items_gl_test.cpp
  DEPS eq_session eq_test_world eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack9.zla)
