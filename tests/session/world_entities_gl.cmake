# The game screen's world drawing through the window's frame on the
# generated content under Xvfb (detail limits, culling, invisible, fading
# and see-through creatures, illusion, ambience, cursor, label and party
# bars, pictures in the working directory), and its label texts, cursor
# choice and drawing order without GL.
eq_test(session_world_entities_gl_tests
  SOURCES world_entities_gl_test.cpp
  DEPS eq_session eq_test_world eq_test_png eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack9.zla)
