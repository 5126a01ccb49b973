# Projectiles, bursts and blasts, lightning, volleys, fire, spirals, glitter
# and the spell-to-effect factory.
set(EQ_SCENE_EFFECTS3_SOURCES
  projectile_effect.cpp
  ground_burst_effect.cpp
  magic_projectile_effects.cpp
  lightning_effects.cpp
  fire_effects.cpp
  spiral_effects.cpp
  glitter_effect.cpp)
list(APPEND EQ_SCENE_EFFECTS3_SOURCES
  spell_effect_factory.cpp
  spell_effect_table.cpp)
