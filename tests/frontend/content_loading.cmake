# The loading stages, their progress, reports and finish, with stand-in
# stages and with the real packs; the content digest.
eq_test(content_loading_tests THREADS PRIVATE_NETWORK
  SOURCES content_loading_test.cpp content_digest_test.cpp
  DEPS eq_frontend eq_frontend_test_support eq_test_support eq_test_gl
  PACKS pack1.zla pack2.zla pack3.zla pack4.zla pack5.zla pack6.zla pack7.zla pack8.zla
    pack9.zla
  PROPERTIES ${port80})

# The real stages on the generated packs, on the test's own GL context.
eq_test(content_loading_real_tests THREADS PRIVATE_NETWORK
  SOURCES content_loading_real_test.cpp
  DEPS eq_frontend eq_frontend_test_support eq_test_support eq_test_gl
  PACKS pack1.zla pack2.zla pack3.zla pack4.zla pack5.zla pack6.zla pack7.zla pack8.zla
    pack9.zla
  PROPERTIES ${port80})
