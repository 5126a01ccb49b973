# Whole frames (the world with creatures, rain and a fireball, the
# character selection, the loading screen, the bag, the character sheet and
# the spell book over the world) drawn through the window's frame on the
# generated content under Xvfb and compared with the size and pixel digest
# kept for each in tests/gameui/frame_pictures/<name>.digest of the
# checkout; EQ_WRITE_FRAME_PICTURES=1 rewrites the digests (see the head of
# the test file).
eq_test(gameui_frame_pictures_gl_tests THREADS
  SOURCES frame_pictures_gl_test.cpp
  DEPS eq_frontend eq_gameui eq_test_world eq_test_png eq_test_picture_digest eq_test_support
  PACKS pack1.zla pack2.zla pack3.zla pack5.zla pack7.zla pack9.zla records)
