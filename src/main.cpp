#include "frontend/client_start.h"

// The shipped client starts with its notice.
int main() {
    return runClient("GAME OVER");
}
