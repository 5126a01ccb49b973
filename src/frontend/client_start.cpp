#include "frontend/client_start.h"
