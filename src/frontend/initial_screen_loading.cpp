#include "frontend/initial_screen.h"
