# The account creation screen against the stand-in account server: its
# requests, reply threads, pings and Cancel, headless but for one test that
# builds it on the GL test context and leaves create_account.png in its
# working directory.
eq_test(create_acct_screen_tests THREADS
  SOURCES create_acct_screen_test.cpp
  DEPS eq_frontend eq_test_support eq_test_gl eq_test_peer
  PACKS pack1.zla pack2.zla pack4.zla pack6.zla pack7.zla
  PROPERTIES TIMEOUT 300)
