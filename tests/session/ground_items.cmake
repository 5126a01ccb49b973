# The ground items on a game screen without GL: drops, grids of one tile and
# of many, inconsistent grids, pick-up answers, other players picking up and
# the icons' placement; and the bounds of a grid from the server, received
# through the real receive thread in a child process under an address-space
# limit.
eq_test(session_ground_items_tests
  SOURCES ground_items_test.cpp
  DEPS eq_session eq_test_support eq_test_peer)
