#pragma once

// Every effect class a spell can build.
#include "scene/armor_break_effect.h"
#include "scene/earth_effects.h"
#include "scene/fire_effects.h"
#include "scene/glitter_effect.h"
#include "scene/ground_image_effects.h"
#include "scene/ice_effects.h"
#include "scene/illusion_effects.h"
#include "scene/lightning_effects.h"
#include "scene/magic_projectile_effects.h"
#include "scene/multi_magic_effect.h"
#include "scene/protection_cast_effects.h"
#include "scene/spiral_effects.h"
