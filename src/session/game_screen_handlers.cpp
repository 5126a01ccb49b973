#include "session/game_screen.h"

// The handler slot of every queue. Each applies one message to the world,
// the sounds and the interface; until a queue's handler is written its
// messages are drained and dropped.
#define EQ_QUEUE_HANDLER_SLOT(index, type, cls, kind, dup) \
    void GameScreen::handleMessage(cls& /*msg*/) {}
EQ_MSG_QUEUES(EQ_QUEUE_HANDLER_SLOT)
#undef EQ_QUEUE_HANDLER_SLOT
