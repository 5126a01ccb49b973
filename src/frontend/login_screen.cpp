#include "frontend/login_screen.h"
