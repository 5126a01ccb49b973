# The login and account-creation screens: their key packs and key pairs
# (headless, with death tests for a bad pack) and their widgets, steps and
# pictures after a build on the GL test context.
eq_test(login_screens_tests
  SOURCES login_screens_test.cpp
  DEPS eq_frontend eq_test_support eq_test_gl
  PACKS pack1.zla pack2.zla pack7.zla)
