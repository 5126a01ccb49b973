# The login exchange and the Steam login against the stand-in login server,
# with the login screen built headless: its login thread is real.
eq_test(login_exchange_tests THREADS
  SOURCES login_exchange_test.cpp
  DEPS eq_frontend eq_frontend_test_support eq_test_support eq_test_peer
  PACKS pack1.zla pack2.zla pack3.zla pack4.zla pack5.zla pack6.zla pack7.zla pack8.zla
    pack9.zla records)

# The login in the whole client in this process, from the normal start; its
# update check connects to port 80.
eq_test(login_in_process_tests THREADS PRIVATE_NETWORK
  SOURCES login_in_process_test.cpp
  DEPS eq_frontend eq_frontend_test_support eq_test_support eq_test_peer
  PACKS pack1.zla pack2.zla pack3.zla pack4.zla pack5.zla pack6.zla pack7.zla pack8.zla
    pack9.zla records
  PROPERTIES ${port80})
