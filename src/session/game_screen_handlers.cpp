#include "session/game_screen.h"

// The handler slot of every queue. Each applies one message to the world,
// the sounds and the interface; until a queue's handler is written its
// messages are drained and dropped.
//
// A queue whose handler is written in a topic file of its own is marked
// here by one line, EQ_HANDLED_ELSEWHERE_<index>, and gets no empty slot.
// The mark expands to two arguments, which moves the 1 into the place that
// EQ_IS_MARKED reads; an unmarked queue leaves the 0 there.
#define EQ_HANDLED_ELSEWHERE_MARK ~, 1
// Walking, running, move rejects, stops, battle mode, adds, removals,
// swings and greetings: game_screen_entities.cpp.
#define EQ_HANDLED_ELSEWHERE_0 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_1 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_2 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_3 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_4 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_5 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_6 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_7 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_8 EQ_HANDLED_ELSEWHERE_MARK
// Hunger, vitals, logout notice and forced logout, chat, reputation, player
// queries and skills: game_screen_vitals.cpp.
#define EQ_HANDLED_ELSEWHERE_9 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_10 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_11 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_12 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_13 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_14 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_15 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_16 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_17 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_18 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_19 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_20 EQ_HANDLED_ELSEWHERE_MARK
// Spell charges and casts, failed casts, damage and status effects:
// game_screen_casting.cpp.
#define EQ_HANDLED_ELSEWHERE_21 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_22 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_23 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_24 EQ_HANDLED_ELSEWHERE_MARK
#define EQ_HANDLED_ELSEWHERE_25 EQ_HANDLED_ELSEWHERE_MARK

#define EQ_SECOND_ARG(a, b, ...) b
#define EQ_SECOND_ARG_OF(...) EQ_SECOND_ARG(__VA_ARGS__)
#define EQ_IS_MARKED(x) EQ_SECOND_ARG_OF(x, 0, ~)
#define EQ_CONCAT_(a, b) a##b
#define EQ_CONCAT(a, b) EQ_CONCAT_(a, b)
#define EQ_EMPTY_SLOT_0(cls) \
    void GameScreen::handleMessage(cls& /*msg*/) {}
#define EQ_EMPTY_SLOT_1(cls)
#define EQ_QUEUE_HANDLER_SLOT(index, type, cls, kind, dup) \
    EQ_CONCAT(EQ_EMPTY_SLOT_, EQ_IS_MARKED(EQ_HANDLED_ELSEWHERE_##index))(cls)
EQ_MSG_QUEUES(EQ_QUEUE_HANDLER_SLOT)
#undef EQ_QUEUE_HANDLER_SLOT
