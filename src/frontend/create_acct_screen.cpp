#include "frontend/create_acct_screen.h"
