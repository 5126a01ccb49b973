# The crafting, fishing, revival, kill, shutdown, special-skill, footstep and
# pretend handlers on a game screen in the world without GL: system lines,
# sounds, the interface's notices, the special skills started, the footprint
# effect and the corpses a pretender hides.
eq_test(session_activity_handlers_tests
  SOURCES activity_handlers_test.cpp
  DEPS eq_session eq_test_support
  PACKS pack5.zla pack8.zla)
